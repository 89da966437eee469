#pragma once

#include <VelloranForPhotos/kit/FileItemTableCellView.h>

namespace velloran {

// A list cell with an ellipsis button that opens the enclosing table's context menu.
class FileMoreTableCellView : public FileItemTableCellView {
    VL_OBJECT(FileMoreTableCellView, FileItemTableCellView)
public:
    static std::string columnIdentifier() { return "FileMoreTableColumn"; }
    static std::string defaultIdentifier() { return "FileMoreTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    virtual const foundation::Ref<appkit::Button>& selectionButton();
    // The button's action: pops the table's menu up over the button for the current event.
    virtual void showMenu(const foundation::Ref<foundation::Object>& sender);

    void addComponentsToView() override;

protected:
    FileMoreTableCellView() = default;
    explicit FileMoreTableCellView(const graphics::Rect& frame) : FileItemTableCellView(frame) {}
    static void registerActions(foundation::ActionTable& table);

private:
    foundation::Ref<appkit::Button> m_selectionButton;
};

} // namespace velloran
