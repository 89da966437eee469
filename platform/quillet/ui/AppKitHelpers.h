#pragma once

#include <appkit/Button.h>
#include <appkit/Popover.h>
#include <appkit/TableCellView.h>
#include <appkit/TableView.h>
#include <appkit/View.h>

#include <graphics/Font.h>
#include <graphics/Image.h>

#include <optional>
#include <string_view>

// AppKit conveniences the system's views share.
namespace quillet {

// The system symbol of that name at the default configuration; none when the name names no symbol.
inline std::optional<graphics::Image> systemSymbolImage(std::string_view name) {
    return graphics::Image::systemSymbol(name);
}

// The symbol at a point size and weight; none when the name names no symbol.
inline std::optional<graphics::Image> systemSymbolImage(std::string_view name, double pointSize,
                                                        graphics::FontWeight weight) {
    auto image = systemSymbolImage(name);
    if (!image) return std::nullopt;
    return image->withSymbolConfiguration(pointSize, weight);
}

// Leaves the control visible and enabled-looking but inert: clicks go through it to the view beneath
// (a cell's row), and send nothing.
inline void disableInteraction(appkit::Control& control) {
    control.setInteractionEnabled(false);
    control.sendActionOn(0);
    control.setTarget(nullptr);
    control.setAction({});
}

// The horizontal content hugging priority.
inline void setContentHuggingPriority(appkit::View& view, float priority) {
    view.setContentHuggingPriority(priority, appkit::LayoutOrientation::horizontal);
}

// The table view that holds the cell; null when it is in none.
inline foundation::Ref<appkit::TableView> enclosingTableView(const appkit::View& view) {
    for (auto parent = view.superview(); parent; parent = parent->superview()) {
        if (auto table = foundation::dynamicCast<appkit::TableView>(parent)) return table;
    }
    return nullptr;
}

// Shows the popover under the view, pointing at its whole bounds.
inline void showAtBottom(appkit::Popover& popover, const foundation::Ref<appkit::View>& view) {
    if (!view) return;
    popover.show(view->bounds(), view, view->isFlipped() ? appkit::RectEdge::maxY : appkit::RectEdge::minY);
}

} // namespace quillet
