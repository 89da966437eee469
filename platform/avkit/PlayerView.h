#pragma once

#include <avkit/Forward.h>

#include <appkit/Forward.h>
#include <appkit/View.h>

#include <foundation/RunLoop.h>

#include <string>

namespace avkit {

// How a player view shows its controls, with the platform's numbers.
enum class PlayerViewControlsStyle : int { none = 0, inlineStyle = 1, floating = 2, minimal = 3 };

// Shows a player: its item's current frame, fitted into a dark frame; until a frame is there, the file's
// name. A movie whose frames cannot be decoded shows its cover, or the movie icon, dimmed, with "This
// movie cannot be played" and why. Showing an item asks it for frames, and each new frame redraws
// the view.
//
// Its controls, in the style asked for: a bar along the bottom edge (inline) or floating above it, with
// the play and pause button, the elapsed time, a scrubber that shows the place and seeks where it is
// dragged, the remaining time and, where asked, the full-screen button. While the movie plays they hide
// once the pointer has rested over the view for a moment, and come back when it moves. A press on the
// view gives it the keys, and Space then plays and pauses. Without controls (none) a play sign over the
// picture says the movie is paused. Only a playing movie keeps a timer; a paused one costs nothing.
class PlayerView : public appkit::View {
    VL_OBJECT(PlayerView, appkit::View)
public:
    static void registerProperties(appkit::PropertyTable& table);

    Ref<Player> player() const { return m_player; }
    void setPlayer(const Ref<Player>& player);

    PlayerViewControlsStyle controlsStyle() const { return m_controlsStyle; }
    void setControlsStyle(PlayerViewControlsStyle style);
    bool showsSharingServiceButton() const { return m_showsSharing; }
    void setShowsSharingServiceButton(bool flag) { m_showsSharing = flag; }
    bool showsFullScreenToggleButton() const { return m_showsFullScreen; }
    void setShowsFullScreenToggleButton(bool flag);
    bool allowsPictureInPicturePlayback() const { return m_allowsPictureInPicture; }
    void setAllowsPictureInPicturePlayback(bool flag) { m_allowsPictureInPicture = flag; }

    // Whether the controls show now.
    bool showsControls() const;
    // Seconds the pointer rests over a playing movie before its controls hide.
    static constexpr double controlsHideDelay = 3;
    // How often a playing movie's times are brought up to date.
    static constexpr double timeUpdateInterval = 0.25;
    // What the view says of a movie whose frames cannot be decoded, over the reason.
    static constexpr const char* kCannotPlayText = "This movie cannot be played";
    // "m:ss" (or "h:mm:ss") of whole seconds.
    static std::string timeText(double seconds);

    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;
    bool acceptsFirstResponder() const override { return m_player != nullptr; }
    void mouseDown(const appkit::Event& event) override;
    void mouseMoved(const appkit::Event& event) override;
    void keyDown(const appkit::Event& event) override;
    // The place, in words: "time 1.25 of 3.00, playing" (or "paused"; the duration "?" when unknown).
    std::string accessibilityValueDescription() const override;
    // An assistive technology reads the player as the picture it shows, named by its movie's file, and
    // described by the place.
    appkit::AccessibilityRole accessibilityRole() const override { return appkit::AccessibilityRole::image; }
    std::string accessibilityLabel() const override;

    void togglePlayPause(const Ref<foundation::Object>& sender);
    void seekToScrubber(const Ref<foundation::Object>& sender);

protected:
    PlayerView() = default;
    explicit PlayerView(const graphics::Rect& frame) : appkit::View(frame) {}
    void deinit() override;
    void frameDidChange(graphics::Size oldSize) override;
    static void registerActions(foundation::ActionTable& table);

private:
    void drawFailure(graphics::GraphicsContext& context, const graphics::Image* cover,
                     const std::string& reason) const;
    void makeControls();
    void layoutControls();
    void updateControls();
    void rateDidChange();
    void scheduleTick();
    void restartHideTimer();
    void cancelTimers();
    void setControlsHidden(bool hidden);
    void takeKeys();

    Ref<Player> m_player;
    Ref<foundation::ObserverToken> m_frameObserver;
    Ref<foundation::ObserverToken> m_rateObserver;
    PlayerViewControlsStyle m_controlsStyle{PlayerViewControlsStyle::inlineStyle};
    bool m_showsSharing{false};
    bool m_showsFullScreen{false};
    bool m_allowsPictureInPicture{false};

    Ref<PlayerControlsView> m_controls;
    Ref<PlayerPlayButton> m_playButton;
    Ref<appkit::TextField> m_elapsed;
    Ref<appkit::Slider> m_scrubber;
    Ref<appkit::TextField> m_remaining;
    Ref<appkit::Button> m_fullScreenButton;
    foundation::RunLoop::TimerID m_tickTimer{0};
    foundation::RunLoop::TimerID m_hideTimer{0};
};

} // namespace avkit
