#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ledgerine {

// What one tag (or a selection of tags) holds across several files: one value shared by all, several
// different values, or no value at all.
class MultiValuedString {
public:
    enum class Kind { one, several, none };

    MultiValuedString() = default;
    static MultiValuedString one(std::string value) {
        return MultiValuedString(Kind::one, {std::move(value)});
    }
    // Kept in the order given, each distinct string once.
    static MultiValuedString several(std::vector<std::string> values);
    static MultiValuedString none() { return {}; }

    // Per file, in file order, its value or none. All files without a value give none; all files with the
    // same value give one; anything else (different values, or some files without a value) gives several,
    // listing the distinct values that are present.
    static MultiValuedString summary(const std::vector<std::optional<std::string>>& perFile);

    Kind kind() const { return m_kind; }
    bool isOne() const { return m_kind == Kind::one; }
    bool isSeveral() const { return m_kind == Kind::several; }
    bool isNone() const { return m_kind == Kind::none; }
    // The value of the one case; none otherwise.
    std::optional<std::string> oneValue() const;
    // The one value, or the distinct values of the several case; empty for none.
    const std::vector<std::string>& values() const { return m_values; }

    bool operator==(const MultiValuedString&) const = default;

private:
    MultiValuedString(Kind kind, std::vector<std::string> values)
        : m_kind(kind), m_values(std::move(values)) {}

    Kind m_kind{Kind::none};
    std::vector<std::string> m_values;
};

void to_json(nlohmann::json& json, const MultiValuedString& value);
void from_json(const nlohmann::json& json, MultiValuedString& value);

} // namespace ledgerine

template <> struct std::hash<ledgerine::MultiValuedString> {
    std::size_t operator()(const ledgerine::MultiValuedString& value) const noexcept;
};
