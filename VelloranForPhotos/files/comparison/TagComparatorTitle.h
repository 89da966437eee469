/*
 * Wraps a column title in a type of its own that compares and hashes by its string, so equal
 * titles hash alike and can serve as keys of unordered containers.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace velloran {

// A column title of a comparison, as a value.
struct TagComparatorTitle {
    std::string string;

    explicit TagComparatorTitle(std::string string) : string(std::move(string)) {}
    const std::string& text() const { return string; }

    bool operator==(const TagComparatorTitle&) const = default;
};

} // namespace velloran

template <> struct std::hash<velloran::TagComparatorTitle> {
    std::size_t operator()(const velloran::TagComparatorTitle& title) const noexcept {
        return std::hash<std::string>()(title.text());
    }
};
