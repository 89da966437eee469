#pragma once

#include <appkit/TableCellView.h>

#include <any>
#include <optional>
#include <string>

namespace velloran {

// The cell of a content table's section header: a bold title and, when the header offers actions, a
// pull-down menu at its trailing end.
class ContentHeaderTableCellView : public appkit::TableCellView {
    VL_OBJECT(ContentHeaderTableCellView, appkit::TableCellView)
public:
    static void registerOutlets(appkit::OutletTable& table);

    static std::string defaultIdentifier() { return "ContentHeaderTableCellView"; }
    static constexpr double rowMarginX = 0;

    const foundation::Ref<appkit::Menu>& additionalMenu() const { return m_additionalMenu; }
    void setAdditionalMenu(const foundation::Ref<appkit::Menu>& menu);
    // The object value when it is a string.
    std::optional<std::string> headerText() const;

    const foundation::Ref<appkit::StackView>& stackView();
    const foundation::Ref<appkit::TextField>& headerTextField();
    const foundation::Ref<appkit::PopUpButton>& moreButton();

    virtual void addComponentsToView();
    virtual void reloadComponents();

    void setObjectValue(std::any value) override;
    void prepareForReuse() override;
    void awakeFromNib() override;

protected:
    ContentHeaderTableCellView() = default;
    explicit ContentHeaderTableCellView(const graphics::Rect& frame) : TableCellView(frame) {}
    void didInit() override;

private:
    foundation::Ref<appkit::Menu> m_additionalMenu;
    foundation::Ref<appkit::StackView> m_stackView;
    foundation::Ref<appkit::TextField> m_headerTextField;
    foundation::Ref<appkit::PopUpButton> m_moreButton;
};

} // namespace velloran
