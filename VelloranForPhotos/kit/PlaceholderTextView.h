#pragma once

#include <appkit/TextView.h>

#include <graphics/AttributedString.h>

#include <optional>
#include <string>

namespace velloran {

// A text view that shows a grey placeholder while its text is empty. The platform's text view draws
// whatever placeholderAttributedString() answers; this class only keeps it.
class PlaceholderTextView : public appkit::TextView {
    VL_OBJECT(PlaceholderTextView, appkit::TextView)
public:
    static void registerProperties(appkit::PropertyTable& table);

    std::optional<graphics::AttributedString> placeholderAttributedString() const override {
        return m_placeholder;
    }
    void setPlaceholderAttributedString(std::optional<graphics::AttributedString> placeholder) override;

    // The placeholder's plain text. Setting a text stores it in the tertiary label colour, with no font
    // of its own, so that it takes the view's.
    std::optional<std::string> placeholderString() const;
    void setPlaceholderString(std::optional<std::string> placeholder);

protected:
    PlaceholderTextView() = default;
    explicit PlaceholderTextView(const graphics::Rect& frame) : appkit::TextView(frame) {}

private:
    std::optional<graphics::AttributedString> m_placeholder;
};

} // namespace velloran
