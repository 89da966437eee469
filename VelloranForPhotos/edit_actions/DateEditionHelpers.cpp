#include <VelloranForPhotos/edit_actions/DateEditionHelpers.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

namespace velloran {

using Kind = ledgerine::DateEdition::Kind;

bool isUpdate(const ledgerine::DateEdition& edition) {
    return edition.kind() == Kind::update;
}

bool isShift(const ledgerine::DateEdition& edition) {
    return edition.kind() == Kind::shift;
}

ledgerine::DateEdition withValues(const ledgerine::DateEdition& edition, ledgerine::DateValues values) {
    switch (edition.kind()) {
    case Kind::select:
        return ledgerine::DateEdition::select(std::move(values));
    case Kind::update:
        return ledgerine::DateEdition::update(std::move(values));
    case Kind::shift:
        return ledgerine::DateEdition::shift(std::move(values));
    case Kind::remove:
    case Kind::restore:
        return edition;
    }
    return edition;
}

void setValues(ledgerine::DateEdition& edition, ledgerine::DateValues values) {
    edition = withValues(edition, std::move(values));
}

bool isSame(const ledgerine::DateEdition& edition, const ledgerine::DateEdition& other) {
    return edition.kind() == other.kind();
}

std::string localizedTitle(const ledgerine::DateEdition& edition) {
    switch (edition.kind()) {
    case Kind::select:
        return localized("DateEditionSelectValueTitle");
    case Kind::update:
        return localized("DateEditionUpdateValueTitle");
    case Kind::shift:
        return localized("DateEditionShiftValueTitle");
    case Kind::remove:
        return localized("DateEditionRemoveValueTitle");
    case Kind::restore:
        return localized("DateEditionRestoreValueTitle");
    }
    return {};
}

} // namespace velloran
