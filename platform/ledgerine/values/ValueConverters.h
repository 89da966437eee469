#pragma once

#include <ledgerine/values/TypedValueConverter.h>

#include <tagwright/TagType.h>

#include <memory>
#include <string>

namespace ledgerine {

// Text as it is.
class TextValueConverter final : public TypedValueConverter {
public:
    std::optional<TypedValue> typedValueFromStringValue(std::optional<std::string_view> value) const override;
    std::optional<std::string>
    stringValueFromTypedValue(const std::optional<TypedValue>& value) const override;
};

// Whole numbers within the type's bounds, or decimal numbers (rationals "1/3" read too).
class NumberValueConverter final : public TypedValueConverter {
public:
    explicit NumberValueConverter(tagwright::TagType type) : m_type(type) {}

    std::optional<TypedValue> typedValueFromStringValue(std::optional<std::string_view> value) const override;
    std::optional<std::string>
    stringValueFromTypedValue(const std::optional<TypedValue>& value) const override;

private:
    tagwright::TagType m_type;
};

// Exposure times: seconds as a double; stored and shown as "1/250" below a second.
class SpeedValueConverter final : public TypedValueConverter {
public:
    std::optional<TypedValue> typedValueFromStringValue(std::optional<std::string_view> value) const override;
    std::optional<std::string>
    stringValueFromTypedValue(const std::optional<TypedValue>& value) const override;
};

class BooleanValueConverter final : public TypedValueConverter {
public:
    BooleanValueConverter(std::string falseValue, std::string trueValue)
        : m_false(std::move(falseValue)), m_true(std::move(trueValue)) {}

    std::optional<TypedValue> typedValueFromStringValue(std::optional<std::string_view> value) const override;
    std::optional<std::string>
    stringValueFromTypedValue(const std::optional<TypedValue>& value) const override;

private:
    std::string m_false;
    std::string m_true;
};

class CountryCodeValueConverter final : public TypedValueConverter {
public:
    std::optional<TypedValue> typedValueFromStringValue(std::optional<std::string_view> value) const override;
    std::optional<std::string>
    stringValueFromTypedValue(const std::optional<TypedValue>& value) const override;
};

// A list held in one string: elements joined by ", ". A comma inside an element is written "\,", so that
// it survives the trip, and a backslash that would otherwise read as the start of one ("a\" before the
// separator, "\," inside) is doubled. Reading splits at the other commas, undoes the two escapes, trims
// each element and drops empty ones; any other backslash is kept as it is ("C:\photos").
//
// This one-string form is only for what must be a single string (an editor's text, a pasteboard, a
// preset value); lists go to the engine as lists of their elements.
class ListValueConverter final : public TypedValueConverter {
public:
    static constexpr std::string_view separator = ", ";

    static std::string joinedString(const std::vector<std::string>& elements);
    static std::vector<std::string> elements(std::string_view text);
    // The two halves of that form, for a text that joins elements by "," of its own and keeps them as
    // written: one element with its commas and backslashes escaped, and the parts of a text split at its
    // unescaped commas with the escapes undone, neither trimmed nor dropped when empty.
    static std::string escapedElement(std::string_view element);
    static std::vector<std::string> unescapedParts(std::string_view text);

    std::optional<TypedValue> typedValueFromStringValue(std::optional<std::string_view> value) const override;
    std::optional<std::string>
    stringValueFromTypedValue(const std::optional<TypedValue>& value) const override;
};

// Shortest text that reads back as the same double ("0.1", "1e-07").
std::string formatNumber(double value);
// The best fraction within `errorThreshold` of a positive value, by continued fractions.
std::pair<long long, long long> fraction(double value, double errorThreshold = 1e-6);

} // namespace ledgerine
