#pragma once

#include <appkit/TableCellView.h>

#include <any>
#include <string>

namespace velloran {

// One cell of a comparison row: a tag's label or one file's value (a TagComparatorSearchValue), wrapped,
// cut to 2000 characters, with the first match of the search highlighted. Labels are bold, right
// aligned in a one-file comparison; edited values show in the accent colour; rows whose files disagree
// are dimmed. Row heights come from the value alone, measured as the cell draws it.
class TagComparisonValueTableCellView : public appkit::TableCellView {
    VL_OBJECT(TagComparisonValueTableCellView, appkit::TableCellView)
public:
    static std::string columnIdentifier() { return "TagComparisonValueTableColumn"; }
    static std::string defaultIdentifier() { return "TagComparisonValueTableCellView"; }
    static constexpr double textTopMargin = 6;
    static constexpr double textSideMargin = 4;
    // 8 without a value; otherwise the wrapped text's height at the width, at least 30.
    static double height(double width, const std::any& objectValue);

    const foundation::Ref<appkit::TextField>& textTextField();

    void tableCellViewSetup();
    // Adds the text field; a cell made in code gets it when its owner calls this.
    void addComponentsToView();
    void reloadComponentValue();

    void setObjectValue(std::any value) override;
    void prepareForReuse() override;
    void awakeFromNib() override;
    // The platform resolves pins but no wrapped text's height: the field takes the room below its top
    // margin, which the row height leaves for the text.
    void layout() override;

protected:
    TagComparisonValueTableCellView() = default;
    explicit TagComparisonValueTableCellView(const graphics::Rect& frame) : TableCellView(frame) {}
    void didInit() override;

private:
    foundation::Ref<appkit::TextField> m_textTextField;
};

} // namespace velloran
