#pragma once

#include <VelloranForPhotos/kit/FileItemTableCellView.h>

namespace velloran {

// Whether a file is selected: a check mark in a circle for the Boolean true, an empty circle for
// anything else. The button has no action of its own: the table's owner handles the click and sets
// a new object value.
class FileSelectionTableCellView : public FileItemTableCellView {
    VL_OBJECT(FileSelectionTableCellView, FileItemTableCellView)
public:
    static std::string columnIdentifier() { return "FileSelectionTableColumn"; }
    static std::string defaultIdentifier() { return "FileSelectionTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    virtual const foundation::Ref<appkit::Button>& selectionButton();

    void addComponentsToView() override;
    void reloadComponentValue() override;
    void setObjectValue(std::any value) override;
    void prepareForReuse() override;

protected:
    FileSelectionTableCellView() = default;
    explicit FileSelectionTableCellView(const graphics::Rect& frame) : FileItemTableCellView(frame) {}

private:
    foundation::Ref<appkit::Button> m_selectionButton;
};

} // namespace velloran
