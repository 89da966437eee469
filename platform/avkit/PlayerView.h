#pragma once

#include <avkit/Forward.h>

#include <appkit/View.h>

namespace avkit {

// How a player view shows its controls, with the platform's numbers.
enum class PlayerViewControlsStyle : int { none = 0, inlineStyle = 1, floating = 2, minimal = 3 };

// Shows a player: a dark frame with a play sign (pause bars while it plays) and the file's name.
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

private:
    Ref<Player> m_player;
    PlayerViewControlsStyle m_controlsStyle{PlayerViewControlsStyle::inlineStyle};
    bool m_showsSharing{false};
    bool m_showsFullScreen{false};
    bool m_allowsPictureInPicture{false};
};

} // namespace avkit
