#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The one word matcher of the search fields and the filters, and how a field's text becomes its words.
namespace ledgerine {

// True when every non-empty word occurs in the text, in list order and without overlap (each word is
// looked for after the end of the previous one), ignoring case, diacritics and character width, with
// no locale. An empty list, or a list of empty words, matches every text.
bool search(std::string_view text, std::span<const std::string> parts);

// The words of a search text: none for a blank text; otherwise the text cut at every white-space or
// line-break character, so that runs of separators give empty words (which the matcher skips).
std::vector<std::string> searchWords(std::string_view text);

} // namespace ledgerine
