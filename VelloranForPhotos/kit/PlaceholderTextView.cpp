/*
 * Keeps one attributed placeholder for the text view to draw. Plain text and the named property
 * are both turned into attributed text and pass through the same setter, which stores it and asks
 * for a redraw.
 */
#include <VelloranForPhotos/kit/PlaceholderTextView.h>

#include <appkit/PropertyTable.h>

#include <graphics/Color.h>

namespace velloran {

void PlaceholderTextView::registerProperties(appkit::PropertyTable& table) {
    // The property takes a plain string while the setter takes an optional, so the property can
    // set an empty text but never clear the placeholder.
    table.add("placeholderString", std::function<void(PlaceholderTextView&, std::string)>(
                                       [](PlaceholderTextView& view, std::string text) {
                                           view.setPlaceholderString(std::move(text));
                                       }));
}

void PlaceholderTextView::setPlaceholderAttributedString(
    std::optional<graphics::AttributedString> placeholder) {
    m_placeholder = std::move(placeholder);
    // Without this the old placeholder would stay on screen until something else caused a redraw.
    setNeedsDisplay();
}

std::optional<std::string> PlaceholderTextView::placeholderString() const {
    if (!m_placeholder) return std::nullopt;
    return m_placeholder->string();
}

void PlaceholderTextView::setPlaceholderString(std::optional<std::string> placeholder) {
    // Only none clears. An empty string is stored as a text, and placeholderString() then answers
    // "" rather than none.
    if (!placeholder) {
        setPlaceholderAttributedString(std::nullopt);
        return;
    }
    graphics::TextAttributes attributes;
    attributes.foregroundColor = graphics::Color::tertiaryLabelColor();
    setPlaceholderAttributedString(graphics::AttributedString(*placeholder, attributes));
}

} // namespace velloran
