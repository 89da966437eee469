#pragma once

#include <tagwright/TagStream.h>

#include <cstddef>
#include <functional>
#include <string>

namespace velloran {

// Names one group of a comparison: its tag stream, shown by the stream's text.
struct TagComparatorGroupName {
    tagwright::TagStream stream;

    explicit TagComparatorGroupName(tagwright::TagStream stream) : stream(std::move(stream)) {}
    const std::string& text() const { return stream.rawValue(); }

    bool operator==(const TagComparatorGroupName&) const = default;
};

} // namespace velloran

template <> struct std::hash<velloran::TagComparatorGroupName> {
    std::size_t operator()(const velloran::TagComparatorGroupName& name) const noexcept {
        return std::hash<std::string>()(name.text());
    }
};
