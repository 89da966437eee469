/*
 * Draws a table row as a rounded card. The fill carries the shadow, a selected row gets a border
 * on top, and isEmphasized() picks the colors of both. A row marked as header returns from draw
 * before painting anything. Subviews that are not table cells are hidden as they are added.
 */
#include <VelloranForPhotos/kit/ContentTableRowView.h>

#include <quillet/ui/DrawingHelpers.h>

#include <appkit/TableCellView.h>

#include <graphics/GraphicsContext.h>

namespace velloran {

namespace {

constexpr double cardInset = 4;
constexpr double cornerRadius = 8;
constexpr double borderWidth = 2;

graphics::Color selectionFill() {
    // Half selection color, half control background; if the blend yields no color, the plain
    // selection color is used.
    auto base = graphics::Color::unemphasizedSelectedTextBackgroundColor();
    return base.blended(0.5, graphics::Color::controlBackgroundColor()).value_or(base);
}

} // namespace

void ContentTableRowView::didInit() {
    TableRowView::didInit();
    setIdentifier(defaultIdentifier());
}

void ContentTableRowView::setHeader(bool isHeader) {
    m_isHeader = isHeader;
    setNeedsDisplay();
}

void ContentTableRowView::addSubview(const foundation::Ref<appkit::View>& view) {
    // A non-cell view is hidden but still added; a null view skips the test and goes on to the
    // base class.
    if (view && !foundation::dynamicCast<appkit::TableCellView>(view)) view->setHidden(true);
    TableRowView::addSubview(view);
}

void ContentTableRowView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    if (m_isHeader) return;
    graphics::Rect card = quillet::shrunkBy(bounds(), cardInset, cardInset);
    bool selected = isSelected();
    bool emphasized = isEmphasized();
    auto border = emphasized ? graphics::Color::controlAccentColor() : graphics::Color::secondaryLabelColor();
    auto fill = selected && !emphasized ? selectionFill() : graphics::Color::controlBackgroundColor();

    // The saved state confines the shadow to the fill; without the restore the border below would
    // cast one too.
    context.saveGState();
    context.setShadow(graphics::Shadow{{0, -1}, 2, graphics::Color::calibratedWhite(0.5, 0.3)});
    graphics::Path path;
    quillet::addRoundedRect(path, card, cornerRadius);
    path.setWindingRule(graphics::WindingRule::nonZero);
    quillet::fill(context, path, fill);
    context.restoreGState();

    if (selected)
        quillet::stroke(context, quillet::roundedPath(quillet::shrunkBy(card, 0.5), cornerRadius), border,
                        borderWidth);
}

} // namespace velloran
