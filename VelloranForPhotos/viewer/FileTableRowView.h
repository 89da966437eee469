#pragma once

#include <appkit/TableRowView.h>

#include <string>

namespace velloran {

// The plain, selectable row of the lists built from the file item cells.
class FileTableRowView : public appkit::TableRowView {
    VL_OBJECT(FileTableRowView, appkit::TableRowView)
public:
    static std::string defaultIdentifier() { return "FileTableRowView"; }

    bool isSelectable() const override { return true; }

protected:
    FileTableRowView() = default;
    explicit FileTableRowView(const graphics::Rect& frame) : TableRowView(frame) {}
    void didInit() override;
};

} // namespace velloran
