#pragma once

#include <VelloranForPhotos/kit/FileItemTableCellView.h>

#include <string_view>

namespace velloran {

// A list cell with one clickable symbol button that sends `performAction:` to the cell; the owner
// chooses the symbol and overrides performAction().
class FileButtonTableCellView : public FileItemTableCellView {
    VL_OBJECT(FileButtonTableCellView, FileItemTableCellView)
public:
    static std::string columnIdentifier() { return "FileButtonTableColumn"; }
    static std::string defaultIdentifier() { return "FileButtonTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    virtual const foundation::Ref<appkit::Button>& selectionButton();
    // The symbol at 15 points, bold; none for a name that names no symbol.
    virtual void setSymbolImage(std::string_view name);
    virtual void performButtonAction() {}
    virtual void performAction(const foundation::Ref<foundation::Object>& sender) {}

    void addComponentsToView() override;

protected:
    FileButtonTableCellView() = default;
    explicit FileButtonTableCellView(const graphics::Rect& frame) : FileItemTableCellView(frame) {}
    static void registerActions(foundation::ActionTable& table);

private:
    foundation::Ref<appkit::Button> m_selectionButton;
};

} // namespace velloran
