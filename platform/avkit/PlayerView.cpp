/*
 * Shows a player's picture with optional controls over it. Setting a player subscribes to its rate
 * and to frame changes, then builds the controls; after that rateDidChange starts or stops the
 * tick and hide timers, and updateControls copies the player's state into the controls. Presses
 * and the space key go the other way: they change the player, and its notification brings the
 * result back here. Decoding is started by drawing, not by setting a player, and each new frame of
 * the current item asks for another draw.
 */
#include <avkit/PlayerView.h>

#include <avkit/Player.h>
#include <avkit/PlayerControlsView_p.h>
#include <avkit/PlayerItem.h>

#include <appkit/Button.h>
#include <appkit/Event.h>
#include <appkit/PropertyTable.h>
#include <appkit/Slider.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <graphics/AttributedString.h>
#include <graphics/Color.h>
#include <graphics/Font.h>
#include <graphics/GraphicsContext.h>
#include <graphics/Path.h>

#include <foundation/ActionTable.h>
#include <foundation/NotificationCenter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace avkit {

namespace {

const foundation::Selector togglePlayPauseAction("togglePlayPause:");
const foundation::Selector seekToScrubberAction("seekToScrubber:");
const foundation::Selector toggleFullScreenAction("toggleFullScreen:");

constexpr double barHeight = 30;
constexpr double floatingWidth = 420;
constexpr double floatingMargin = 14;
constexpr double timeWidth = 46;
constexpr double gap = 6;

Ref<appkit::TextField> timeLabel(const std::string& identifier, appkit::TextAlignment alignment) {
    auto label = appkit::TextField::labelWithString("0:00");
    label->setIdentifier(identifier);
    // Digits of equal width keep the text from shifting as the seconds change.
    label->setFont(graphics::Font::monospacedDigitSystemFont(11));
    label->setTextColor(graphics::Color::whiteColor());
    label->setAlignment(alignment);
    return label;
}

} // namespace

void PlayerView::registerProperties(appkit::PropertyTable& table) {
    table.add("controlsStyle", &PlayerView::setControlsStyle);
    table.add("showsSharingServiceButton", &PlayerView::setShowsSharingServiceButton);
    table.add("showsFullScreenToggleButton", &PlayerView::setShowsFullScreenToggleButton);
    table.add("allowsPictureInPicturePlayback", &PlayerView::setAllowsPictureInPicturePlayback);
}

void PlayerView::registerActions(foundation::ActionTable& table) {
    table.add(togglePlayPauseAction, &PlayerView::togglePlayPause);
    table.add(seekToScrubberAction, &PlayerView::seekToScrubber);
}

std::string PlayerView::timeText(double seconds) {
    // Rounds down, and turns negative, infinite and NaN times into 0:00. The hour part appears
    // from 3600 on: 3599 gives 59:59, 3725.9 gives 1:02:05.
    const long whole = std::isfinite(seconds) ? static_cast<long>(std::max(0.0, std::floor(seconds))) : 0;
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

void PlayerView::setPlayer(const Ref<Player>& player) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The old player's observer and timers go before m_player changes. cancelTimers also zeroes
    // m_tickTimer, without which rateDidChange would not start a tick for the new player.
    if (m_rateObserver) center.removeObserver(m_rateObserver);
    m_rateObserver.reset();
    cancelTimers();
    m_player = player;
    // The handlers hold the view weakly, so that the notification center does not keep it alive.
    Weak<PlayerView> weak = weakSelf<PlayerView>();
    if (player && !m_frameObserver) {
        // Any item's frames: the player may change its item.
        m_frameObserver = center.addObserver(PlayerItem::videoFrameDidChangeNotification, nullptr, nullptr,
                                             [weak](const foundation::Notification& note) {
                                                 auto view = weak.lock();
                                                 // Items of other players post here too, so all but
                                                 // the current one are passed over. This observer is
                                                 // added once and stays across changes of player
                                                 // until deinit, which is why m_player may be null
                                                 // here.
                                                 if (!view || !view->m_player ||
                                                     note.object != view->m_player->currentItem())
                                                     return;
                                                 view->setNeedsDisplay();
                                                 view->updateControls();
                                             });
    }
    if (player)
        m_rateObserver = center.addObserver(Player::rateDidChangeNotification, player, nullptr,
                                            [weak](const foundation::Notification&) {
                                                if (auto view = weak.lock()) view->rateDidChange();
                                            });
    // The controls must exist before rateDidChange, which fills them and starts their hide delay;
    // restartHideTimer does nothing without them.
    makeControls();
    rateDidChange();
    setNeedsDisplay();
}

