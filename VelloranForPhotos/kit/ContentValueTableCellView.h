#pragma once

#include <VelloranForPhotos/kit/ContentItemTableCellView.h>
#include <VelloranForPhotos/kit/ContentValue.h>

#include <appkit/Forward.h>

#include <any>
#include <optional>
#include <string>

namespace velloran {

class ContentLabelView;
class ContentValueView;

// The label/value cell of the content tables: notes button and label on the left, in a column of at
// most 220 points, the value on the right, 16 points of margin above and below.
//
// Row heights are class-level: the tables ask for them with the row's width and object value, and two
// shared sizing views measure exactly as the cell's own views draw. The label is measured at the width
// it is given beside the notes button when the button shows, and the value at the width the cell's
// layout gives it, so a row never clips what it shows.
class ContentValueTableCellView : public ContentItemTableCellView {
    VL_OBJECT(ContentValueTableCellView, ContentItemTableCellView)
public:
    static std::string defaultIdentifier() { return "ContentValueTableCellView"; }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    static constexpr double rowMarginX = 8;
    static constexpr double fieldsMarginX = 8;
    static constexpr double rowMarginY = 16;
    static constexpr double labelWidth = 220;
    static constexpr double minimumRowHeight = 49;

    // Heights in points for a cell of the full width `width`; no cell instance is needed.
    static double labelCellHeight(double width, const ContentValue& value);
    static double valueCellHeight(double width, const ContentValue& value);
    // 49 for a missing value or one that is not a ContentValue.
    static double cellHeight(double width, const std::any& objectValue);
    // The width the label view gets for the value (less beside the notes button).
    static double labelViewWidth(const std::optional<ContentValue>& value);
    // The width the value view gets in a cell of that width.
    static double valueViewWidth(double width);

    std::optional<ContentValue> contentValue() const;
    // The notes button's action: shows the notes in a popover under the button.
    void showNotes(const foundation::Ref<foundation::Object>& sender);

    const foundation::Ref<appkit::StackView>& labelStackView() const { return m_labelStackView; }
    const foundation::Ref<ContentLabelView>& labelView() const { return m_labelView; }
    const foundation::Ref<appkit::Button>& notesButton() const { return m_notesButton; }
    const foundation::Ref<ContentValueView>& valueView() const { return m_valueView; }
    bool isMouseHover() const { return m_isMouseHover; }
    // What an assistive technology reads for the row, as a person reads it: the title and the value,
    // then the subtitle ("Make, Velloran").
    std::string accessibilityLabel() const override;

    void addComponentsToView() override;
    void reloadComponents() override;
    void prepareForReuse() override;
    // The platform resolves only pins to the superview; the cell places its columns itself, as its
    // constraints say.
    void layout() override;

protected:
    ContentValueTableCellView();
    explicit ContentValueTableCellView(const graphics::Rect& frame);
    static void registerActions(foundation::ActionTable& table);

private:
    bool m_isMouseHover{false};
    foundation::Ref<appkit::StackView> m_labelStackView;
    foundation::Ref<ContentLabelView> m_labelView;
    foundation::Ref<appkit::Button> m_notesButton;
    foundation::Ref<ContentValueView> m_valueView;
};

} // namespace velloran
