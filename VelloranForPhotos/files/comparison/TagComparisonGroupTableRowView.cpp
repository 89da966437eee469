/*
 * Draws the row behind a group title, painting the whole bounds each time, whatever part is dirty.
 */
#include <VelloranForPhotos/files/comparison/TagComparisonGroupTableRowView.h>

#include <quillet/ui/DrawingHelpers.h>

namespace velloran {

void TagComparisonGroupTableRowView::didInit() {
    TableRowView::didInit();
    setIdentifier(defaultIdentifier());
}

void TagComparisonGroupTableRowView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    const auto backgrounds = graphics::Color::alternatingContentBackgroundColors();
    // back() needs a list that is not empty, hence the other colour for an empty one.
    const graphics::Color background =
        backgrounds.empty() ? graphics::Color::controlBackgroundColor() : backgrounds.back();
    quillet::fill(context, bounds(), background);
    // The separator is drawn last, or the background would cover it.
    quillet::fill(context, quillet::with(bounds(), separatorThickness), graphics::Color::separatorColor());
}

} // namespace velloran
