#pragma once

#include <VelloranForPhotos/kit/ContentValue.h>

#include <appkit/View.h>

#include <graphics/AttributedString.h>

#include <functional>
#include <optional>

namespace velloran {

// The label column of a content row: the title, and the subtitle below it, both wrapped to the view's
// width, with the alternate title as tooltip. Unflipped: text is placed from the top edge down.
//
// The width it is measured at (`layoutWidth()`, the label column's 220 points unless the cell says
// otherwise) is the width the cell gives it, so that what is measured is what is drawn.
class ContentLabelView : public appkit::View {
    VL_OBJECT(ContentLabelView, appkit::View)
public:
    static constexpr double defaultLayoutWidth = 220;

    const std::optional<ContentValue>& contentValue() const { return m_contentValue; }
    void setContentValue(std::optional<ContentValue> value);
    // In-place change of the stored value; runs the same steps as an assignment.
    void modifyContentValue(const std::function<void(std::optional<ContentValue>&)>& change);

    virtual std::optional<graphics::AttributedString> titleAttributedString() const;
    virtual std::optional<graphics::AttributedString> subtitleAttributedString() const;
    // What title and subtitle need when wrapped to the rectangle's width, rounded up.
    virtual graphics::Size contentSize(const graphics::Rect& bounds) const;

    double layoutWidth() const { return m_layoutWidth; }
    void setLayoutWidth(double width);

    graphics::Size intrinsicContentSize() const override;
    void resizeSubviews(graphics::Size oldSize) override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    ContentLabelView() = default;
    explicit ContentLabelView(const graphics::Rect& frame) : View(frame) {}

private:
    void contentValueDidChange();

    std::optional<ContentValue> m_contentValue;
    double m_layoutWidth{defaultLayoutWidth};
};

} // namespace velloran
