#pragma once

#include <foundation/Error.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velloran::detail {

// Enumeration cases are coded as an object with one key, the case name, holding the case's payload
// object. Reading counts only the keys that are case names, so that unknown keys beside the case are
// ignored; anything but exactly one of them is refused.
template <class Enum, class Table>
std::pair<Enum, const nlohmann::json&> decodeCaseKey(const nlohmann::json& value, const Table& cases) {
    if (!value.is_object())
        throw foundation::Error(foundation::Error::Code::typeMismatch, "an enumeration case is an object");
    std::optional<Enum> found;
    const nlohmann::json* payload = nullptr;
    for (const auto& [name, item] : cases) {
        auto it = value.find(std::string(name));
        if (it == value.end()) continue;
        if (found)
            throw foundation::Error(foundation::Error::Code::typeMismatch,
                                    "Invalid number of keys found, expected one.");
        found = item;
        payload = &*it;
    }
    if (!found)
        throw foundation::Error(foundation::Error::Code::typeMismatch,
                                "Invalid number of keys found, expected one.");
    if (!payload->is_object())
        throw foundation::Error(foundation::Error::Code::typeMismatch,
                                "the payload of an enumeration case is an object");
    return {*found, *payload};
}

template <class Enum, class Table>
nlohmann::json encodeCaseKey(Enum value, const Table& cases,
                             nlohmann::json payload = nlohmann::json::object()) {
    for (const auto& [name, item] : cases)
        if (item == value) return nlohmann::json{{std::string(name), std::move(payload)}};
    throw foundation::Error(foundation::Error::Code::invalidArgument, "not a case of the enumeration");
}

} // namespace velloran::detail
