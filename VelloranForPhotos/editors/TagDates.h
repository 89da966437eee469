#pragma once

#include <ledgerine/Forward.h>

#include <foundation/Date.h>

namespace velloran {

// A date read from a tag as the instant the date editors show and edit: a zoned date is its instant; a
// zoneless one, whose wall clock was read as UTC, becomes that wall clock in the user's zone, as the tag
// table shows it. Loading it as UTC would show another hour and make an untouched edit move the time.
foundation::Date editableDate(const ledgerine::ZonedDate& date);

} // namespace velloran
