#pragma once

#include <ledgerine/tables/WordSearch.h>

#include <tagwright/Forward.h>

#include <span>
#include <string>

// The search fields' word matcher (Ledgerine's, which the filters share) on the catalogue's streams and
// items.
namespace velloran {

using ledgerine::search;
using ledgerine::searchWords;

// A stream is found by its name.
bool search(const tagwright::TagStream& stream, std::span<const std::string> parts);
// An item is found by its display name or, failing that, by its raw tag name.
bool searchItem(const tagwright::TagItem& item, std::span<const std::string> parts);

} // namespace velloran
