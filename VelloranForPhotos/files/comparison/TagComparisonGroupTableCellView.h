#pragma once

#include <appkit/TableCellView.h>

#include <any>
#include <string>

namespace velloran {

// The title row of one group of the comparison: a tag symbol and the group's name in capitals. Its
// object value is the name as a string.
class TagComparisonGroupTableCellView : public appkit::TableCellView {
    VL_OBJECT(TagComparisonGroupTableCellView, appkit::TableCellView)
public:
    static std::string columnIdentifier() { return "TagComparisonGroupTableColumn"; }
    static std::string defaultIdentifier() { return "TagComparisonGroupTableCellView"; }
    // 38, for any width and value.
    static double height(double width, const std::any& objectValue);

    const foundation::Ref<appkit::StackView>& stackView();
    const foundation::Ref<appkit::Button>& selectionButton();
    const foundation::Ref<appkit::TextField>& textTextField();

    void tableCellViewSetup();
    // Adds the subviews; a cell made in code gets them when its owner calls this.
    void addComponentsToView();
    void reloadComponentValue();

    void setObjectValue(std::any value) override;
    void prepareForReuse() override;
    void awakeFromNib() override;

protected:
    TagComparisonGroupTableCellView() = default;
    explicit TagComparisonGroupTableCellView(const graphics::Rect& frame) : TableCellView(frame) {}
    void didInit() override;

private:
    foundation::Ref<appkit::StackView> m_stackView;
    foundation::Ref<appkit::Button> m_selectionButton;
    foundation::Ref<appkit::TextField> m_textTextField;
};

} // namespace velloran
