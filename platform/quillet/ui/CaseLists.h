#pragma once

#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/SegmentedControl.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Pop-up buttons and segmented controls that offer the cases of an enumeration, one item or segment
// per case in order. The item's tag is the case's position in the list, so the list given when reading
// back must be the one given when filling.
namespace quillet {

template <class Case> using CaseLabel = std::function<std::string(const Case&)>;

template <class Case>
void setCaseList(appkit::PopUpButton& button, const std::vector<Case>& cases, const CaseLabel<Case>& label) {
    button.removeAllItems();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        button.addItem(label(cases[i]));
        button.lastItem()->setTag(static_cast<long>(i));
    }
}

template <class Case>
void setCaseList(appkit::SegmentedControl& control, const std::vector<Case>& cases,
                 const CaseLabel<Case>& label) {
    control.setSegmentCount(static_cast<long>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        control.setLabel(label(cases[i]), static_cast<long>(i));
        control.setTag(static_cast<long>(i), static_cast<long>(i));
    }
}

namespace detail {
template <class Case> long positionOf(const std::vector<Case>& cases, const Case& value) {
    auto it = std::find(cases.begin(), cases.end(), value);
    return it == cases.end() ? -1 : static_cast<long>(it - cases.begin());
}
template <class Case> std::optional<Case> caseAt(const std::vector<Case>& cases, long tag) {
    if (tag < 0 || tag >= static_cast<long>(cases.size())) return std::nullopt;
    return cases[static_cast<std::size_t>(tag)];
}
} // namespace detail

// A case the list does not hold selects nothing.
template <class Case>
void selectCase(appkit::PopUpButton& button, const std::vector<Case>& cases, const Case& value) {
    auto position = detail::positionOf(cases, value);
    if (position < 0 || !button.selectItemWithTag(position)) button.selectItemAt(-1);
}

template <class Case>
void selectCase(appkit::SegmentedControl& control, const std::vector<Case>& cases, const Case& value) {
    auto position = detail::positionOf(cases, value);
    if (position < 0 || !control.selectSegmentWithTag(position)) control.setSelectedSegment(-1);
}

template <class Case>
std::optional<Case> selectedCase(const appkit::PopUpButton& button, const std::vector<Case>& cases) {
    if (button.indexOfSelectedItem() < 0) return std::nullopt;
    return detail::caseAt(cases, button.selectedTag());
}

template <class Case>
std::optional<Case> selectedCase(const appkit::SegmentedControl& control, const std::vector<Case>& cases) {
    return detail::caseAt(cases, control.selectedTag());
}

} // namespace quillet
