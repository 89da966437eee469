#include <avkit/PlayerView.h>

#include <avkit/Player.h>
#include <avkit/PlayerItem.h>

#include <appkit/PropertyTable.h>

#include <graphics/AttributedString.h>
#include <graphics/Font.h>
#include <graphics/GraphicsContext.h>
#include <graphics/Path.h>

#include <foundation/NotificationCenter.h>

#include <algorithm>

namespace avkit {

void PlayerView::registerProperties(appkit::PropertyTable& table) {
    table.add("controlsStyle", &PlayerView::setControlsStyle);
    table.add("showsSharingServiceButton", &PlayerView::setShowsSharingServiceButton);
    table.add("showsFullScreenToggleButton", &PlayerView::setShowsFullScreenToggleButton);
    table.add("allowsPictureInPicturePlayback", &PlayerView::setAllowsPictureInPicturePlayback);
}

void PlayerView::setPlayer(const Ref<Player>& player) {
    m_player = player;
    if (player && !m_frameObserver) {
        // Any item's frames: the player may change its item.
        Weak<PlayerView> weak = weakSelf<PlayerView>();
        m_frameObserver = foundation::NotificationCenter::defaultCenter().addObserver(
            PlayerItem::videoFrameDidChangeNotification, nullptr, nullptr,
            [weak](const foundation::Notification& note) {
                auto view = weak.lock();
                if (view && view->m_player && note.object == view->m_player->currentItem())
                    view->setNeedsDisplay();
            });
    }
    setNeedsDisplay();
}

void PlayerView::deinit() {
    if (m_frameObserver) foundation::NotificationCenter::defaultCenter().removeObserver(m_frameObserver);
    m_frameObserver.reset();
    appkit::View::deinit();
}

void PlayerView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds();
    context.setFillColor(graphics::Color::rgb8(20, 20, 22));
    context.fill(b);
    if (b.isEmpty() || !m_player) return;

    const graphics::Image* frame = nullptr;
    if (auto item = m_player->currentItem()) {
        item->requestVideoFrames();
        frame = item->currentVideoFrame();
    }
    if (frame && frame->pixelWidth() > 0 && frame->pixelHeight() > 0) {
        double scale = std::min(b.width() / frame->pixelWidth(), b.height() / frame->pixelHeight());
        double width = frame->pixelWidth() * scale, height = frame->pixelHeight() * scale;
        context.drawImage(*frame, {b.midX() - width / 2, b.midY() - height / 2, width, height});
        // While it plays the picture is all there is to see.
        if (m_player->rate() != 0) return;
    }

    double side = std::min({b.width(), b.height()}) * 0.25;
    graphics::Rect sign{b.midX() - side / 2, b.midY() - side / 2, side, side};
    context.setFillColor(graphics::Color::whiteColor().withAlphaComponent(0.8));
    if (m_player->rate() != 0) {
        double bar = side / 3;
        context.fill({sign.minX(), sign.minY(), bar, side});
        context.fill({sign.maxX() - bar, sign.minY(), bar, side});
    } else {
        graphics::Path triangle;
        triangle.moveTo({sign.minX(), sign.minY()});
        triangle.lineTo({sign.maxX(), sign.midY()});
        triangle.lineTo({sign.minX(), sign.maxY()});
        triangle.close();
        context.fillPath(triangle);
    }

    if (auto url = m_player->currentItemURL(); url && !frame) {
        graphics::TextAttributes attributes;
        attributes.font = graphics::Font::systemFont(11);
        attributes.foregroundColor = graphics::Color::whiteColor().withAlphaComponent(0.8);
        graphics::AttributedString name(url->lastPathComponent(), attributes);
        auto size = name.size();
        double y = isFlipped() ? b.maxY() - size.height - 8 : b.minY() + 8;
        context.drawString(name, {b.midX() - std::min(size.width, b.width()) / 2, y});
    }
}

} // namespace avkit
