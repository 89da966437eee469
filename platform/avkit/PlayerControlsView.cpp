/*
 * Draws the play button's sign and the bar behind the controls, and gives the keys to the player
 * when that bar is pressed. The setters ask for a redraw only when their flag changes, so
 * PlayerView can repeat the same value on each tick without drawing again. Drawing depends on the
 * flags, the bounds and whether the button is enabled.
 */
#include <avkit/PlayerControlsView_p.h>

#include <appkit/Window.h>

#include <graphics/Color.h>
#include <graphics/GraphicsContext.h>
#include <graphics/Path.h>

#include <algorithm>

namespace avkit {

void PlayerPlayButton::setShowsPause(bool flag) {
    if (flag == m_showsPause) return;
    m_showsPause = flag;
    setNeedsDisplay();
}

void PlayerPlayButton::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    const auto b = bounds();
    // A 24 by 24 button gets a sign 14.4 wide: two bars of 4.8 with 4.8 between them.
    const double side = std::min(b.width(), b.height()) * 0.6;
    const graphics::Rect sign{b.midX() - side / 2, b.midY() - side / 2, side, side};
    context.setFillColor(graphics::Color::whiteColor().withAlphaComponent(isEnabled() ? 0.95 : 0.4));
    if (m_showsPause) {
        const double bar = side / 3;
        context.fill({sign.minX(), sign.minY(), bar, side});
        context.fill({sign.maxX() - bar, sign.minY(), bar, side});
        return;
    }
    graphics::Path triangle;
    // Symmetric about the middle height, so it looks the same in a flipped view.
    triangle.moveTo({sign.minX() + side * 0.1, sign.minY()});
    triangle.lineTo({sign.maxX(), sign.midY()});
    triangle.lineTo({sign.minX() + side * 0.1, sign.maxY()});
    triangle.close();
    context.fillPath(triangle);
}

void PlayerControlsView::setFloating(bool flag) {
    if (flag == m_floating) return;
    m_floating = flag;
    setNeedsDisplay();
}

void PlayerControlsView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    context.setFillColor(graphics::Color::rgb8(24, 24, 26, 0.72));
    if (m_floating)
        context.fillRoundedRect(bounds(), 8, 8);
    else
        context.fill(bounds());
}

void PlayerControlsView::mouseDown(const appkit::Event&) {
    // The player takes the keys, as after a press on its picture.
    auto player = superview();
    if (auto shown = window(); shown && player && player->acceptsFirstResponder())
        shown->makeFirstResponder(player);
}

} // namespace avkit
