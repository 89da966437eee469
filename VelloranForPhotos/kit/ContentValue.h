#pragma once

#include <any>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velloran {

// One row of a two-column content table: a label column and a value column. Other subsystems build
// these from their own rules, so the fields, the item cases and the flag values are a contract.
struct ContentValue {
    struct TextItem {
        std::string text;
    };
    struct ActionItem {
        std::optional<std::string> heading;
        std::string text;
    };
    struct WordsItem {
        std::optional<std::string> heading;
        std::vector<std::string> words;
    };
    // The variant index is the case index the views switch on: text, action, words.
    using Item = std::variant<TextItem, ActionItem, WordsItem>;

    struct Mode {
        std::int64_t rawValue{0};

        static const Mode edited;
        static const Mode secondary;
        static const Mode italic;

        constexpr Mode() = default;
        constexpr explicit Mode(std::int64_t raw) : rawValue(raw) {}
        Mode(std::initializer_list<Mode> flags) {
            for (auto flag : flags)
                rawValue |= flag.rawValue;
        }

        bool isEmpty() const { return rawValue == 0; }
        bool contains(Mode m) const { return (rawValue & m.rawValue) == m.rawValue; }
        bool isSubset(Mode of) const { return (rawValue & ~of.rawValue) == 0; }
        bool isSuperset(Mode of) const { return of.isSubset(*this); }
        bool isDisjoint(Mode with) const { return (rawValue & with.rawValue) == 0; }
        Mode unionWith(Mode m) const { return Mode(rawValue | m.rawValue); }
        Mode intersection(Mode m) const { return Mode(rawValue & m.rawValue); }
        Mode symmetricDifference(Mode m) const { return Mode(rawValue ^ m.rawValue); }
        Mode subtracting(Mode m) const { return Mode(rawValue & ~m.rawValue); }
        void insert(Mode m) { rawValue |= m.rawValue; }
        void remove(Mode m) { rawValue &= ~m.rawValue; }
        void update(Mode m) { rawValue |= m.rawValue; }
        friend bool operator==(Mode, Mode) = default;
    };

    explicit ContentValue(std::string title) : title(std::move(title)) {}

    std::string title;
    std::optional<std::string> alternateTitle;
    std::optional<std::string> subtitle;
    Item item{TextItem{}};
    std::optional<std::string> notes;
    Mode mode;
    std::any source;

    // The title, a space, then the item's text; headings, subtitle and notes are not searched.
    std::string searchDescription() const;

    static Item text(std::string text) { return TextItem{std::move(text)}; }
    static Item action(std::optional<std::string> heading, std::string text) {
        return ActionItem{std::move(heading), std::move(text)};
    }
    static Item words(std::optional<std::string> heading, std::vector<std::string> words) {
        return WordsItem{std::move(heading), std::move(words)};
    }
};

inline constexpr ContentValue::Mode ContentValue::Mode::edited{1};
inline constexpr ContentValue::Mode ContentValue::Mode::secondary{2};
inline constexpr ContentValue::Mode ContentValue::Mode::italic{4};

} // namespace velloran
