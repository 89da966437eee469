/*
 * Shows a toolbar item that has no view of its own as a borderless button. The item is the source
 * of truth: update() copies its state into the button, and drawing reads the image, label and menu
 * from the item directly. The item is held weakly, and once it is gone the view neither draws nor
 * reacts to clicks.
 */
#include <appkit/ToolbarItemView.h>

#include <appkit/Application.h>
#include <appkit/Menu.h>
#include <appkit/StylePainter.h>
#include <appkit/ToolbarItem.h>
#include <appkit/Window.h>

#include <graphics/GraphicsContext.h>

#include <algorithm>

namespace appkit {

ToolbarItemView::ToolbarItemView(const Ref<ToolbarItem>& item, bool showsLabel)
    : m_item(item), m_showsLabel(showsLabel) {
    // Laid out from the top: the image, then the label under it.
    setFlipped(true);
    setBordered(false);
    setImagePosition(ImagePosition::imageOnly);
    // Takes the item's state at once, so the button is right before the first window update.
    update();
}

void ToolbarItemView::update() {
    auto item = m_item.lock();
    if (!item) return;
    // Run on every pass over the window: only what changed is drawn again, or each pass would draw the
    // bar anew and the next pass find it to draw once more.
    if (title() != item->label()) setTitle(item->label());
    if (image() != item->image()) setImage(item->image());
    // An item without a tool tip shows its label there, which helps when the label is not drawn.
    setToolTip(item->toolTip().empty() ? item->label() : item->toolTip());
    setIdentifier(item->itemIdentifier());
    setAction(item->action());
    setTarget(item->target());
    setEnabled(item->isEnabled());
}

graphics::Size ToolbarItemView::intrinsicContentSize() const {
    auto item = m_item.lock();
    double width = buttonWidth + (item && item->menu() ? menuArrowWidth : 0);
    if (m_showsLabel && item) {
        graphics::AttributedString label(item->label(), {.font = graphics::Font::systemFont(11)});
        // The 8 leaves room around the label; a short label does not make the button narrower than
        // the usual width.
        width = std::max(width, label.size().width + 8);
    }
    return {width, height};
}

void ToolbarItemView::performClick(const Ref<foundation::Object>&) {
    auto item = m_item.lock();
    if (!item) return;
    item->validate();
    // Brings the button in line with the fresh validation, so it looks disabled if the click is
    // refused.
    update();
    if (!item->isEnabled()) return;
    // Ends editing before the menu opens or the action runs, so that either finds the edited
    // field's value settled.
    if (auto owner = window()) owner->endEditingFor(nullptr);
    // A menu takes the place of the action, which is not sent.
    if (auto menu = item->menu()) {
        Menu::popUpBelow(menu, selfRef<View>());
        return;
    }
    item->performClick();
}

void ToolbarItemView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto item = m_item.lock();
    if (!item) return;
    auto b = bounds();
    const bool enabled = isEnabled();
    const bool arrow = item->menu() != nullptr;
    // The arrow's strip is taken off the right, so the image is centred in what remains and not
    // under the arrow.
    graphics::Rect imageArea{b.x(), b.y(), b.width() - (arrow ? menuArrowWidth : 0),
                             m_showsLabel ? 20 : b.height()};
    if (const auto& image = item->image())
        context.drawImage(*image, graphics::Rect({0, 0}, image->size()).centered(imageArea),
                          enabled ? 1 : 0.35);
    if (arrow)
        StylePainter::paintTriangle(context, {imageArea.maxX() + menuArrowWidth / 2 - 2, imageArea.midY()}, 6,
                                    StylePainter::Direction::down, StylePainter::textColor(enabled));
    // The view is flipped, so maxY is its bottom edge and the label takes the lowest 10 points.
    if (m_showsLabel)
        StylePainter::paintCentredLine(context, item->label(), {b.x(), b.maxY() - 10, b.width(), 10},
                                       graphics::Font::systemFont(10), StylePainter::textColor(enabled),
                                       graphics::TextAlignment::center);
}

} // namespace appkit
