#pragma once

#include <ledgerine/editions/DateEdition.h>

#include <string>

// What the interface asks of a date edit: its kind, the dates it carries and its title. Remove and
// restore carry no dates, so giving them dates leaves them as they are.
namespace velloran {

bool isUpdate(const ledgerine::DateEdition& edition);
bool isShift(const ledgerine::DateEdition& edition);
// Select, update and shift take the values and keep their kind.
void setValues(ledgerine::DateEdition& edition, ledgerine::DateValues values);
ledgerine::DateEdition withValues(const ledgerine::DateEdition& edition, ledgerine::DateValues values);
// Of the same kind, whatever dates they carry.
bool isSame(const ledgerine::DateEdition& edition, const ledgerine::DateEdition& other);
std::string localizedTitle(const ledgerine::DateEdition& edition);

} // namespace velloran
