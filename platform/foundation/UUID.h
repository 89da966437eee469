#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// A random (version 4) identifier, written as 36 upper-case hex digits and dashes.
struct UUID {
    std::array<std::uint8_t, 16> bytes{};

    // A new random identifier from the system's random source.
    static UUID random();
    // Parses "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" in either case; none for anything else.
    static std::optional<UUID> parse(std::string_view text);

    std::string uuidString() const;

    auto operator<=>(const UUID&) const = default;
    bool operator==(const UUID&) const = default;
};

} // namespace foundation

template <> struct std::hash<foundation::UUID> {
    std::size_t operator()(const foundation::UUID& uuid) const noexcept;
};
