/*
 * Converts between a text constraint and a text field with a two-item pop-up. Filling, showing and
 * reading all rely on the same item positions, so the pop-up must be filled before a constraint is
 * shown in it or read from it.
 */
#include <VelloranForPhotos/kit/StringConstraintControls.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <quillet/StringHelpers.h>

#include <appkit/PopUpButton.h>
#include <appkit/TextField.h>

namespace velloran {

namespace {

using ledgerine::StringConstraint;

// The pop-up items of a text constraint.
constexpr long wordSearchItem = 0;
// These numbers are positions in the pop-up, so they must follow the order in which the items are
// added.
constexpr long regularExpressionItem = 1;

} // namespace

void fillStringConstraintPopUp(appkit::PopUpButton& popUp) {
    popUp.removeAllItems();
    popUp.addItem(localized("EditionFileFilterSearchValueTitle"));
    popUp.addItem(localized("EditionFileFilterUseRegexTitle"));
}

void showStringConstraint(const StringConstraint& constraint, appkit::TextField& field,
                          appkit::PopUpButton& popUp) {
    switch (constraint.kind) {
    case StringConstraint::Kind::none:
        field.setStringValue({});
        popUp.selectItemAt(wordSearchItem);
        return;
    case StringConstraint::Kind::contains:
        field.setStringValue(constraint.text);
        popUp.selectItemAt(wordSearchItem);
        return;
    case StringConstraint::Kind::matches:
        field.setStringValue(constraint.text);
        popUp.selectItemAt(regularExpressionItem);
        return;
    }
}

// The text decides first and the pop-up only picks the kind. A field holding "abc" gives contains
// for item 0 and matches for item 1; any other index, as with no selection, gives none.
StringConstraint readStringConstraint(const appkit::TextField& field, const appkit::PopUpButton& popUp) {
    auto text = quillet::nonBlank(field.stringValue());
    if (!text) return StringConstraint::none();
    switch (popUp.indexOfSelectedItem()) {
    case wordSearchItem:
        return StringConstraint::contains(*text);
    case regularExpressionItem:
        return StringConstraint::matches(*text);
    default:
        return StringConstraint::none();
    }
}

} // namespace velloran
