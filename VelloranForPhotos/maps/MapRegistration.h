#pragma once

namespace velloran {

// Makes the map view and the preview views (with the platform's map and player classes they build on)
// known by name to interface files. Call once at start-up, after appkit's registration; again is
// harmless.
void registerMapClasses();

} // namespace velloran