void PlayerView::setControlsStyle(PlayerViewControlsStyle style) {
    if (style == m_controlsStyle) return;
    m_controlsStyle = style;
    makeControls();
    // Gives the new bar a fresh hide delay while playing, and asks for a redraw, since the sign in
    // draw depends on the style.
    rateDidChange();
}

void PlayerView::setShowsFullScreenToggleButton(bool flag) {
    if (flag == m_showsFullScreen) return;
    m_showsFullScreen = flag;
    makeControls();
}

bool PlayerView::showsControls() const {
    return m_controls && !m_controls->isHidden();
}

void PlayerView::makeControls() {
    // Drops every control before deciding whether to build new ones, so an early return leaves
    // them all null. When m_controls is set, the play button, both labels and the scrubber are set
    // too; layoutControls and updateControls rely on that and check only m_controls. The
    // full-screen button alone may still be null.
    if (m_controls) m_controls->removeFromSuperview();
    m_controls.reset();
    m_playButton.reset();
    m_elapsed.reset();
    m_scrubber.reset();
    m_remaining.reset();
    m_fullScreenButton.reset();
    if (!m_player || m_controlsStyle == PlayerViewControlsStyle::none) return;
    m_controls = foundation::make<PlayerControlsView>();
    m_controls->setIdentifier("playerControls");
    m_controls->setFloating(m_controlsStyle == PlayerViewControlsStyle::floating);
    auto self = selfRef<PlayerView>();
    m_playButton = foundation::make<PlayerPlayButton>();
    m_playButton->setIdentifier("playPause");
    // It draws its sign, not a title.
    m_playButton->setTitle("");
    m_playButton->setBordered(false);
    m_playButton->setTarget(self);
    m_playButton->setAction(togglePlayPauseAction);
    m_elapsed = timeLabel("elapsedTime", appkit::TextAlignment::right);
    m_scrubber = foundation::make<appkit::Slider>();
    m_scrubber->setIdentifier("scrubber");
    // Continuous, so that the movie follows the hand during a drag and not only at its end.
    m_scrubber->setContinuous(true);
    m_scrubber->setTarget(self);
    m_scrubber->setAction(seekToScrubberAction);
    m_remaining = timeLabel("remainingTime", appkit::TextAlignment::left);
    for (const auto& view :
         std::initializer_list<Ref<appkit::View>>{m_playButton, m_elapsed, m_scrubber, m_remaining})
        m_controls->addSubview(view);
    if (m_showsFullScreen) {
        // This button gets no target, unlike the play button and the scrubber, which send to this
        // view.
        m_fullScreenButton = appkit::Button::withTitle("⤢", nullptr, toggleFullScreenAction);
        m_fullScreenButton->setIdentifier("fullScreen");
        m_fullScreenButton->setBordered(false);
        m_controls->addSubview(m_fullScreenButton);
    }
    addSubview(m_controls);
    // layoutControls otherwise runs only when the view's frame changes, so new controls need it
    // here.
    layoutControls();
    updateControls();
}

