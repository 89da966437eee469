#pragma once

#include <appkit/Forward.h>

#include <foundation/Forward.h>

namespace velloran {

// Saves the shared favourites. A failure is logged, so that an action that edits the list never fails
// half-way; false then. A failed write leaves the list as it is in memory; a change the store could not
// read back is undone by the manager instead, and an alert sheet on the window that made it says why.
bool saveLocationFavorites(const foundation::Ref<appkit::Window>& window);

} // namespace velloran
