#pragma once

#include <VelloranForPhotos/editors/FlatActionEdition.h>
#include <VelloranForPhotos/tag_panels/PickerNameTableCellView.h>

#include <string>

namespace velloran {

struct FlatActionEditionCellTraits {
    using Element = FlatActionEdition;
    static std::string title(const FlatActionEdition& edition) { return edition.localizedDescription(); }
};

// A row of the select-action step: the action's title after a circle that is a check-mark circle for the
// chosen action.
class EditorSelectActionTableCellView : public PickerNameTableCellView<FlatActionEditionCellTraits> {
    VL_OBJECT(EditorSelectActionTableCellView, PickerNameTableCellView<FlatActionEditionCellTraits>)
public:
    static std::string columnIdentifier() { return "EditorSelectActionTableColumn"; }
    static std::string defaultIdentifier() { return "EditorSelectActionTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    // None when the object value is not an action.
    std::optional<FlatActionEdition> actionEdition() const { return element(); }

protected:
    EditorSelectActionTableCellView() = default;
    explicit EditorSelectActionTableCellView(const graphics::Rect& frame) : PickerNameTableCellView(frame) {}
};

} // namespace velloran