void PlayerView::layoutControls() {
    if (!m_controls) return;
    const auto b = bounds();
    const bool floating = m_controlsStyle == PlayerViewControlsStyle::floating;
    // A floating bar keeps 14 on each side and is at most 420 wide: a view 400 wide gives 372, one
    // 600 wide gives 420.
    const double width =
        floating ? std::min(floatingWidth, std::max(0.0, b.width() - 2 * floatingMargin)) : b.width();
    const double inset = floating ? floatingMargin : 0;
    // The bottom edge is maxY in a flipped view and minY otherwise.
    const double y = isFlipped() ? b.maxY() - inset - barHeight : b.minY() + inset;
    m_controls->setFrame({b.midX() - width / 2, y, width, barHeight});
    // Laid out from the left up to the scrubber, then from the right. In an inline bar 400 wide
    // without the full-screen button, the play button takes 6 to 30, the elapsed time 36 to 82,
    // the scrubber 88 to 342 and the remaining time 348 to 394.
    double x = gap;
    const double side = barHeight - 6;
    m_playButton->setFrame({x, 3, side, side});
    x += side + gap;
    m_elapsed->setFrame({x, (barHeight - 16) / 2, timeWidth, 16});
    x += timeWidth + gap;
    // What the scrubber must leave free on its right: 58, or 88 with the full-screen button.
    const double trailing = gap + timeWidth + gap + (m_fullScreenButton ? side + gap : 0);
    // Only the scrubber gives way when the bar is narrow. Without the full-screen button it
    // reaches width 0 at 146 (88 + 58), and the clamp keeps it from going negative below that.
    m_scrubber->setFrame({x, (barHeight - 20) / 2, std::max(0.0, width - x - trailing), 20});
    x = width - trailing + gap;
    m_remaining->setFrame({x, (barHeight - 16) / 2, timeWidth, 16});
    if (m_fullScreenButton) m_fullScreenButton->setFrame({x + timeWidth + gap, 3, side, side});
}

void PlayerView::frameDidChange(graphics::Size oldSize) {
    appkit::View::frameDidChange(oldSize);
    layoutControls();
}

void PlayerView::updateControls() {
    if (!m_controls || !m_player) return;
    const double now = m_player->currentTime();
    auto item = m_player->currentItem();
    const double duration = item ? item->duration() : NAN;
    // NaN and 0 both count as unknown: the remaining time is then blank and the scrubber disabled,
    // as there is no range to seek in.
    const bool known = std::isfinite(duration) && duration > 0;
    m_playButton->setShowsPause(m_player->rate() != 0);
    // The button draws only a sign: a screen reader says what a press does.
    m_playButton->setAccessibilityLabel(m_player->rate() != 0 ? "Pause" : "Play");
    m_elapsed->setStringValue(timeText(now));
    // Remaining time rounds up where elapsed time rounds down, so that they add up to a whole
    // duration: 3.4 of 10 seconds shows 0:03 and -0:07. Taking off 1e-6 keeps a rounding error
    // from adding a second, so 7.0000001 left still reads -0:07.
    m_remaining->setStringValue(known ? "-" + timeText(std::ceil(std::max(0.0, duration - now) - 1e-6)) : "");
    m_scrubber->setEnabled(known);
    // A scrubber being dragged shows where the hand is, not where the movie was.
    if (m_scrubber->trackingPhase() == appkit::TrackingPhase::none) {
        // The maximum goes before the value, so that a place beyond the old maximum meets its new
        // range.
        m_scrubber->setMaxValue(known ? duration : 1);
        m_scrubber->setDoubleValue(known ? now : 0);
    }
}

void PlayerView::rateDidChange() {
    const bool playing = m_player && m_player->rate() != 0;
    // Paused, the bar stays in view and no timer runs.
    if (!playing) {
        cancelTimers();
        setControlsHidden(false);
    } else {
        // A tick already pending is kept, so that a change from one playing rate to another does
        // not start a second chain of ticks.
        if (!m_tickTimer) scheduleTick();
        restartHideTimer();
    }
    updateControls();
    setNeedsDisplay();
}

