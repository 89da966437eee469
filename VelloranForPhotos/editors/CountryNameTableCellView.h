#pragma once

#include <VelloranForPhotos/kit/FileTextTableCellView.h>

namespace velloran {

// A row of the country editor: "name: code", the string it is given.
class CountryNameTableCellView : public FileTextTableCellView {
    VL_OBJECT(CountryNameTableCellView, FileTextTableCellView)
public:
    static std::string columnIdentifier() { return "CountryNameTableColumn"; }
    static std::string defaultIdentifier() { return "CountryNameTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

protected:
    CountryNameTableCellView() = default;
    explicit CountryNameTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}
};

} // namespace velloran
