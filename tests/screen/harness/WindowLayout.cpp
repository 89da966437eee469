/*
 * Picks the window a dump shows in front and checks the layout of a window's views by their
 * frames. The check walks the tree from each top view, carrying the window's frame and the path so
 * far, and adds a sentence to one shared list for each fault, so a single run reports them
 * together. Window, parent and sibling frames are compared directly, which needs them in the same
 * coordinates.
 */
#include "WindowLayout.h"

#include <algorithm>
#include <regex>

namespace screentest {

using nlohmann::json;

const json* frontWindow(const ScreenDump& dump) {
    const json* sheet = nullptr;
    // The loop goes on after a match, so the last sheet in the dump's order wins; a plain window
    // counts only when there is no sheet.
    for (const auto& window : dump.windows())
        if (window.value("kind", std::string()) == "sheet") sheet = &window;
    if (sheet) return sheet;
    for (const auto& window : dump.windows())
        if (window.value("kind", std::string()) == "window") return &window;
    return nullptr;
}

namespace {

// The outlet comes first, then the identifier; without either, the class is joined by title and
// text to tell views apart, as in Button "Open".
std::string viewName(const json& view) {
    if (view.contains("outlet")) return view["outlet"].get<std::string>();
    if (view.contains("identifier")) return view["identifier"].get<std::string>();
    std::string name = view.value("class", std::string("?"));
    if (view.contains("title")) name += " \"" + view["title"].get<std::string>() + "\"";
    if (view.contains("text") && view["text"].is_string())
        name += " \"" + view["text"].get<std::string>() + "\"";
    return name;
}

bool liesWithin(const graphics::Rect& outer, const graphics::Rect& inner) {
    constexpr double slack = 0.5;
    // An outer right edge at 100 accepts an inner one at 100.5 and refuses 100.6.
    return inner.minX() >= outer.minX() - slack && inner.minY() >= outer.minY() - slack &&
           inner.maxX() <= outer.maxX() + slack && inner.maxY() <= outer.maxY() + slack;
}

bool sharesArea(const graphics::Rect& a, const graphics::Rect& b) {
    // Touching edges and the rounding of autoresized frames are no overlap.
    constexpr double slack = 0.5;
    // Both axes must overlap by more than the slack: spans 0 to 100 and 99.7 to 150 share 0.3,
    // which does not count.
    return std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX()) > slack &&
           std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY()) > slack;
}

// What is wrong with the layout of one view's tree; what scrolls in a clip view is left alone, as its
// place is the scroll's.
void collectLayoutFaults(const json& view, const graphics::Rect& window, const std::string& path,
                         std::vector<std::string>& faults) {
    const std::string here = path + "/" + viewName(view);
    const auto frame = ScreenDump::frame(view);
    // The presence of the key selects the view, not its value, so a disabled control is checked
    // too.
    if (view.contains("enabled") && !liesWithin(window, frame))
        faults.push_back(here + " lies outside its window");
    if (view.value("cut", false)) faults.push_back(here + " shows its title cut");
    if (view.value("class", std::string()) == "ClipView" || !view.contains("subviews")) return;
    const auto& subviews = view["subviews"];
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        const auto& one = subviews[i];
        if (one.contains("enabled") && !liesWithin(frame, ScreenDump::frame(one)))
            faults.push_back(here + "/" + viewName(one) + " reaches out of " + viewName(view));
        // Starting after i compares each pair of siblings once and no view with itself.
        for (std::size_t j = i + 1; j < subviews.size(); ++j) {
            const auto& other = subviews[j];
            if (one.value("overlapsSiblings", false) || other.value("overlapsSiblings", false)) continue;
            if (sharesArea(ScreenDump::frame(one), ScreenDump::frame(other)))
                faults.push_back(here + ": " + viewName(one) + " and " + viewName(other) + " overlap");
        }
        collectLayoutFaults(one, window, here, faults);
    }
}

} // namespace

std::vector<std::string> layoutFaults(const json& window) {
    std::vector<std::string> faults;
    const auto frame = ScreenDump::frame(window);
    for (const auto& view : window["views"])
        collectLayoutFaults(view, frame, "", faults);
    return faults;
}

bool isReadableTitle(const std::string& title) {
    // Matches names of joined capitalised words: "OpenFile" is refused as a title, while "Open",
    // "Open File" and "OK" pass.
    static const std::regex identifier("[A-Z][a-z0-9]+([A-Z][a-z0-9]*)+");
    return !title.empty() && !std::regex_match(title, identifier);
}

} // namespace screentest