void PlayerView::scheduleTick() {
    Weak<PlayerView> weak = weakSelf<PlayerView>();
    // The place moves without any notification, so the labels and scrubber are refreshed by a
    // one-shot timer that schedules itself again while the rate is not 0.
    m_tickTimer = foundation::RunLoop::main().asyncAfter(timeUpdateInterval, [weak] {
        auto view = weak.lock();
        if (!view) return;
        // The timer has fired, so its ID is cleared: a nonzero m_tickTimer means that a tick is
        // pending.
        view->m_tickTimer = 0;
        view->updateControls();
        if (view->m_player && view->m_player->rate() != 0) view->scheduleTick();
    });
}

void PlayerView::restartHideTimer() {
    // The old timer is cancelled even when no new one follows, so a call while paused simply stops
    // the hiding.
    if (m_hideTimer) foundation::RunLoop::main().cancelTimer(m_hideTimer);
    m_hideTimer = 0;
    if (!m_controls || !m_player || m_player->rate() == 0) return;
    Weak<PlayerView> weak = weakSelf<PlayerView>();
    m_hideTimer = foundation::RunLoop::main().asyncAfter(controlsHideDelay, [weak] {
        auto view = weak.lock();
        if (!view) return;
        view->m_hideTimer = 0;
        // The hand on the scrubber keeps it.
        if (view->m_scrubber && view->m_scrubber->trackingPhase() != appkit::TrackingPhase::none) {
            // Waits a whole delay again, as often as needed until the drag is over.
            view->restartHideTimer();
            return;
        }
        view->setControlsHidden(true);
    });
}

void PlayerView::cancelTimers() {
    // Goes through the members by address, so that each is also set back to 0, the mark for no
    // timer.
    for (auto* timer : {&m_tickTimer, &m_hideTimer}) {
        if (*timer) foundation::RunLoop::main().cancelTimer(*timer);
        *timer = 0;
    }
}

void PlayerView::setControlsHidden(bool hidden) {
    if (m_controls && m_controls->isHidden() != hidden) m_controls->setHidden(hidden);
}

void PlayerView::takeKeys() {
    // After a press on the play button or the scrubber the space key should still reach keyDown,
    // so the view takes the focus back.
    if (auto shown = window(); shown && acceptsFirstResponder())
        shown->makeFirstResponder(selfRef<PlayerView>());
}

void PlayerView::togglePlayPause(const Ref<foundation::Object>&) {
    if (!m_player) return;
    takeKeys();
    auto item = m_player->currentItem();
    // Played to its end, it starts again from the beginning.
    if (m_player->rate() == 0 && item && std::isfinite(item->duration()) &&
        m_player->currentTime() >= item->duration())
        m_player->seek(0);
    // A replay has to seek before it plays: at its end the item has 0 seconds left, so its end
    // timer would fire at once and pause the player again. Playing resumes at rate 1, whatever the
    // rate was before the pause.
    m_player->rate() != 0 ? m_player->pause() : m_player->play();
}

void PlayerView::seekToScrubber(const Ref<foundation::Object>&) {
    if (!m_player || !m_scrubber) return;
    takeKeys();
    m_player->seek(m_scrubber->doubleValue());
    // A seek changes no rate, so rateDidChange does not run and the controls, hide delay and
    // picture are refreshed here.
    updateControls();
    restartHideTimer();
    setNeedsDisplay();
}

void PlayerView::mouseDown(const appkit::Event&) {
    takeKeys();
    setControlsHidden(false);
    restartHideTimer();
}

void PlayerView::mouseMoved(const appkit::Event&) {
    // Moving the pointer brings the bar back but, unlike a press, does not take the keys.
    if (!m_controls) return;
    setControlsHidden(false);
    restartHideTimer();
}

void PlayerView::keyDown(const appkit::Event& event) {
    // Only a space without modifiers toggles; other keys go on to the base class.
    if (m_player && event.charactersIgnoringModifiers == " " &&
        (event.modifierFlags & appkit::modifier::deviceIndependentMask) == 0) {
        togglePlayPause(nullptr);
        return;
    }
    appkit::View::keyDown(event);
}

