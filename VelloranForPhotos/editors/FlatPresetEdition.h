#pragma once

#include <ledgerine/editions/PresetEdition.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velloran {

// The twelve edit actions a user can choose for a tag, without their settings, so that choice lists,
// the editors' supported actions and the edit caches can hold and compare an action on its own. The three
// actions that need settings become a PresetEdition only once a settings page has completed them.
//
// Raw values are what choice lists and caches keep: never change one.
class FlatPresetEdition {
public:
    enum Case : std::uint8_t {
        keepCurrentValue,
        removeCurrentValue,
        restoreOriginalValue,
        copyOtherTagValue,
        editCurrentValue,
        searchAndReplace,
        lowercaseText,
        uppercaseText,
        capitalizeText,
        trimWhitespacesText,
        sortInAscendingOrder,
        sortInDescendingOrder,
    };

    constexpr FlatPresetEdition() = default;
    constexpr FlatPresetEdition(Case value) : m_case(value) {}
    // The case of the edition's kind (a custom action by its action); the settings are dropped.
    explicit FlatPresetEdition(const ledgerine::PresetEdition& edition);
    explicit FlatPresetEdition(const ledgerine::PresetEdition::UseCustomActionSettings& settings);
    explicit FlatPresetEdition(const ledgerine::PresetEdition::CopyTagValueSettings&)
        : m_case(copyOtherTagValue) {}
    explicit FlatPresetEdition(const ledgerine::PresetEdition::UseCustomValueSettings&)
        : m_case(editCurrentValue) {}
    explicit FlatPresetEdition(const ledgerine::PresetEdition::SearchAndReplaceSettings&)
        : m_case(searchAndReplace) {}

    // Exact match, letter case included.
    static std::optional<FlatPresetEdition> fromRawValue(std::string_view rawValue);
    // Declaration order; every list of actions is built from it.
    static std::span<const FlatPresetEdition> allCases();

    constexpr Case value() const { return m_case; }
    std::string_view rawValue() const;
    std::string_view descriptionKey() const;
    std::string localizedDescription() const;
    // Copy another tag's value, edit the value and search and replace need a settings page first.
    bool hasAdditionalSettings() const;
    // None for the three actions with settings: the flat form does not hold them.
    std::optional<ledgerine::PresetEdition> unflat() const;

    friend constexpr bool operator==(FlatPresetEdition, FlatPresetEdition) = default;

private:
    Case m_case{keepCurrentValue};
};

} // namespace velloran

template <> struct std::hash<velloran::FlatPresetEdition> {
    std::size_t operator()(velloran::FlatPresetEdition edition) const noexcept {
        return std::hash<std::string_view>()(edition.rawValue());
    }
};
