#include "ScreenDump.h"

namespace screentest {

namespace {

bool matches(const nlohmann::json& view, const ScreenDump::Query& query) {
    auto field = [&](const char* key) { return view.value(key, std::string()); };
    return (query.outlet.empty() || field("outlet") == query.outlet) &&
           (query.identifier.empty() || field("identifier") == query.identifier) &&
           (query.className.empty() || field("class") == query.className) &&
           (query.title.empty() || field("title") == query.title);
}

void collect(const nlohmann::json& view, const ScreenDump::Query& query,
             std::vector<const nlohmann::json*>& found) {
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

graphics::Rect ScreenDump::frame(const nlohmann::json& node, const char* key) {
    auto it = node.find(key);
    if (it == node.end() || !it->is_array() || it->size() != 4) return {};
    return {(*it)[0].get<double>(), (*it)[1].get<double>(), (*it)[2].get<double>(), (*it)[3].get<double>()};
}

graphics::Point ScreenDump::clickPoint(const nlohmann::json& view) {
    auto rect = view.contains("visibleFrame") ? frame(view, "visibleFrame") : frame(view);
    return {rect.midX(), rect.midY()};
}

std::size_t ScreenDump::rowCount(const nlohmann::json& table) {
    auto rows = table.find("rows");
    return rows == table.end() ? 0 : rows->size();
}

const nlohmann::json* ScreenDump::menuItem(const std::string& title) const {
    for (const auto& menu : menus())
        for (const auto& item : menu["items"])
            if (item.value("title", std::string()) == title) return &item;
    return nullptr;
}

} // namespace screentest
