#pragma once

#include <appkit/Forward.h>

#include <foundation/Object.h>

#include <optional>
#include <string>
#include <vector>

namespace velloran {

// The tag the user chose with the control: a segmented control's selected segment's tag (-1 with none
// selected), any other control's own tag. Always present.
std::optional<long> findUserSelectedTag(const appkit::Control& control);

// Remembers the field's searches under the autosave name and gives it the recents menu: a title,
// the recent searches, a separator, the clear item and the no-recents item, then a separator and the
// additional items when there are any.
void setupSearchHistory(appkit::SearchField& field, const std::string& autosaveName,
                        const std::vector<foundation::Ref<appkit::MenuItem>>& additionalItems = {});

} // namespace velloran
