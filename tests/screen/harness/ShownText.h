#pragma once

#include "ScreenDump.h"

#include <graphics/Geometry.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace screentest {

// What a person reads in a dump: the texts of views and of the rows of cell-based lists.

// A view's text and where it shows.
struct ShownText {
    graphics::Rect frame;
    std::string text;
};

// Every text shown below the node (the node's own included), in the dump's order: the views' own texts
// and the cells of a cell-based list's visible rows.
std::vector<std::string> textsBelow(const nlohmann::json& node);
// The views' own texts below the node, each with its frame.
std::vector<ShownText> framedTextsBelow(const nlohmann::json& node);
// The same in reading order: lines from the top, each from the left.
std::vector<std::string> textsInReadingOrder(const nlohmann::json* node);

// The text a view shows: its own, or its field editor's while it is being edited; empty when it shows
// none, or the view is not in the dump.
std::string shownText(const nlohmann::json& view);
std::string shownText(const ScreenDump& dump, const ScreenDump::Query& query);

// The first cell's text of each visible row of a cell-based list, top to bottom.
std::vector<std::string> cellTexts(const nlohmann::json* table);
// The text a view-based list shows in its first visible row, and its frame: where a person reads and
// clicks it. Empty when it shows no row.
ShownText firstRowText(const nlohmann::json& list);

// The names the host's file grid shows, in reading order.
std::vector<std::string> fileGridNames(const ScreenDump& dump);

bool isEnabled(const nlohmann::json* view);

} // namespace screentest
