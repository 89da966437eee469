/*
 * Finds words for a view that has to be described in text. labelBeside() collects the visible
 * label fields of the control's window, measures each against the control in window coordinates
 * and picks one on its left or, failing that, above it. textsWithin() goes the other way and
 * gathers the texts inside a view.
 */
#include "AccessibleLabels.h"

#include <appkit/Button.h>
#include <appkit/CollectionView.h>
#include <appkit/PopUpButton.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace screen {

namespace {

using foundation::dynamicCast;

// Strips any mix of spaces and colons from the end only: "Name : " becomes "Name", while "Ratio
// 1:2" is unchanged.
std::string trimmedLabel(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == ':'))
        text.pop_back();
    return text;
}

// A label that names something: a separator between fields (":") names nothing.
bool isLabel(const appkit::View& view) {
    // Editable fields hold what the user typed, so they are no labels. One letter or digit is
    // enough in the text, as is any byte above 127, which lets non-ASCII scripts count.
    auto* field = dynamic_cast<const appkit::TextField*>(&view);
    if (!field || field->isEditable() || field->isHiddenOrHasHiddenAncestor()) return false;
    const auto text = field->stringValue();
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80); });
}

// Gathers labels depth first; a hidden view ends the walk for its whole subtree. A view with the
// image role is still entered when the control lies inside it, so that such a control finds its
// own labels.
void collectLabels(const Ref<appkit::View>& view, const appkit::View& control,
                   std::vector<Ref<appkit::View>>& labels) {
    if (view->isHidden()) return;
    if (isLabel(*view)) labels.push_back(view);
    // A table's cells name its rows, not the controls around it.
    if (dynamicCast<appkit::TableView>(view) || dynamicCast<appkit::CollectionView>(view)) return;
    // Nor do the texts of a view that reads as one picture (a player's times) name what is outside it.
    if (view->accessibilityRole() == appkit::AccessibilityRole::image && !control.isDescendant(*view)) return;
    for (const auto& subview : view->subviews())
        collectLabels(subview, control, labels);
}

bool hasFieldBetween(const Ref<appkit::View>& view, const graphics::Rect& left, const graphics::Rect& right) {
    if (view->isHidden()) return false;
    if (auto field = dynamicCast<appkit::TextField>(view); field && field->isEditable()) {
        // The field must lie in the gap, give or take 4 units, with its middle within the
        // control's height. For a label ending at 80 and a control starting at 200, a field from
        // 90 to 190 on that line counts. Comparing with right keeps the control itself from
        // counting.
        const auto rect = field->convertRectTo(field->bounds(), nullptr);
        if (rect.minX() >= left.maxX() - 4 && rect.maxX() <= right.minX() + 4 &&
            rect.midY() >= right.minY() && rect.midY() <= right.maxY() && rect != right)
            return true;
    }
    for (const auto& subview : view->subviews())
        if (hasFieldBetween(subview, left, right)) return true;
    return false;
}

bool fieldBetween(appkit::Window& window, const graphics::Rect& left, const graphics::Rect& right) {
    auto content = window.contentView();
    return content && hasFieldBetween(content, left, right);
}

} // namespace

std::string labelBeside(const appkit::View& control) {
    auto window = control.window();
    auto content = window ? window->contentView() : nullptr;
    if (!content) return {};
    std::vector<Ref<appkit::View>> labels;
    collectLabels(content, control, labels);
    // Every rectangle is converted to window coordinates, since the labels and the control may
    // have different superviews.
    const auto frame = control.convertRectTo(control.bounds(), nullptr);
    const appkit::View* left = nullptr;
    double leftDistance = std::numeric_limits<double>::max();
    const appkit::View* above = nullptr;
    double aboveDistance = std::numeric_limits<double>::max();
    for (const auto& label : labels) {
        // A control is not named by itself or by a text inside it.
        if (label.get() == &control || label->isDescendant(control)) continue;
        const auto rect = label->convertRectTo(label->bounds(), nullptr);
        const double middle = rect.midY();
        // On its line, ending before it starts (a little overlap is a layout's slack), with no other
        // field between them that it would name first.
        if (middle >= frame.minY() && middle <= frame.maxY() && rect.maxX() <= frame.minX() + 4 &&
            !fieldBetween(*window, rect, frame)) {
            // A label ending at 92 before a control starting at 100 is 8 away. An overlap of 3
            // gives -3, which beats any positive distance. At 240 or more the label is too far to
            // name the control.
            const double distance = frame.minX() - rect.maxX();
            if (distance < leftDistance && distance < 240) {
                leftDistance = distance;
                left = label.get();
            }
            // A label on the control's line is not tried as one above it, even when it was too far
            // away to be taken.
            continue;
        }
        // Just above it (y runs up), where their columns meet.
        const double gap = rect.minY() - frame.maxY();
        const bool meets = rect.minX() < frame.maxX() && rect.maxX() > frame.minX();
        // With the control's top at 120, a label whose bottom is at 124 has a gap of 4 and
        // qualifies; one at 148 or higher does not.
        if (gap >= -4 && gap < 28 && meets && gap < aboveDistance) {
            aboveDistance = gap;
            above = label.get();
        }
    }
    // A label on the left wins however close the one above is.
    const auto* chosen = left ? left : above;
    if (!chosen) return {};
    // The cast holds because isLabel() lets only text fields into the list.
    return trimmedLabel(static_cast<const appkit::TextField*>(chosen)->stringValue());
}

// The first source that applies answers for the view and its subviews are then not visited; only a
// view with no label of its own that is none of these controls is read through its subviews.
std::string textsWithin(const appkit::View& view) {
    if (view.isHidden()) return {};
    if (auto label = view.accessibilityLabel(); !label.empty()) return label;
    if (auto* field = dynamic_cast<const appkit::TextField*>(&view)) return field->stringValue();
    // Tested before Button, because a pop-up button is a button too and would otherwise answer
    // with title().
    if (auto* popUp = dynamic_cast<const appkit::PopUpButton*>(&view)) return popUp->displayedTitle();
    if (auto* button = dynamic_cast<const appkit::Button*>(&view)) return button->title();
    std::string joined;
    for (const auto& subview : view.subviews()) {
        auto text = textsWithin(*subview);
        // Skipping empty texts avoids stray separators: "Size", "" and "12" give "Size, 12".
        if (text.empty()) continue;
        if (!joined.empty()) joined += ", ";
        joined += text;
    }
    return joined;
}

} // namespace screen
