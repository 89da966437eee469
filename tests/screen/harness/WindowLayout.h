#pragma once

#include "ScreenDump.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace screentest {

// The window an opener shows in front: its last sheet, else its first window; null when none shows.
const nlohmann::json* frontWindow(const ScreenDump& dump);

// What is wrong with the layout of a window of the dump, one line each: two sibling views that overlap
// where neither says it lies over the other (overlapsSiblings), a control outside its window or its
// superview, a title shown cut. What scrolls in a clip view is left alone, as its place is the scroll's.
std::vector<std::string> layoutFaults(const nlohmann::json& window);

// A title a person reads: not empty, and not a class's or interface file's name such as
// "GeotagsSyncView" (one word of capitalised parts).
bool isReadableTitle(const std::string& title);

} // namespace screentest
