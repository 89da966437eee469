#pragma once

#include <VelloranForPhotos/kit/FileItemTableCellView.h>

namespace velloran {

// A list cell that shows the system symbol named by its string object value; display only.
class FileImageTableCellView : public FileItemTableCellView {
    VL_OBJECT(FileImageTableCellView, FileItemTableCellView)
public:
    // The one member of the family whose column is named like the class.
    static std::string columnIdentifier() { return "FileImageTableCellView"; }
    static std::string defaultIdentifier() { return "FileImageTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    virtual const foundation::Ref<appkit::Button>& selectionButton();

    void addComponentsToView() override;
    void reloadComponentValue() override;
    void setObjectValue(std::any value) override;

protected:
    FileImageTableCellView() = default;
    explicit FileImageTableCellView(const graphics::Rect& frame) : FileItemTableCellView(frame) {}

private:
    foundation::Ref<appkit::Button> m_selectionButton;
};

} // namespace velloran