std::string PlayerView::accessibilityValueDescription() const {
    if (!m_player) return {};
    auto item = m_player->currentItem();
    // A failure replaces the time, which says little when there is no picture. Otherwise the text
    // reads like "time 3.40 of 10.00, playing", with a question mark for an unknown duration.
    if (item && item->videoFailure()) return std::string(kCannotPlayText) + ": " + *item->videoFailure();
    const double duration = item ? item->duration() : NAN;
    char text[96];
    if (std::isfinite(duration))
        std::snprintf(text, sizeof text, "time %.2f of %.2f, %s", m_player->currentTime(), duration,
                      m_player->rate() != 0 ? "playing" : "paused");
    else
        std::snprintf(text, sizeof text, "time %.2f of ?, %s", m_player->currentTime(),
                      m_player->rate() != 0 ? "playing" : "paused");
    return text;
}

std::string PlayerView::accessibilityLabel() const {
    // A label set on the view wins over the file's name; without an item the result is empty.
    if (auto label = appkit::View::accessibilityLabel(); !label.empty()) return label;
    auto url = m_player ? m_player->currentItemURL() : std::nullopt;
    return url ? url->lastPathComponent() : std::string();
}

void PlayerView::deinit() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    if (m_frameObserver) center.removeObserver(m_frameObserver);
    if (m_rateObserver) center.removeObserver(m_rateObserver);
    m_frameObserver.reset();
    m_rateObserver.reset();
    cancelTimers();
    appkit::View::deinit();
}

// A movie whose frames cannot be decoded shows its cover, or the movie icon, and says so: "This movie
// cannot be played" over the reason, in the middle of the lower part.
void PlayerView::drawFailure(graphics::GraphicsContext& context, const graphics::Image* cover,
                             const std::string& reason) const {
    const auto b = bounds();
    // The words get 64 at the bottom, or a third of a low view: 300 high leaves 236 for the
    // picture, 90 high leaves 60.
    const double textBand = std::min(64.0, b.height() / 3);
    graphics::Rect pictureArea{b.minX(), isFlipped() ? b.minY() : b.minY() + textBand, b.width(),
                               std::max(0.0, b.height() - textBand)};
    // A cover without pixels falls through to the icon, which also avoids a division by zero. The
    // smaller scale fits the whole cover: 600 by 600 in an area of 400 by 236 is drawn 236 by 236.
    if (cover && cover->pixelWidth() > 0 && cover->pixelHeight() > 0) {
        const double scale =
            std::min(pictureArea.width() / cover->pixelWidth(), pictureArea.height() / cover->pixelHeight());
        const double width = cover->pixelWidth() * scale, height = cover->pixelHeight() * scale;
        context.drawImage(
            *cover, {pictureArea.midX() - width / 2, pictureArea.midY() - height / 2, width, height}, 0.6);
    } else if (auto icon = graphics::Image::systemSymbol(
                   "film", std::max(8.0, std::min(pictureArea.width(), pictureArea.height()) * 0.4))) {
        const auto size = icon->size();
        context.drawImage(*icon,
                          {pictureArea.midX() - size.width / 2, pictureArea.midY() - size.height / 2,
                           size.width, size.height},
                          1, graphics::Color::whiteColor().withAlphaComponent(0.6));
    }
    graphics::ParagraphStyle centred;
    centred.alignment = graphics::TextAlignment::center;
    graphics::TextAttributes headline;
    headline.font = graphics::Font::boldSystemFont(13);
    headline.foregroundColor = graphics::Color::whiteColor().withAlphaComponent(0.9);
    headline.paragraphStyle = centred;
    // Copied from the headline to keep its centring; only font and colour differ.
    graphics::TextAttributes detail = headline;
    detail.font = graphics::Font::systemFont(11);
    detail.foregroundColor = graphics::Color::whiteColor().withAlphaComponent(0.7);
    graphics::AttributedString text(kCannotPlayText, headline);
    text.append(graphics::AttributedString("\n" + reason, detail));
    // Measured at the width it is drawn in, 8 in from each side, so that a reason that wraps
    // counts with all its lines.
    const double height =
        text.boundingRect({b.width() - 16, 0}, graphics::DrawingOptions::usesLineFragmentOrigin).height();
    // Centred in the band: text 40 high in a band of 64 starts 12 in. Text taller than the band
    // gives a negative offset and reaches past it equally on both sides.
    const double top =
        isFlipped() ? b.maxY() - textBand + (textBand - height) / 2 : b.minY() + (textBand - height) / 2;
    context.drawString(text, {b.minX() + 8, top, b.width() - 16, height + 1});
}

