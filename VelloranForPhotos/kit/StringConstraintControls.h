#pragma once

#include <ledgerine/tables/StringConstraint.h>

#include <appkit/Forward.h>

// How the filter sheets show a text constraint: a text field beside a pop-up of two items, a search of
// words and a regular expression.
namespace velloran {

void fillStringConstraintPopUp(appkit::PopUpButton& popUp);
// `none` shows an empty field and the search item.
void showStringConstraint(const ledgerine::StringConstraint& constraint, appkit::TextField& field,
                          appkit::PopUpButton& popUp);
// A blank field is `none`, whatever the pop-up says.
ledgerine::StringConstraint readStringConstraint(const appkit::TextField& field,
                                                 const appkit::PopUpButton& popUp);

} // namespace velloran
