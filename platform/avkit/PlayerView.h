#pragma once

#include <avkit/Forward.h>

#include <appkit/View.h>

namespace avkit {

// How a player view shows its controls, with the platform's numbers.
enum class PlayerViewControlsStyle : int { none = 0, inlineStyle = 1, floating = 2, minimal = 3 };

// Shows a player: its item's current frame, fitted into a dark frame, with a play sign over it while it
// is paused; until a frame is there (and for a file with no picture), the file's name, and pause bars
// while it plays. Showing an item asks it for frames, and each new frame redraws the view.
class PlayerView : public appkit::View {
    VL_OBJECT(PlayerView, appkit::View)
public:
    static void registerProperties(appkit::PropertyTable& table);

    Ref<Player> player() const { return m_player; }
    void setPlayer(const Ref<Player>& player);

    PlayerViewControlsStyle controlsStyle() const { return m_controlsStyle; }
    void setControlsStyle(PlayerViewControlsStyle style) { m_controlsStyle = style; }
    bool showsSharingServiceButton() const { return m_showsSharing; }
    void setShowsSharingServiceButton(bool flag) { m_showsSharing = flag; }
    bool showsFullScreenToggleButton() const { return m_showsFullScreen; }
    void setShowsFullScreenToggleButton(bool flag) { m_showsFullScreen = flag; }
    bool allowsPictureInPicturePlayback() const { return m_allowsPictureInPicture; }
    void setAllowsPictureInPicturePlayback(bool flag) { m_allowsPictureInPicture = flag; }

    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    PlayerView() = default;
    explicit PlayerView(const graphics::Rect& frame) : appkit::View(frame) {}
    void deinit() override;

private:
    Ref<Player> m_player;
    Ref<foundation::ObserverToken> m_frameObserver;
    PlayerViewControlsStyle m_controlsStyle{PlayerViewControlsStyle::inlineStyle};
    bool m_showsSharing{false};
    bool m_showsFullScreen{false};
    bool m_allowsPictureInPicture{false};
};

} // namespace avkit
