/*
 * Converts preset editions to and from JSON, each as a named case whose settings, if the kind has
 * them, form one object. Writing looks up the kind's name and encodes the settings the edition
 * holds; reading finds the kind by name, then decodes the settings that kind needs and builds the
 * edition through its factory. The name tables are shared by both directions, so what is written
 * under a name is read back under the same one. Unknown names and missing settings throw instead
 * of falling back to a default.
 */
#include <ledgerine/editions/PresetEdition.h>

#include <foundation/Error.h>
#include <foundation/JSONCoding.h>

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>

namespace ledgerine {

namespace {

using Action = PresetEdition::UseCustomActionSettings::Action;
using Formatter = PresetEdition::CopyTagValueSettings::Formatter;
using Insertion = PresetEdition::Insertion;

// The names are the stored form, so renaming one makes existing presets unreadable. Rows are
// matched by enumerator, not by position, so the order of the enumeration does not matter here.
constexpr std::array<std::pair<std::string_view, Action>, 8> actionCases{{
    {"removeCurrentValue", Action::removeCurrentValue},
    {"restoreOriginalValue", Action::restoreOriginalValue},
    {"lowercase", Action::lowercase},
    {"uppercase", Action::uppercase},
    {"capitalize", Action::capitalize},
    {"trimWhitespaces", Action::trimWhitespaces},
    {"sortAscending", Action::sortAscending},
    {"sortDescending", Action::sortDescending},
}};

constexpr std::array<std::pair<std::string_view, Formatter>, 2> formatterCases{{
    {"raw", Formatter::raw},
    {"pretty", Formatter::pretty},
}};

constexpr std::array<std::pair<std::string_view, Insertion>, 3> insertionCases{{
    {"replace", Insertion::replace},
    {"prepend", Insertion::prepend},
    {"append", Insertion::append},
}};

// Indexed by the numeric value of PresetEdition::Kind when writing and cast back from the index
// when reading, so the order must match the enumeration. A kind with the value 2 is written as
// "copyTagValue"; swapping two entries would exchange the meaning of stored presets.
constexpr std::array<std::string_view, 5> presetKindNames{"keep", "customAction", "copyTagValue",
                                                          "customValue", "searchAndReplace"};

// A value without a row is written under the first row's name and would be read back as that case,
// so a new enumerator needs a row in its table.
template <class Enum, std::size_t N>
nlohmann::json encodeSimple(Enum value, const std::array<std::pair<std::string_view, Enum>, N>& cases) {
    for (const auto& [name, item] : cases)
        if (item == value) return foundation::JSONCoding::encodeCase(name);
    return foundation::JSONCoding::encodeCase(cases.front().first);
}

// Reads the case stored under key and maps its name back to the enumerator. Only the name counts;
// a payload of the case is ignored.
template <class Enum, std::size_t N>
Enum decodeSimple(const nlohmann::json& object, std::string_view key,
                  const std::array<std::pair<std::string_view, Enum>, N>& cases) {
    // Comes before find() so that settings of another JSON type are reported as such and not as a
    // missing key.
    foundation::JSONCoding::requireObject(object, key);
    auto it = object.find(key);
    if (it == object.end())
        throw foundation::Error(foundation::Error::Code::corruptData,
                                "missing key \"" + std::string(key) + "\"");
    auto [name, payload] = foundation::JSONCoding::decodeCase(*it);
    for (const auto& [caseName, item] : cases)
        if (name == caseName) return item;
    throw foundation::Error(foundation::Error::Code::corruptData,
                            "unknown case \"" + name + "\" of \"" + std::string(key) + "\"");
}

// The first accessor that returns settings decides the shape, and the keys must stay the ones
// decodeSettings() asks for.
nlohmann::json encodeSettings(const PresetEdition& edition) {
    // The JSON library makes an object of a braced list only when each element is a pair starting
    // with a string. The outer braces therefore matter even for one pair: without them this would
    // be a two-element array.
    if (const auto* s = edition.customActionSettings())
        return {{"action", encodeSimple(s->action, actionCases)}};
    if (const auto* s = edition.copyTagValueSettings())
        return {{"tagName", s->tagName},
                {"formatter", encodeSimple(s->formatter, formatterCases)},
                {"insertion", encodeSimple(s->insertion, insertionCases)}};
    if (const auto* s = edition.customValueSettings())
        return {{"value", s->value}, {"insertion", encodeSimple(s->insertion, insertionCases)}};
    if (const auto* s = edition.searchAndReplaceSettings())
        return {{"search", s->search},           {"value", s->value},
                {"ignoreCase", s->ignoreCase},   {"ignoreDiacritics", s->ignoreDiacritics},
                {"ignoreWidth", s->ignoreWidth}, {"regex", s->regex}};
    return nlohmann::json::object();
}

// Builds the settings for one kind from their object. An exception from any field leaves no
// half-built edition behind, as the factory is called last.
PresetEdition decodeSettings(PresetEdition::Kind kind, const nlohmann::json& settings) {
    using Coding = foundation::JSONCoding;
    switch (kind) {
    // from_json() answers keep before it gets here, since keep has no settings to read.
    case PresetEdition::Kind::keep:
        return PresetEdition::keep();
    case PresetEdition::Kind::customAction:
        return PresetEdition::customAction(
            PresetEdition::UseCustomActionSettings(decodeSimple(settings, "action", actionCases)));
    case PresetEdition::Kind::copyTagValue: {
        PresetEdition::CopyTagValueSettings copy(Coding::decodeField<tagwright::TagName>(settings, "tagName"),
                                                 decodeSimple(settings, "insertion", insertionCases));
        // The constructor takes only the tag name and the insertion, so the formatter has to be
        // set before the settings are moved into the edition.
        copy.formatter = decodeSimple(settings, "formatter", formatterCases);
        return PresetEdition::copyTagValue(std::move(copy));
    }
    case PresetEdition::Kind::customValue:
        return PresetEdition::customValue(
            PresetEdition::UseCustomValueSettings(Coding::decodeField<std::string>(settings, "value"),
                                                  decodeSimple(settings, "insertion", insertionCases)));
    case PresetEdition::Kind::searchAndReplace: {
        PresetEdition::SearchAndReplaceSettings search(Coding::decodeField<std::string>(settings, "search"),
                                                       Coding::decodeField<std::string>(settings, "value"));
        // The four flags are not constructor arguments either; leaving one out here would silently
        // lose the stored choice and keep the constructor's value.
        search.ignoreCase = Coding::decodeField<bool>(settings, "ignoreCase");
        search.ignoreDiacritics = Coding::decodeField<bool>(settings, "ignoreDiacritics");
        search.ignoreWidth = Coding::decodeField<bool>(settings, "ignoreWidth");
        search.regex = Coding::decodeField<bool>(settings, "regex");
        return PresetEdition::searchAndReplace(std::move(search));
    }
    }
    return PresetEdition::keep();
}

} // namespace

std::optional<PresetEdition::UseCustomActionSettings>
PresetEdition::UseCustomActionSettings::fromActionNumber(int number) {
    // The check has to come before the cast, which would accept any number. It relies on the
    // actions being numbered from 0 without gaps up to actionCount - 1.
    if (number < 0 || number >= actionCount) return std::nullopt;
    return UseCustomActionSettings(static_cast<Action>(number));
}

// Keep is written as a bare case without a payload, the other kinds with their settings object.
void to_json(nlohmann::json& json, const PresetEdition& edition) {
    auto name = presetKindNames[static_cast<std::size_t>(edition.kind())];
    if (edition.isKeep())
        json = foundation::JSONCoding::encodeCase(name);
    else
        json = foundation::JSONCoding::encodeCase(name, encodeSettings(edition));
}

// The edition is assigned only once everything has been decoded, so when decoding throws the
// caller's edition keeps its old value.
void from_json(const nlohmann::json& json, PresetEdition& edition) {
    auto [name, payload] = foundation::JSONCoding::decodeCase(json);
    for (std::size_t index = 0; index < presetKindNames.size(); ++index) {
        if (name != presetKindNames[index]) continue;
        auto kind = static_cast<PresetEdition::Kind>(index);
        if (kind == PresetEdition::Kind::keep) {
            edition = PresetEdition::keep();
            return;
        }
        // The settings are the case's single payload value, held under "_0". On a payload that is
        // not an object find() returns end(), so that ends in the same error as a missing key.
        auto settings = payload.find("_0");
        if (settings == payload.end() || !settings->is_object())
            throw foundation::Error(foundation::Error::Code::corruptData,
                                    "missing settings of \"" + name + "\"");
        edition = decodeSettings(kind, *settings);
        return;
    }
    throw foundation::Error(foundation::Error::Code::corruptData, "unknown edition \"" + name + "\"");
}

} // namespace ledgerine
