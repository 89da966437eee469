/*
 * Gathers texts from the JSON tree of a dump by walking it depth first, a view before its
 * subviews. One walk collects plain strings, the cells of rows included; the other pairs each
 * view's own text with its frame and skips the cells. What depends on position or on the innermost
 * text builds on the second walk.
 */
#include "ShownText.h"

#include <algorithm>
#include <tuple>

namespace screentest {

namespace {

bool hasText(const nlohmann::json& view) {
    auto text = view.find("text");
    return text != view.end() && text->is_string() && !text->get<std::string>().empty();
}

void collectTexts(const nlohmann::json& node, std::vector<std::string>& texts) {
    if (hasText(node)) texts.push_back(node["text"]);
    if (auto rows = node.find("rows"); rows != node.end())
        for (const auto& row : *rows)
            for (const auto& cell : row.value("texts", nlohmann::json::array()))
                if (!cell.get<std::string>().empty()) texts.push_back(cell);
    if (auto subviews = node.find("subviews"); subviews != node.end())
        for (const auto& subview : *subviews)
            collectTexts(subview, texts);
}

void collectFramedTexts(const nlohmann::json& view, std::vector<ShownText>& texts) {
    if (hasText(view)) texts.push_back({ScreenDump::frame(view), view["text"]});
    if (auto subviews = view.find("subviews"); subviews != view.end())
        for (const auto& subview : *subviews)
            collectFramedTexts(subview, texts);
}

} // namespace

std::vector<std::string> textsBelow(const nlohmann::json& node) {
    std::vector<std::string> texts;
    collectTexts(node, texts);
    return texts;
}

std::vector<ShownText> framedTextsBelow(const nlohmann::json& node) {
    std::vector<ShownText> texts;
    collectFramedTexts(node, texts);
    return texts;
}

std::vector<std::string> textsInReadingOrder(const nlohmann::json* node) {
    if (!node) return {};
    auto texts = framedTextsBelow(*node);
    // The top edge decides first, then the left: corners (50, 10), (5, 10) and (0, 30), as x and
    // y, come out as (5, 10), (50, 10), (0, 30).
    std::sort(texts.begin(), texts.end(), [](const ShownText& a, const ShownText& b) {
        return std::tuple(a.frame.minY(), a.frame.minX()) < std::tuple(b.frame.minY(), b.frame.minX());
    });
    std::vector<std::string> names;
    for (const auto& shown : texts)
        names.push_back(shown.text);
    return names;
}

std::string shownText(const nlohmann::json& view) {
    const auto texts = framedTextsBelow(view);
    // A view comes before what lies below it, so the last entry is a descendant's text when there
    // is one, such as a field editor's, and the view's own otherwise.
    return texts.empty() ? std::string() : texts.back().text;
}

std::string shownText(const ScreenDump& dump, const ScreenDump::Query& query) {
    const auto* view = dump.find(query);
    return view ? shownText(*view) : std::string();
}

std::vector<std::string> cellTexts(const nlohmann::json* table) {
    std::vector<std::string> texts;
    if (!table) return texts;
    for (const auto& row : table->value("rows", nlohmann::json::array())) {
        const auto cells = row.value("texts", nlohmann::json::array());
        // A row without cells still adds an empty string, so an index in the result is also the
        // row's index in the table.
        texts.push_back(cells.empty() ? std::string() : cells[0].get<std::string>());
    }
    return texts;
}

ShownText firstRowText(const nlohmann::json& list) {
    const auto rows = list.value("rows", nlohmann::json::array());
    if (rows.empty()) return {};
    const auto row = ScreenDump::frame(rows[0]);
    // The texts are not tied to rows in the tree, so one belongs to the first row when its centre
    // lies in that row's frame.
    for (const auto& shown : framedTextsBelow(list))
        if (row.contains(shown.frame.center())) return shown;
    return {};
}

std::vector<std::string> fileGridNames(const ScreenDump& dump) {
    return textsInReadingOrder(dump.find(ScreenDump::identifier("files").in("window")));
}

bool isEnabled(const nlohmann::json* view) {
    // A null view, or one without the key, counts as not enabled.
    return view && view->value("enabled", false);
}

} // namespace screentest
