#pragma once

#include <quillet/RawRepresentable.h>

#include <foundation/JSONValue.h>
#include <foundation/UserDefaults.h>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// The coders of typed settings keys (see EvaluedUserDefaultsKey). Each reads only a value of its own
// stored form; anything else decodes as none, so that a damaged or foreign value reads as the default.

struct StringUDC {
    using Value = std::string;
    static std::optional<Value> decode(const foundation::UserDefaults& defaults, std::string_view key);
    static void encode(const std::optional<Value>& value, foundation::UserDefaults& defaults,
                       std::string_view key);
};

struct BoolUDC {
    using Value = bool;
    static std::optional<Value> decode(const foundation::UserDefaults& defaults, std::string_view key);
    static void encode(const std::optional<Value>& value, foundation::UserDefaults& defaults,
                       std::string_view key);
};

// Only finite numbers: JSON has no form for the others, so writing one removes the value instead of
// leaving something that reads back differently after a restart.
struct CGFloatUDC {
    using Value = double;
    static std::optional<Value> decode(const foundation::UserDefaults& defaults, std::string_view key);
    static void encode(const std::optional<Value>& value, foundation::UserDefaults& defaults,
                       std::string_view key);
};

// The raw value of the case, as text.
template <StringRawRepresentable Enum> struct EnumStringUDC {
    using Value = Enum;
    static std::optional<Value> decode(const foundation::UserDefaults& defaults, std::string_view key) {
        auto text = defaults.string(key);
        return text ? fromRawValue<Enum>(*text) : std::nullopt;
    }
    static void encode(const std::optional<Value>& value, foundation::UserDefaults& defaults,
                       std::string_view key) {
        if (!value)
            defaults.removeObject(key);
        else
            defaults.set(key, std::string(rawValue(*value)));
    }
};

// The value's own JSON coding (nlohmann's to_json / from_json for T), stored as JSON text: a text keeps
// every JSON shape apart from the store's own tagged values and from null, which the store takes as
// "remove".
template <class T> struct JSONCodableUDC {
    using Value = T;
    static std::optional<Value> decode(const foundation::UserDefaults& defaults, std::string_view key) {
        auto text = defaults.string(key);
        if (!text) return std::nullopt;
        try {
            return foundation::JSONValue::parse(*text).template get<T>();
        } catch (const std::exception&) {
            // Text that is no JSON, nlohmann's type errors and foundation::Error from T's decoder alike.
            return std::nullopt;
        }
    }
    static void encode(const std::optional<Value>& value, foundation::UserDefaults& defaults,
                       std::string_view key) {
        if (!value)
            defaults.removeObject(key);
        else
            defaults.set(key, foundation::JSONValue::serialize(nlohmann::json(*value)));
    }
};

} // namespace quillet
