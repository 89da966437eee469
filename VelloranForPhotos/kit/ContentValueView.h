#pragma once

#include <VelloranForPhotos/kit/ContentValue.h>

#include <appkit/View.h>

#include <graphics/AttributedString.h>
#include <graphics/Font.h>
#include <graphics/ParagraphStyle.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace velloran {

// The value column of a content row: a text as a wrapped, right-aligned paragraph; an action or a list
// of words as a rounded box with an optional header band. Unflipped; text runs from the top edge down.
//
// Words flow in rounded chips. Drawing and measuring walk one and the same flow (`wordsFlow`), so a
// row is always as tall as what is drawn in it: a word that opens a line stays on it even when it is
// wider than the line (it is then truncated), instead of leaving the line empty.
class ContentValueView : public appkit::View {
    VL_OBJECT(ContentValueView, appkit::View)
public:
    // Heights beyond this are reported as this.
    static constexpr double maximumHeight = 100000;

    const std::optional<ContentValue>& contentValue() const { return m_contentValue; }
    void setContentValue(std::optional<ContentValue> value);
    void modifyContentValue(const std::function<void(std::optional<ContentValue>&)>& change);

    virtual std::optional<graphics::AttributedString> textAttributedString() const;
    virtual std::optional<graphics::AttributedString> actionTitleAttributedString() const;
    virtual std::optional<graphics::AttributedString> actionTextAttributedString() const;
    virtual graphics::Size wordsSize(const graphics::Rect& bounds) const;
    virtual graphics::Size contentSize(const graphics::Rect& bounds) const;

    graphics::Size intrinsicContentSize() const override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    ContentValueView() = default;
    explicit ContentValueView(const graphics::Rect& frame) : View(frame) {}

private:
    struct Chip {
        graphics::AttributedString string;
        // Where the word's text is laid out; the chip is drawn behind its top band.
        graphics::Rect layoutRect;
    };
    struct Flow {
        double bandHeight{0};
        std::vector<Chip> chips;
        // From the bounds' top edge to below the last line, insets included.
        double height{0};
    };

    static graphics::AttributedString wordAttributedString(std::string_view string,
                                                           graphics::ControlSize controlSize,
                                                           graphics::FontWeight weight,
                                                           graphics::LineBreakMode lineBreakMode);
    std::optional<graphics::AttributedString> wordsTitleAttributedString() const;
    Flow wordsFlow(const graphics::Rect& bounds) const;
    double headerBandHeight(const graphics::AttributedString& heading, const graphics::Rect& bounds) const;
    void drawHeaderBand(graphics::GraphicsContext& context, const graphics::AttributedString& heading,
                        const graphics::Rect& bounds, double bandHeight) const;
    void drawBorder(graphics::GraphicsContext& context, const graphics::Rect& bounds) const;
    void drawAction(graphics::GraphicsContext& context) const;
    void drawWords(graphics::GraphicsContext& context) const;
    void contentValueDidChange();

    std::optional<ContentValue> m_contentValue;
};

} // namespace velloran