void PlayerView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds();
    context.setFillColor(graphics::Color::rgb8(20, 20, 22));
    context.fill(b);
    if (b.isEmpty() || !m_player) return;

    // Points into the item, which the player still holds after the block below has let go of its
    // own reference.
    const graphics::Image* frame = nullptr;
    std::optional<std::string> failure;
    if (auto item = m_player->currentItem()) {
        // Repeated on each draw: the item returns at once when it is already decoding or has
        // failed.
        item->requestVideoFrames();
        frame = item->currentVideoFrame();
        failure = item->videoFailure();
        // The cover is used only when no frame was ever shown. After a failure partway through,
        // the item still has its last frame, and that is drawn with the words instead.
        if (!frame && failure && item->coverImage()) frame = &*item->coverImage();
    }
    // A file without video sets no failure, so it goes on to the sign and the name below.
    if (failure) {
        drawFailure(context, frame, *failure);
        return;
    }
    if (frame && frame->pixelWidth() > 0 && frame->pixelHeight() > 0) {
        // The smaller scale shows the whole frame: 1920 by 1080 in a view of 800 by 600 is drawn
        // 800 by 450, with 75 of background above and below.
        double scale = std::min(b.width() / frame->pixelWidth(), b.height() / frame->pixelHeight());
        double width = frame->pixelWidth() * scale, height = frame->pixelHeight() * scale;
        context.drawImage(*frame, {b.midX() - width / 2, b.midY() - height / 2, width, height});
    }

    // Without controls, a sign says whether the movie plays; while it plays the picture is all there is.
    const bool sign = m_controlsStyle == PlayerViewControlsStyle::none && !(frame && m_player->rate() != 0);
    // Paused, the triangle lies over the frame; playing, the two bars appear only as long as there
    // is no frame.
    if (sign) {
        double side = std::min({b.width(), b.height()}) * 0.25;
        graphics::Rect area{b.midX() - side / 2, b.midY() - side / 2, side, side};
        context.setFillColor(graphics::Color::whiteColor().withAlphaComponent(0.8));
        if (m_player->rate() != 0) {
            double bar = side / 3;
            context.fill({area.minX(), area.minY(), bar, side});
            context.fill({area.maxX() - bar, area.minY(), bar, side});
        } else {
            graphics::Path triangle;
            triangle.moveTo({area.minX(), area.minY()});
            triangle.lineTo({area.maxX(), area.midY()});
            triangle.lineTo({area.minX(), area.maxY()});
            triangle.close();
            context.fillPath(triangle);
        }
    }

    // The name stands in for the picture until the first frame comes.
    if (auto url = m_player->currentItemURL(); url && !frame) {
        graphics::TextAttributes attributes;
        attributes.font = graphics::Font::systemFont(11);
        attributes.foregroundColor = graphics::Color::whiteColor().withAlphaComponent(0.8);
        graphics::AttributedString name(url->lastPathComponent(), attributes);
        auto size = name.size();
        // Above the controls, when they show.
        const double lift = !m_controls ? 0
                            : m_controlsStyle == PlayerViewControlsStyle::floating
                                ? floatingMargin + barHeight
                                : barHeight;
        // The lift is 30 for an inline bar and 44 for a floating one. It depends on the bar
        // existing, not on its being visible, so the name stays in place when the bar hides.
        double y = isFlipped() ? b.maxY() - size.height - 8 - lift : b.minY() + 8 + lift;
        // A name wider than the view starts at the left edge, not outside it.
        context.drawString(name, {b.midX() - std::min(size.width, b.width()) / 2, y});
    }
}

} // namespace avkit
