#pragma once

#include <foundation/Error.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace foundation {

// The system's JSON convention, in one place:
// - a value type is an object with one key per field; an absent optional field is left out;
// - an enumeration with raw values is its raw value;
// - an enumeration with associated values is an object with exactly one key, the case name, whose value
//   is an object holding the associated values under "_0", "_1", ... (or under their labels when they have
//   them); a case without values is {"case": {}}. So `contains("text")` is {"contains":{"_0":"text"}} and
//   `none` is {"none":{}}.
// Decoding failures throw foundation::Error (corruptData) naming the key, so a reader can report or skip.
class JSONCoding {
public:
    using Value = nlohmann::json;

    // Integers must be integers in range: nlohmann would otherwise truncate 2.5 or 1e30 quietly.
    template <class T> static T decodeValue(const Value& value, std::string_view what) {
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            bool fits =
                value.is_number_unsigned()
                    ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                    : value.is_number_integer() && std::in_range<T>(value.get<std::int64_t>());
            if (!fits) throw Error(Error::Code::corruptData, "wrong type for \"" + std::string(what) + "\"");
        }
        try {
            return value.get<T>();
        } catch (const nlohmann::json::exception&) {
            throw Error(Error::Code::corruptData, "wrong type for \"" + std::string(what) + "\"");
        }
    }

    static const Value& requireObject(const Value& value, std::string_view what) {
        if (!value.is_object())
            throw Error(Error::Code::corruptData, "\"" + std::string(what) + "\" is not an object");
        return value;
    }

    // The field's value; a missing key or a value of the wrong type throws.
    template <class T> static T decodeField(const Value& object, std::string_view key) {
        requireObject(object, key);
        auto it = object.find(key);
        if (it == object.end())
            throw Error(Error::Code::corruptData, "missing key \"" + std::string(key) + "\"");
        return decodeValue<T>(*it, key);
    }

    // None for a missing key or null; a present value of the wrong type still throws.
    template <class T>
    static std::optional<T> decodeOptionalField(const Value& object, std::string_view key) {
        requireObject(object, key);
        auto it = object.find(key);
        if (it == object.end() || it->is_null()) return std::nullopt;
        return decodeValue<T>(*it, key);
    }

    template <class T>
    static void encodeOptionalField(Value& object, std::string_view key, const std::optional<T>& value) {
        if (value) object[std::string(key)] = *value;
    }

    // {"name": {"_0": v0, "_1": v1, ...}}
    template <class... Args> static Value encodeCase(std::string_view name, Args&&... values) {
        Value payload = Value::object();
        int index = 0;
        ((payload["_" + std::to_string(index++)] = std::forward<Args>(values)), ...);
        Value result = Value::object();
        result[std::string(name)] = std::move(payload);
        return result;
    }

    // The case name and its payload object of an encoded case; anything but a one-key object whose value is
    // an object throws.
    static std::pair<std::string, const Value&> decodeCase(const Value& value) {
        if (!value.is_object() || value.size() != 1 || !value.begin()->is_object())
            throw Error(Error::Code::corruptData, "not an enumeration case");
        return {value.begin().key(), *value.begin()};
    }

    // The settings' reading of a case: only the keys that are case names count, so that unknown keys beside
    // the case are ignored; anything but exactly one of them is refused (typeMismatch, "Invalid number of
    // keys found, expected one."). `cases` is a range of {case name, case} pairs.
    template <class Enum, class Table>
    static std::pair<Enum, const Value&> decodeCaseKey(const Value& value, const Table& cases) {
        if (!value.is_object()) throw Error(Error::Code::typeMismatch, "an enumeration case is an object");
        std::optional<Enum> found;
        const Value* payload = nullptr;
        for (const auto& [name, item] : cases) {
            auto it = value.find(std::string(name));
            if (it == value.end()) continue;
            if (found) throw Error(Error::Code::typeMismatch, "Invalid number of keys found, expected one.");
            found = item;
            payload = &*it;
        }
        if (!found) throw Error(Error::Code::typeMismatch, "Invalid number of keys found, expected one.");
        if (!payload->is_object())
            throw Error(Error::Code::typeMismatch, "the payload of an enumeration case is an object");
        return {*found, *payload};
    }

    template <class Enum, class Table>
    static Value encodeCaseKey(Enum value, const Table& cases, Value payload = Value::object()) {
        for (const auto& [name, item] : cases)
            if (item == value) return Value{{std::string(name), std::move(payload)}};
        throw Error(Error::Code::invalidArgument, "not a case of the enumeration");
    }

    // The associated value at the position of a decoded case's payload.
    template <class T> static T caseValue(const Value& payload, int index) {
        return decodeField<T>(payload, "_" + std::to_string(index));
    }

    // For enumerations with string raw values: `table` is a range of {raw value, case} pairs.
    template <class Enum, class Table>
    static Enum decodeRawValue(const Value& value, const Table& table, std::string_view what) {
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            for (const auto& [raw, item] : table)
                if (text == raw) return item;
        }
        throw Error(Error::Code::corruptData, "unknown value for \"" + std::string(what) + "\"");
    }
};

} // namespace foundation
