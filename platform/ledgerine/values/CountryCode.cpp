/*
 * Checks and converts ISO 3166 country codes against a table built from ICU's country list. The
 * table is built once, on first use, and stays constant; parsing, listing and the name and code
 * conversions all look in it. Reading from JSON goes through the same parser as plain text, so
 * both accept the same spellings.
 */
#include <ledgerine/values/CountryCode.h>

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <unordered_map>

namespace ledgerine {

namespace {

struct Country {
    std::string alpha2;
    std::string alpha3;
    std::string name;
};

struct CountryTable {
    std::vector<Country> countries;
    std::unordered_map<std::string, std::size_t> byCode;
    std::vector<CountryCode> allCases;

    CountryTable() {
        for (const char* const* code = icu::Locale::getISOCountries(); *code; ++code) {
            icu::Locale locale("", *code);
            std::string alpha3 = locale.getISO3Country();
            // ICU gives an empty text when it has no three-letter code. Such a country is left
            // out, as the list and the index need both forms.
            if (alpha3.size() != 3) continue;
            icu::UnicodeString display;
            locale.getDisplayCountry(icu::Locale::getEnglish(), display);
            std::string name;
            display.toUTF8String(name);
            countries.push_back({*code, alpha3, name});
        }
        // The sort must come before the index, because byCode stores positions in the vector.
        std::sort(countries.begin(), countries.end(),
                  [](const Country& a, const Country& b) { return a.alpha3 < b.alpha3; });
        for (std::size_t i = 0; i < countries.size(); ++i) {
            byCode.emplace(countries[i].alpha2, i);
            byCode.emplace(countries[i].alpha3, i);
            allCases.push_back({countries[i].alpha3});
        }
    }

    const Country* find(std::string_view code) const {
        auto it = byCode.find(std::string(code));
        return it == byCode.end() ? nullptr : &countries[it->second];
    }
};

const CountryTable& table() {
    static const CountryTable shared;
    return shared;
}

} // namespace

std::optional<CountryCode> CountryCode::fromString(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.size() != 2 && text.size() != 3) return std::nullopt;
    std::string upper;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return std::nullopt;
        upper.push_back(c);
    }
    if (!table().find(upper)) return std::nullopt;
    // " fr " gives FR and "fra" gives FRA; the two compare unequal though they name one country.
    return CountryCode{upper};
}

const std::vector<CountryCode>& CountryCode::allCases() {
    return table().allCases;
}

std::string CountryCode::localizedName() const {
    // The field is public and may hold a code that was never parsed. The lookup wants capitals,
    // and a code it does not find stands in for the name. Names are English whatever the user's
    // language.
    const Country* country = table().find(code);
    return country ? country->name : code;
}

std::string CountryCode::alpha2() const {
    const Country* country = table().find(code);
    return country ? country->alpha2 : std::string();
}

std::string CountryCode::alpha3() const {
    const Country* country = table().find(code);
    return country ? country->alpha3 : std::string();
}

void to_json(nlohmann::json& json, const CountryCode& country) {
    json = country.code;
}

// Throws on a value that is no string or no known code, and assigns only after both checks, so a
// failed read leaves country as it was.
void from_json(const nlohmann::json& json, CountryCode& country) {
    if (!json.is_string()) throw nlohmann::json::type_error::create(302, "a country code is a string", &json);
    auto parsed = CountryCode::fromString(json.get_ref<const std::string&>());
    if (!parsed) throw nlohmann::json::other_error::create(501, "not an ISO 3166 country code", &json);
    country = *parsed;
}

} // namespace ledgerine
