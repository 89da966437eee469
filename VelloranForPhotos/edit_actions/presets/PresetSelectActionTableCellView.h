#pragma once

#include <VelloranForPhotos/editors/FlatPresetEdition.h>
#include <VelloranForPhotos/tag_panels/PickerNameTableCellView.h>

#include <optional>
#include <string>

namespace velloran {

struct FlatPresetEditionPickerTraits {
    using Element = FlatPresetEdition;
    static std::string title(FlatPresetEdition edition) { return edition.localizedDescription(); }
};

// A row of the wizard's action list: the action's description after a circle that is a check-mark
// circle for the chosen action.
class PresetSelectActionTableCellView : public PickerNameTableCellView<FlatPresetEditionPickerTraits> {
    VL_OBJECT(PresetSelectActionTableCellView, PickerNameTableCellView<FlatPresetEditionPickerTraits>)
public:
    static std::string columnIdentifier() { return "PresetSelectActionTableColumn"; }
    static std::string defaultIdentifier() { return "PresetSelectActionTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    std::optional<FlatPresetEdition> presetEdition() const { return element(); }

    // The mark goes before the text, in the text's gravity: inserted among the arranged views it would
    // land after the text, past the cell's end.
    void addComponentsToView() override {
        FileTextTableCellView::addComponentsToView();
        stackView()->insertView(trailingButton(), 0, appkit::StackViewGravity::leading);
        quillet::disableInteraction(*trailingButton());
    }

protected:
    PresetSelectActionTableCellView() = default;
    explicit PresetSelectActionTableCellView(const graphics::Rect& frame) : PickerNameTableCellView(frame) {}
};

} // namespace velloran
