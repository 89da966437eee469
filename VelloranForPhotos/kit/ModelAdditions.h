#pragma once

#include <ledgerine/Forward.h>
#include <ledgerine/tables/TagValueTableFilter.h>
#include <ledgerine/tables/TagValueTableRowValue.h>

#include <optional>
#include <span>
#include <string>

// Display and search additions the system makes to the frameworks' model types.
namespace velloran {

// "France: FRA": the country's name, then its code, so that a country is found by either.
std::string localizedDescription(const ledgerine::CountryCode& country);
bool searches(const ledgerine::CountryCode& country, std::span<const std::string> parts);

// One tag: its raw name. Several: "<n> tags", followed by " - <m> values" when they hold several
// different values.
std::string valueSetDescription(const ledgerine::ValueSet& valueSet);

// The entry's value row; none for a section header.
std::optional<ledgerine::TagValueTableRowValue> rowValue(const ledgerine::TagValueTableEntry& entry);

// The segment titles of the tag filter sheet.
std::string localizedTitle(ledgerine::TagValueTableFilter::ValueEditionConstraint constraint);
std::string localizedTitle(ledgerine::TagValueTableFilter::ValueStateConstraint constraint);

} // namespace velloran
