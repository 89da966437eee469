#pragma once

#include <string>
#include <variant>

namespace ledgerine {

// The two edits of a tag that are not a new value: back to the value as read, and no value at all.
// They are types of their own, so that no text a user types or a file holds can stand for them.
struct TagValueRestore {
    friend bool operator==(TagValueRestore, TagValueRestore) { return true; }
};
struct TagValueClear {
    friend bool operator==(TagValueClear, TagValueClear) { return true; }
};

// What an edit does to one tag: set this value (the tag's stored form; "" is a value), restore the
// value as read, or clear the tag.
using TagEditValue = std::variant<std::string, TagValueRestore, TagValueClear>;

} // namespace ledgerine
