#pragma once

// Private to the player view: the bar of its controls. Not a public header.

#include <appkit/Button.h>
#include <appkit/View.h>

namespace avkit {

// The play and pause button: a white triangle while the movie is paused, two bars while it plays.
class PlayerPlayButton : public appkit::Button {
    VL_OBJECT(PlayerPlayButton, appkit::Button)
public:
    bool showsPause() const { return m_showsPause; }
    void setShowsPause(bool flag);
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    PlayerPlayButton() = default;

private:
    bool m_showsPause{false};
};

// The controls' backdrop: a dark translucent bar along the player's bottom edge (inline), or a rounded
// one floating above it. A press on it is no press on the picture.
class PlayerControlsView : public appkit::View {
    VL_OBJECT(PlayerControlsView, appkit::View)
public:
    bool isFloating() const { return m_floating; }
    void setFloating(bool flag);
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;
    void mouseDown(const appkit::Event& event) override;

protected:
    PlayerControlsView() = default;

private:
    bool m_floating{false};
};

} // namespace avkit
