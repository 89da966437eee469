#pragma once

namespace velloran {

// Saves the shared favourites. A failure leaves the list as it is in memory and is logged, so an
// action that edits the list never fails half-way; false then.
bool saveLocationFavorites();

} // namespace velloran
