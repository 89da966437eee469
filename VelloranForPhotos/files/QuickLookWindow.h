#pragma once

#include <appkit/Panel.h>

#include <avkit/PlayerView.h>

namespace velloran {

// The Quick Look panel: key but never main; its views never see the space bar, which closes it as the
// host's opened it.
class QuickLookWindow : public appkit::Panel {
    VL_OBJECT(QuickLookWindow, appkit::Panel)
public:
    void sendEvent(const appkit::Event& event) override;
    // The panel's own close button sends this along the responder chain.
    static void registerActions(foundation::ActionTable& table);

protected:
    QuickLookWindow() = default;
    QuickLookWindow(const graphics::Rect& contentRect, appkit::WindowStyleMask style)
        : appkit::Panel(contentRect, style) {}
};

// The player view of the Quick Look panel. It never takes the keys: Space and Escape keep closing the
// panel while its movie plays.
class QuickLookPlayerView : public avkit::PlayerView {
    VL_OBJECT(QuickLookPlayerView, avkit::PlayerView)
public:
    bool acceptsFirstResponder() const override { return false; }

protected:
    QuickLookPlayerView() = default;
    explicit QuickLookPlayerView(const graphics::Rect& frame) : avkit::PlayerView(frame) {}
};

} // namespace velloran
