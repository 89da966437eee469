#pragma once

#include <appkit/TableCellView.h>

#include <any>
#include <optional>
#include <string>

namespace velloran {

// A list header: its string object value in bold capitals, 8 points in from both sides and 10 above
// the bottom.
class FileHeaderTableCellView : public appkit::TableCellView {
    VL_OBJECT(FileHeaderTableCellView, appkit::TableCellView)
public:
    static std::string defaultIdentifier() { return "FileHeaderTableCellView"; }
    static constexpr double rowMarginX = 8;

    // The object value when it is a string.
    std::optional<std::string> headerText() const;
    virtual const foundation::Ref<appkit::TextField>& headerTextField();
    virtual void addComponentsToView();

    void setObjectValue(std::any value) override;
    void awakeFromNib() override;

protected:
    FileHeaderTableCellView() = default;
    explicit FileHeaderTableCellView(const graphics::Rect& frame) : TableCellView(frame) {}
    void didInit() override;

private:
    foundation::Ref<appkit::TextField> m_headerTextField;
};

} // namespace velloran
