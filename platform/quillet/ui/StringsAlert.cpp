/*
 * Builds a text view inside a scroll view as the alert's accessory, then fills and resizes both
 * whenever the strings change. didInit() must have run before setStrings(), which uses both views
 * unchecked.
 */
#include <quillet/ui/StringsAlert.h>

#include <appkit/ScrollView.h>
#include <appkit/TextView.h>

#include <foundation/Joined.h>

#include <algorithm>

namespace quillet {

namespace {

constexpr double listWidth = 380;
constexpr double lineHeight = 16;
constexpr int maximumVisibleLines = 8;

} // namespace

void StringsAlert::didInit() {
    Super::didInit();
    m_listView = foundation::make<appkit::TextView>(graphics::Rect(0, 0, listWidth, lineHeight));
    m_listView->setEditable(false);
    m_listView->setSelectable(true);
    auto scrollView = foundation::make<appkit::ScrollView>(graphics::Rect(0, 0, listWidth, lineHeight));
    scrollView->setDocumentView(m_listView);
    scrollView->setHasVerticalScroller(true);
    setAccessoryView(scrollView);
}

void StringsAlert::setStrings(std::vector<std::string> strings) {
    m_strings = std::move(strings);
    m_listView->setString(foundation::joined(m_strings, "\n"));
    // An empty list still counts as one line, so neither view shrinks to zero height.
    auto lines = std::max<std::size_t>(m_strings.size(), 1);
    m_listView->setFrameSize({listWidth, static_cast<double>(lines) * lineHeight});
    // Long lists scroll instead of growing the alert past the screen.
    auto visible = std::min<std::size_t>(lines, maximumVisibleLines);
    // The text view has the full height and the scroll view at most eight lines: 20 strings give
    // 320 points of text behind a window of 128.
    accessoryView()->setFrameSize({listWidth, static_cast<double>(visible) * lineHeight});
}

} // namespace quillet
