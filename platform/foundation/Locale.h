#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// A locale by its identifier ("en_US", "fr_FR", "en_US_POSIX"). current() is the pinned override when one is
// set (tests pin "en_US"), else $VL_LOCALE, else the POSIX locale variables (LC_ALL, LC_MESSAGES, LANG) with
// their encoding dropped; "C" and "POSIX" mean "en_US_POSIX"; with nothing set it is "en_US".
struct Locale {
    std::string identifier{"en_US"};

    Locale() = default;
    explicit Locale(std::string id) : identifier(std::move(id)) {}

    static Locale current();
    static Locale posix() { return Locale("en_US_POSIX"); }
    // Pins current() for the rest of the run (none unpins it).
    static void setCurrent(std::optional<Locale> locale);

    // "en" of "en_US".
    std::string languageCode() const;
    bool operator==(const Locale&) const = default;
};

} // namespace foundation

template <> struct std::hash<foundation::Locale> {
    std::size_t operator()(const foundation::Locale& locale) const noexcept {
        return std::hash<std::string>()(locale.identifier);
    }
};
