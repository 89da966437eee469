/*
 * Declares the text cell; its label hangs in the stack that the base class owns.
 */
#pragma once

#include <VelloranForPhotos/kit/FileItemTableCellView.h>

namespace velloran {

// A list cell that shows its string object value in one truncated line.
class FileTextTableCellView : public FileItemTableCellView {
    VL_OBJECT(FileTextTableCellView, FileItemTableCellView)
public:
    static std::string columnIdentifier() { return "FileTextTableColumn"; }
    static std::string defaultIdentifier() { return "FileTextTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    // Static functions cannot be virtual: without this override the base's tableCellViewSetup()
    // would give the cell the base's identifier.
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    virtual const foundation::Ref<appkit::TextField>& textTextField();

    void addComponentsToView() override;
    void reloadComponentValue() override;
    void setObjectValue(std::any value) override;

protected:
    FileTextTableCellView() = default;
    explicit FileTextTableCellView(const graphics::Rect& frame) : FileItemTableCellView(frame) {}

private:
    // Null until textTextField() is first called; go through that, not the member.
    foundation::Ref<appkit::TextField> m_textTextField;
};

} // namespace velloran
