#pragma once

#include <ledgerine/Forward.h>

#include <foundation/Date.h>
#include <foundation/Forward.h>
#include <foundation/Object.h>

#include <tagwright/Forward.h>
#include <tagwright/TagName.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// How a tag's stored string reads in a table row. The display rules call these for every visible row on
// every reload, so they keep no state besides the notes table: the date styles are read from the settings
// at each call, and a change of the settings shows on the next reload.
//
// A value that does not convert gives none (the no title for booleanTitle); callers fall back as their
// rule says.
namespace velloran {

class VlDateFormatter;

// The fixed note of the six movie property-list tags, by tag name; built once.
const std::unordered_map<tagwright::TagName, std::string>& notesTable();
std::optional<std::string> notes(const tagwright::TagItem& item);

// The display name is tried first, then the raw tag name.
bool search(const tagwright::TagItem& item, std::span<const std::string> parts);

// The user's date and time styles, each kept only where the item's type has that part.
foundation::Ref<VlDateFormatter> dateFormatter(const tagwright::TagItem& item);
std::optional<std::string> dateString(const tagwright::TagItem& item, std::optional<foundation::Date> date);
// Loads what the first date shown would otherwise load (the locale's date forms and the zone), so that
// a caller about to wait can have it done meanwhile.
void prepareDateFormatting();
// A date read from a tag. A tag that stores no zone shows its wall clock as stored, whatever the
// user's zone; a zoned one shows in the user's zone.
std::string dateString(const tagwright::TagItem& item, const ledgerine::ZonedDate& date);

// Decimal style; two to eight fraction digits when the type allows floats, none otherwise; the type's
// bounds, so that a field with this formatter refuses a number the tag cannot hold.
foundation::Ref<foundation::NumberFormatter> numberFormatter(const tagwright::TagItem& item);
std::optional<std::string> numberString(const tagwright::TagItem& item, std::string_view stringValue);

std::string booleanTitle(const tagwright::TagItem& item, std::string_view stringValue);
// "France (FRA)": the country's name and the code as the tag stores it.
std::optional<std::string> countryString(const tagwright::TagItem& item, std::string_view stringValue);
// "1 / 250" for 0.004.
std::optional<std::string> fractionString(const tagwright::TagItem& item, std::string_view stringValue);
std::optional<std::vector<std::string>> keywords(const tagwright::TagItem& item,
                                                 std::string_view stringValue);

} // namespace velloran
