#pragma once

#include <tagwright/TagName.h>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string>
#include <variant>

namespace ledgerine {

// One edit action for a tag, with its settings: keep the value; a custom action (remove, restore, change
// case, trim, sort); copy another tag's value; use a custom value; search and replace. The cases are in
// that order, and the custom actions are numbered 0 to 7 in the order of their enumeration.
//
// Applying an edition to a file is the tag editors' (applyPresetEntries in TagEditorEditions.h, with
// the meanings in PresetEditionApplication.h); this is the value that presets store and the display rules
// read.
class PresetEdition {
public:
    enum class Kind { keep, customAction, copyTagValue, customValue, searchAndReplace };
    enum class Insertion { replace, prepend, append };
    static constexpr std::array<Insertion, 3> allInsertions{Insertion::replace, Insertion::prepend,
                                                            Insertion::append};

    struct UseCustomActionSettings {
        enum class Action {
            removeCurrentValue,
            restoreOriginalValue,
            lowercase,
            uppercase,
            capitalize,
            trimWhitespaces,
            sortAscending,
            sortDescending,
        };
        static constexpr int actionCount = 8;

        Action action{Action::removeCurrentValue};

        explicit UseCustomActionSettings(Action action) : action(action) {}
        // None for a number outside 0...7.
        static std::optional<UseCustomActionSettings> fromActionNumber(int number);
        int actionNumber() const { return static_cast<int>(action); }

        bool operator==(const UseCustomActionSettings&) const = default;
    };

    struct CopyTagValueSettings {
        enum class Formatter { raw, pretty };
        static constexpr std::array<Formatter, 2> allFormatters{Formatter::raw, Formatter::pretty};
        using Insertion = PresetEdition::Insertion;

        tagwright::TagName tagName;
        // The value as stored unless the shown (pretty) one is asked for: a copy into another tag of the
        // same kind then keeps the value exactly.
        Formatter formatter{Formatter::raw};
        Insertion insertion{Insertion::replace};

        CopyTagValueSettings(tagwright::TagName tagName, Insertion insertion = Insertion::replace)
            : tagName(std::move(tagName)), insertion(insertion) {}

        bool operator==(const CopyTagValueSettings&) const = default;
    };

    struct UseCustomValueSettings {
        using Insertion = PresetEdition::Insertion;

        std::string value;
        Insertion insertion{Insertion::replace};

        UseCustomValueSettings() = default;
        explicit UseCustomValueSettings(std::string value, Insertion insertion = Insertion::replace)
            : value(std::move(value)), insertion(insertion) {}

        bool operator==(const UseCustomValueSettings&) const = default;
    };

    struct SearchAndReplaceSettings {
        std::string search;
        std::string value;
        bool ignoreCase{false};
        bool ignoreDiacritics{false};
        bool ignoreWidth{false};
        // The search text is a regular expression and the value its replacement template.
        bool regex{false};

        SearchAndReplaceSettings() = default;
        SearchAndReplaceSettings(std::string search, std::string value)
            : search(std::move(search)), value(std::move(value)) {}

        bool operator==(const SearchAndReplaceSettings&) const = default;
    };

    PresetEdition() = default;
    static PresetEdition keep() { return {}; }
    static PresetEdition customAction(UseCustomActionSettings settings) {
        return PresetEdition(Value(settings));
    }
    static PresetEdition copyTagValue(CopyTagValueSettings settings) {
        return PresetEdition(Value(std::move(settings)));
    }
    static PresetEdition customValue(UseCustomValueSettings settings) {
        return PresetEdition(Value(std::move(settings)));
    }
    static PresetEdition searchAndReplace(SearchAndReplaceSettings settings) {
        return PresetEdition(Value(std::move(settings)));
    }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isKeep() const { return kind() == Kind::keep; }
    // The settings of the case; nullptr for the other cases.
    const UseCustomActionSettings* customActionSettings() const {
        return std::get_if<UseCustomActionSettings>(&m_value);
    }
    const CopyTagValueSettings* copyTagValueSettings() const {
        return std::get_if<CopyTagValueSettings>(&m_value);
    }
    const UseCustomValueSettings* customValueSettings() const {
        return std::get_if<UseCustomValueSettings>(&m_value);
    }
    const SearchAndReplaceSettings* searchAndReplaceSettings() const {
        return std::get_if<SearchAndReplaceSettings>(&m_value);
    }

    bool operator==(const PresetEdition&) const = default;

private:
    // In the order of Kind.
    using Value = std::variant<std::monostate, UseCustomActionSettings, CopyTagValueSettings,
                               UseCustomValueSettings, SearchAndReplaceSettings>;
    explicit PresetEdition(Value value) : m_value(std::move(value)) {}
    Value m_value;
};

// {"keep":{}}, {"customAction":{"_0":{"action":{"lowercase":{}}}}},
// {"copyTagValue":{"_0":{"tagName":"EXIF:Artist","formatter":{"pretty":{}},"insertion":{"replace":{}}}}},
// {"customValue":{"_0":{"value":"Ann","insertion":{"append":{}}}}},
// {"searchAndReplace":{"_0":{"search":"a","value":"b","ignoreCase":true,"ignoreDiacritics":false,
//                            "ignoreWidth":false,"regex":false}}}
// Decoding throws foundation::Error on any other shape.
void to_json(nlohmann::json& json, const PresetEdition& edition);
void from_json(const nlohmann::json& json, PresetEdition& edition);

} // namespace ledgerine
