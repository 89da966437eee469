#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tagwright {
class TagItem;
}

namespace ledgerine {

// What a value breaks of its tag's type and limits, checked before it goes to the engine: the engine takes
// stored (raw) values as they come, so a date that is no date, a number that is no number or a text too
// long for its field would be stored converted, cut or garbled without a word.
struct ValueFault {
    enum class Severity {
        refused, // never written
        warning, // written as it is, and the user told (a number outside the tag's named choices)
    };
    Severity severity{Severity::refused};
    // The rule, as it completes "<tag>: " ("\"abc\" is no number").
    std::string rule;
};

// The fault of one value (one item of a list) for the tag; none when the tag can hold it as it is.
std::optional<ValueFault> valueFault(const tagwright::TagItem& item, std::string_view value);

// Whether the text is valid UTF-8.
bool isValidUTF8(std::string_view text);

} // namespace ledgerine
