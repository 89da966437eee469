#pragma once

#include <ledgerine/editions/DateEdition.h>

#include <foundation/TimeZone.h>

#include <optional>
#include <string>

namespace tagwright {
class TagItem;
}

namespace ledgerine {

// What one date edition makes of one tag's value, read and written through the tag's own date converter
// (its stored form: EXIF keeps no zone, XMP may carry one). The edit works on the wall clock the value
// shows, so that a shift by an hour moves the shown time by an hour whatever the zone.
//
// - select sets the whole date from the edition's components, which are wall-clock values in `zone`; a
//   tag whose form carries a zone gets that zone's offset. Date and date-time tags need a year, month and
//   day that form a real day (a missing hour, minute or second counts as 0); time tags need an hour.
// - update sets the components present and keeps the others. A result that is no real date (day 0,
//   31 February, hour 24) is refused, never rolled over into another date.
// - shift moves the components present by their signed amounts: years and months by the calendar (31 January
//   plus a month is the last day of February), days, hours, minutes and seconds as elapsed wall-clock time.
//   The value keeps its zone. A time tag wraps round the day; a result outside the years 1 to 4000 is
//   refused.
// - remove clears the tag and restore brings back the value as read.
//
// A date tag only takes components of its own kind: a date tag ignores hours, minutes and seconds, a time
// tag days, months and years. Update and shift leave an absent value, or one that does not read as a date,
// as it is. Refused: a tag that is not a date, a time or a date-time (or a list of them), a select, update
// or shift without any component, and a select that names no real date.
struct DateEditingResult {
    enum class Kind { unchanged, value, remove, restore, refused };

    Kind kind{Kind::unchanged};
    // The new stored value of `value`, or why the edition was refused.
    std::string text;

    static DateEditingResult unchanged() { return {}; }
    static DateEditingResult newValue(std::string value) { return {Kind::value, std::move(value)}; }
    static DateEditingResult refused(std::string reason) { return {Kind::refused, std::move(reason)}; }

    bool operator==(const DateEditingResult&) const = default;
};

DateEditingResult editedDate(const DateEdition& edition, const tagwright::TagItem& item,
                             const std::optional<std::string>& value,
                             const foundation::TimeZone& zone = foundation::TimeZone::current());

} // namespace ledgerine
