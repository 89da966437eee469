/*
 * Answers questions about a date edit by its kind alone, and gives an edit new dates without
 * changing that kind. withValues does the work by building a new edit, and setValues assigns its
 * result over the old one, so both treat a kind without dates alike. Titles are looked up through
 * the text localizer.
 */
#include <VelloranForPhotos/edit_actions/DateEditionHelpers.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

namespace velloran {

using DateEditionKind = ledgerine::DateEdition::Kind;

bool isUpdate(const ledgerine::DateEdition& edition) {
    return edition.kind() == DateEditionKind::update;
}

bool isShift(const ledgerine::DateEdition& edition) {
    return edition.kind() == DateEditionKind::shift;
}

ledgerine::DateEdition withValues(const ledgerine::DateEdition& edition, ledgerine::DateValues values) {
    switch (edition.kind()) {
    case DateEditionKind::select:
        return ledgerine::DateEdition::select(std::move(values));
    case DateEditionKind::update:
        return ledgerine::DateEdition::update(std::move(values));
    case DateEditionKind::shift:
        return ledgerine::DateEdition::shift(std::move(values));
    // The values are dropped here and a copy of the edit comes back: a remove stays a remove.
    case DateEditionKind::remove:
    case DateEditionKind::restore:
        return edition;
    }
    // With no default case above, a compiler that warns about unhandled enum values can point here
    // when a kind is added; this return covers a value outside the cases.
    return edition;
}

void setValues(ledgerine::DateEdition& edition, ledgerine::DateValues values) {
    edition = withValues(edition, std::move(values));
}

bool isSame(const ledgerine::DateEdition& edition, const ledgerine::DateEdition& other) {
    // Two shifts, one by an hour and one by a day, count as the same.
    return edition.kind() == other.kind();
}

std::string localizedTitle(const ledgerine::DateEdition& edition) {
    switch (edition.kind()) {
    case DateEditionKind::select:
        return localized("DateEditionSelectValueTitle");
    case DateEditionKind::update:
        return localized("DateEditionUpdateValueTitle");
    case DateEditionKind::shift:
        return localized("DateEditionShiftValueTitle");
    case DateEditionKind::remove:
        return localized("DateEditionRemoveValueTitle");
    case DateEditionKind::restore:
        return localized("DateEditionRestoreValueTitle");
    }
    return {};
}

} // namespace velloran
