#pragma once

#include <foundation/Forward.h>
#include <foundation/Object.h>
#include <foundation/StringFormat.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velloran {

// A localization key. Equality and hashing go by the key text alone.
struct LocalizerString {
    std::string rawValue;

    explicit LocalizerString(std::string rawValue) : rawValue(std::move(rawValue)) {}
    bool operator==(const LocalizerString&) const = default;
};

// One lookup in a strings table, formatted with up to four arguments. localized() fills it with the main
// bundle, the default table, empty default value and comment; other callers may name another table.
struct TextLocalizer {
    static constexpr std::size_t maxArguments = 4;

    foundation::Ref<foundation::Bundle> bundle;
    std::optional<std::string> tableName;
    std::optional<LocalizerString> key;
    std::string value;
    std::string comment;
    std::optional<std::vector<foundation::FormatArgument>> arguments;

    // The table's text for the key (the key itself when the table lacks it), formatted for the current
    // locale when there are arguments. Text without arguments gets no formatting pass, so "100%" stays
    // as written. A placeholder without an argument, or with one of another kind, is formatted safely.
    // More than four arguments, or no key, stop the program.
    std::string localizedString() const;
};

// The main bundle, fetched once for the run.
const foundation::Ref<foundation::Bundle>& mainBundle();

// Every text the user sees comes through here.
std::string localized(std::string_view key, std::span<const foundation::FormatArgument> arguments = {});
inline std::string localized(std::string_view key,
                             std::initializer_list<foundation::FormatArgument> arguments) {
    return localized(key, std::span<const foundation::FormatArgument>(arguments.begin(), arguments.size()));
}

} // namespace velloran

template <> struct std::hash<velloran::LocalizerString> {
    std::size_t operator()(const velloran::LocalizerString& string) const noexcept {
        return std::hash<std::string>()(string.rawValue);
    }
};
