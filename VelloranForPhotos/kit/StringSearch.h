#pragma once

#include <tagwright/Forward.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The one word matcher of the search fields, and how a field's text becomes its words.
namespace velloran {

// True when every non-empty word occurs in the text, in list order and without overlap (each word is
// looked for after the end of the previous one), ignoring case, diacritics and character width, with
// no locale. An empty list, or a list of empty words, matches every text.
bool search(std::string_view text, std::span<const std::string> parts);

// The words of a search text: none for a blank text; otherwise the text cut at every white-space or
// line-break character, so that runs of separators give empty words (which the matcher skips).
std::vector<std::string> searchWords(std::string_view text);

// A stream is found by its name.
bool search(const tagwright::TagStream& stream, std::span<const std::string> parts);
// An item is found by its display name or, failing that, by its raw tag name.
bool searchItem(const tagwright::TagItem& item, std::span<const std::string> parts);

} // namespace velloran
