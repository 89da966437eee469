#pragma once

#include <appkit/Forward.h>
#include <appkit/TableRowView.h>

#include <string>

namespace velloran {

// The plain, selectable row of the lists built from the file item cells.
class FileTableRowView : public appkit::TableRowView {
    VL_OBJECT(FileTableRowView, appkit::TableRowView)
public:
    static std::string defaultIdentifier() { return "FileTableRowView"; }
    // One the table can hand back for reuse, or a new one.
    static foundation::Ref<FileTableRowView> reusedOrMade(appkit::TableView& table);

    bool isSelectable() const override { return true; }

protected:
    FileTableRowView() = default;
    explicit FileTableRowView(const graphics::Rect& frame) : TableRowView(frame) {}
    void didInit() override;
};

} // namespace velloran
