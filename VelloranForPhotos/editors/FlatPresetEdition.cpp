/*
 * Maps the flat edit actions to their raw values, description keys and custom actions through one
 * constant table, kRows. Going from a case to its data indexes the table by the case's number,
 * while going from a raw value or an action to a case searches the rows. Conversion from a
 * PresetEdition keeps only the case, and unflat() goes back where no settings are needed.
 */
#include <VelloranForPhotos/editors/FlatPresetEdition.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <array>
#include <utility>

namespace velloran {

namespace {

using Action = ledgerine::PresetEdition::UseCustomActionSettings::Action;

struct EditionRow {
    FlatPresetEdition::Case value;
    std::string_view rawValue;
    std::string_view descriptionKey;
    // The custom action the case stands for, when it is one.
    std::optional<Action> action;
};

// A new case needs its row at the position of its enumerator, and a larger array size.
constexpr std::array<EditionRow, 12> kRows{{
    {FlatPresetEdition::keepCurrentValue, "keep_current_value", "PresetEditionKeepCurrentValue",
     std::nullopt},
    {FlatPresetEdition::removeCurrentValue, "remove_current_value", "PresetEditionRemoveCurrentValue",
     Action::removeCurrentValue},
    {FlatPresetEdition::restoreOriginalValue, "restore_original_value", "PresetEditionRestoreOriginalValue",
     Action::restoreOriginalValue},
    {FlatPresetEdition::copyOtherTagValue, "copy_other_value", "PresetEditionCopyOtherTagValue",
     std::nullopt},
    {FlatPresetEdition::editCurrentValue, "edit_current_value", "PresetEditionEditCustomValue", std::nullopt},
    {FlatPresetEdition::searchAndReplace, "search_and_replace", "PresetEditionFindAndReplace", std::nullopt},
    {FlatPresetEdition::lowercaseText, "lowercase_text", "PresetEditionLowercaseText", Action::lowercase},
    {FlatPresetEdition::uppercaseText, "uppercase_text", "PresetEditionUppercaseText", Action::uppercase},
    {FlatPresetEdition::capitalizeText, "capitalize_text", "PresetEditionCapitalizeText", Action::capitalize},
    {FlatPresetEdition::trimWhitespacesText, "trim_whitespaces_text", "PresetEditionTrimText",
     Action::trimWhitespaces},
    {FlatPresetEdition::sortInAscendingOrder, "sort_in_ascending_order", "PresetEditionAscendingSort",
     Action::sortAscending},
    {FlatPresetEdition::sortInDescendingOrder, "sort_in_descending_order", "PresetEditionDescendingSort",
     Action::sortDescending},
}};

// rowOf() indexes by case number, so trimWhitespacesText, number 9, must be row 9. A swapped row
// stops the build here. So does a missing last row: its zero-filled value would be case 0 at index
// 11.
static_assert(
    [] {
        for (std::size_t i = 0; i < kRows.size(); ++i)
            if (static_cast<std::size_t>(kRows[i].value) != i) return false;
        return true;
    }(),
    "rows follow the case order");

// Derived from the rows at compile time, so the list of cases and the table cannot differ in order
// or length.
constexpr std::array<FlatPresetEdition, kRows.size()> makeAllCases() {
    std::array<FlatPresetEdition, kRows.size()> cases{};
    for (std::size_t i = 0; i < kRows.size(); ++i)
        cases[i] = kRows[i].value;
    return cases;
}

constexpr auto kAllCases = makeAllCases();

const EditionRow& rowOf(FlatPresetEdition::Case value) {
    return kRows[static_cast<std::size_t>(value)];
}

// Rows without an action hold nullopt, which equals no action, so the search passes over them.
FlatPresetEdition::Case caseOfAction(Action action) {
    for (const auto& row : kRows)
        if (row.action == action) return row.value;
    // Every action has a row; a new action without one is a programming error caught by the tests.
    return FlatPresetEdition::keepCurrentValue;
}

// The kind alone decides, except for a custom action, whose settings name one of several cases.
// They are read only under that kind.
FlatPresetEdition::Case caseOfEdition(const ledgerine::PresetEdition& edition) {
    switch (edition.kind()) {
    case ledgerine::PresetEdition::Kind::keep:
        return FlatPresetEdition::keepCurrentValue;
    case ledgerine::PresetEdition::Kind::customAction:
        return caseOfAction(edition.customActionSettings()->action);
    case ledgerine::PresetEdition::Kind::copyTagValue:
        return FlatPresetEdition::copyOtherTagValue;
    case ledgerine::PresetEdition::Kind::customValue:
        return FlatPresetEdition::editCurrentValue;
    case ledgerine::PresetEdition::Kind::searchAndReplace:
        return FlatPresetEdition::searchAndReplace;
    }
    // Reached only if the kind is none of those listed above.
    return FlatPresetEdition::keepCurrentValue;
}

} // namespace

FlatPresetEdition::FlatPresetEdition(const ledgerine::PresetEdition& edition)
    : m_case(caseOfEdition(edition)) {}

FlatPresetEdition::FlatPresetEdition(const ledgerine::PresetEdition::UseCustomActionSettings& settings)
    : m_case(caseOfAction(settings.action)) {}

// A linear search over the rows; text that matches no raw value, the empty string included, gives
// none. "lowercase_text" gives lowercaseText.
std::optional<FlatPresetEdition> FlatPresetEdition::fromRawValue(std::string_view rawValue) {
    for (const auto& row : kRows)
        if (row.rawValue == rawValue) return FlatPresetEdition(row.value);
    return std::nullopt;
}

// The span points into a constant that lives for the whole run, so callers may keep it.
std::span<const FlatPresetEdition> FlatPresetEdition::allCases() {
    return kAllCases;
}

std::string_view FlatPresetEdition::rawValue() const {
    return rowOf(m_case).rawValue;
}

std::string_view FlatPresetEdition::descriptionKey() const {
    return rowOf(m_case).descriptionKey;
}

std::string FlatPresetEdition::localizedDescription() const {
    return localized(descriptionKey());
}

// These are the same three cases for which unflat() gives none; a new action with settings must be
// added here too.
bool FlatPresetEdition::hasAdditionalSettings() const {
    return m_case == copyOtherTagValue || m_case == editCurrentValue || m_case == searchAndReplace;
}

// Keeping the value is tested first because its row has no action and would otherwise end as none,
// like the actions with settings. For lowercaseText the row's action gives a custom action
// edition, which converts back to lowercaseText.
std::optional<ledgerine::PresetEdition> FlatPresetEdition::unflat() const {
    if (m_case == keepCurrentValue) return ledgerine::PresetEdition::keep();
    if (auto action = rowOf(m_case).action)
        return ledgerine::PresetEdition::customAction(
            ledgerine::PresetEdition::UseCustomActionSettings(*action));
    return std::nullopt;
}

} // namespace velloran
