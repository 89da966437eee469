/*
 * Builds the texts shown for countries, sets of values and the choices of the tag filter, and
 * searches countries by the very text that is shown. It keeps no state of its own: each call works
 * from its arguments and the localized strings.
 */
#include <VelloranForPhotos/kit/ModelAdditions.h>

#include <VelloranForPhotos/kit/StringSearch.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/tables/TagValueTableEntry.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/values/CountryCode.h>

namespace velloran {

std::string localizedDescription(const ledgerine::CountryCode& country) {
    return country.localizedName() + ": " + country.code;
}

// Because the search runs over the shown text, a change to the format of localizedDescription()
// also changes what is found.
bool searches(const ledgerine::CountryCode& country, std::span<const std::string> parts) {
    return search(localizedDescription(country), parts);
}

std::string valueSetDescription(const ledgerine::ValueSet& valueSet) {
    // A lone tag whose item is null falls through to the counted text, as does an empty set, which
    // is counted as 0.
    if (valueSet.tagItems.size() == 1 && valueSet.tagItems.front())
        return valueSet.tagItems.front()->name().rawValue();
    auto description = localized("TagEditionTagsTitle", {static_cast<long long>(valueSet.tagItems.size())});
    // The second count is added only for differing values: three tags with two values give "3 tags
    // - 2 values", three tags sharing one value just "3 tags".
    if (valueSet.value.isSeveral())
        description += " - " + localized("TagEditionValuesTitle",
                                         {static_cast<long long>(valueSet.value.values().size())});
    return description;
}

std::optional<ledgerine::TagValueTableRowValue> rowValue(const ledgerine::TagValueTableEntry& entry) {
    // Returns a copy, so the result does not depend on the entry staying alive.
    if (auto* value = entry.rowValue()) return *value;
    return std::nullopt;
}

std::string localizedTitle(ledgerine::TagValueTableFilter::ValueEditionConstraint constraint) {
    using Constraint = ledgerine::TagValueTableFilter::ValueEditionConstraint;
    switch (constraint) {
    case Constraint::ignore:
        return localized("EditionTagFilterIgnoreValueEditionTitle");
    case Constraint::edited:
        return localized("EditionTagFilterEditedValueEditionTitle");
    case Constraint::unedited:
        return localized("EditionTagFilterUneditedValueEditionTitle");
    }
    return {};
}

std::string localizedTitle(ledgerine::TagValueTableFilter::ValueStateConstraint constraint) {
    using Constraint = ledgerine::TagValueTableFilter::ValueStateConstraint;
    switch (constraint) {
    case Constraint::ignore:
        return localized("EditionTagFilterIgnoreValueStateTitle");
    case Constraint::with:
        return localized("EditionTagFilterWithValueStateTitle");
    case Constraint::without:
        return localized("EditionTagFilterWithoutValueStateTitle");
    }
    return {};
}

} // namespace velloran
