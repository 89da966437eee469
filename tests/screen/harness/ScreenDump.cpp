/*
 * Searches the JSON tree of one view dump and turns what it finds into click points and messages.
 * Searches go window by window in the dump's order and then down through subviews, and return
 * pointers into the dump, valid only as long as the ScreenDump that holds it. The variants ending
 * in At wrap the plain searches and throw where those return null.
 */
#include "ScreenDump.h"

#include <stdexcept>

namespace screentest {

namespace {

// All the filled fields must match. A key the view lacks reads as empty, so it fails a filled
// field. The window kind is not tested here but in findAll().
bool matches(const nlohmann::json& view, const ScreenDump::Query& query) {
    auto field = [&](const char* key) { return view.value(key, std::string()); };
    return (query.outlet.empty() || field("outlet") == query.outlet) &&
           (query.identifier.empty() || field("identifier") == query.identifier) &&
           (query.className.empty() || field("class") == query.className) &&
           (query.title.empty() || field("title") == query.title);
}

void collect(const nlohmann::json& view, const ScreenDump::Query& query,
             std::vector<const nlohmann::json*>& found) {
    // The view goes in before its subviews, so when a container and a view inside it both match,
    // find() returns the container.
    if (matches(view, query)) found.push_back(&view);
    if (auto subviews = view.find("subviews"); subviews != view.end())
        for (const auto& subview : *subviews)
            collect(subview, query, found);
}

} // namespace

const nlohmann::json* ScreenDump::window(const std::string& kind) const {
    for (const auto& window : windows())
        if (window.value("kind", std::string()) == kind) return &window;
    return nullptr;
}

std::vector<const nlohmann::json*> ScreenDump::findAll(const Query& query) const {
    std::vector<const nlohmann::json*> found;
    for (const auto& window : windows()) {
        if (!query.windowKind.empty() && window.value("kind", std::string()) != query.windowKind) continue;
        if (auto views = window.find("views"); views != window.end())
            for (const auto& view : *views)
                collect(view, query, found);
    }
    return found;
}

const nlohmann::json* ScreenDump::find(const Query& query) const {
    auto found = findAll(query);
    return found.empty() ? nullptr : found.front();
}

std::string ScreenDump::describe(const Query& query) {
    std::string text;
    // Joins only the filled fields: outlet("okButton").in("sheet") reads as outlet "okButton" in
    // "sheet".
    const auto part = [&](const char* what, const std::string& value) {
        if (!value.empty()) text += (text.empty() ? "" : " ") + std::string(what) + " \"" + value + "\"";
    };
    part("outlet", query.outlet);
    part("identifier", query.identifier);
    part("class", query.className);
    part("title", query.title);
    part("in", query.windowKind);
    return text.empty() ? "any view" : text;
}

const nlohmann::json& ScreenDump::windowAt(const std::string& kind) const {
    if (const auto* found = window(kind)) return *found;
    throw std::runtime_error("no " + kind + " shows in dump " + std::to_string(serial()));
}

const nlohmann::json& ScreenDump::at(const Query& query) const {
    if (const auto* found = find(query)) return *found;
    throw std::runtime_error("no view of " + describe(query) + " in dump " + std::to_string(serial()));
}

const nlohmann::json& ScreenDump::menuItemAt(const std::string& title) const {
    if (const auto* found = menuItem(title)) return *found;
    throw std::runtime_error("no menu item \"" + title + "\" shows in dump " + std::to_string(serial()));
}

graphics::Rect ScreenDump::frame(const nlohmann::json& node, const char* key) {
    auto it = node.find(key);
    // A missing or misshapen frame gives a default rectangle instead of an exception, so a caller
    // that needs a real one must check for it.
    if (it == node.end() || !it->is_array() || it->size() != 4) return {};
    return {(*it)[0].get<double>(), (*it)[1].get<double>(), (*it)[2].get<double>(), (*it)[3].get<double>()};
}

graphics::Point ScreenDump::clickPoint(const nlohmann::json& view) {
    // For a frame of [10, 20, 300, 40], x, y, width and height, the click lands at (160, 40). The
    // full frame is used only when the visibleFrame key is absent, not when its value is
    // misshapen.
    auto rect = view.contains("visibleFrame") ? frame(view, "visibleFrame") : frame(view);
    return {rect.midX(), rect.midY()};
}

std::size_t ScreenDump::rowCount(const nlohmann::json& table) {
    auto rows = table.find("rows");
    return rows == table.end() ? 0 : rows->size();
}

const nlohmann::json* ScreenDump::menuItem(const std::string& title) const {
    // Looks at the direct items of each listed menu and does not descend into an item. The first
    // match wins when titles repeat.
    for (const auto& menu : menus())
        for (const auto& item : menu["items"])
            if (item.value("title", std::string()) == title) return &item;
    return nullptr;
}

} // namespace screentest
