#pragma once

#include <ledgerine/values/TypedValue.h>

#include <optional>
#include <string>
#include <string_view>

namespace ledgerine {

// Turns a tag's stored string into what editors show and sort by, and back. A value that
// does not convert gives none, never an error: callers fall back to the raw string.
class TypedValueConverter {
public:
    virtual ~TypedValueConverter() = default;

    // The normalised text of a stored value ("0.004" gives "1/250" for a speed).
    virtual std::optional<std::string> normalizedStringValue(std::string_view value) const;
    virtual std::optional<TypedValue>
    typedValueFromStringValue(std::optional<std::string_view> value) const = 0;
    // The string to store for a typed value; none when the value is not of this kind.
    virtual std::optional<std::string>
    stringValueFromTypedValue(const std::optional<TypedValue>& value) const = 0;
};

} // namespace ledgerine
