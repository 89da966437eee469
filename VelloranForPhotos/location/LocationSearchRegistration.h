#pragma once

namespace velloran {

// The location search sheet, its favourites cell and its search field, for interface files.
void registerLocationSearchClasses();

} // namespace velloran
