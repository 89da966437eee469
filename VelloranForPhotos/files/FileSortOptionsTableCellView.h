#pragma once

#include <VelloranForPhotos/kit/FileTextTableCellView.h>

#include <tagwright/Forward.h>

#include <appkit/Forward.h>

namespace velloran {

// A tag of the sort sheet's list: a check mark on the sort's tag, an empty circle on the others, before
// the tag's stream and name. The mark only shows; clicking it does nothing.
class FileSortOptionsTableCellView : public FileTextTableCellView {
    VL_OBJECT(FileSortOptionsTableCellView, FileTextTableCellView)
public:
    static std::string columnIdentifier() { return "FileSortOptionsTableColumn"; }
    static std::string defaultIdentifier() { return "FileSortOptionsTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    const tagwright::TagItem* tagItem() const;
    bool isSelected() const { return m_isSelected; }
    // Redraws the mark.
    void setSelected(bool selected);
    const foundation::Ref<appkit::Button>& trailingButton();

    void addComponentsToView() override;
    void reloadComponentValue() override;

protected:
    FileSortOptionsTableCellView() = default;
    explicit FileSortOptionsTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}

private:
    bool m_isSelected{false};
    foundation::Ref<appkit::Button> m_trailingButton;
};

} // namespace velloran
