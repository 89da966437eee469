#pragma once

namespace velloran {

// Makes the map view (with the platform's map classes it builds on) known by name to interface files.
// Call once at start-up, after appkit's registration; calling again is harmless.
void registerMapClasses();

} // namespace velloran
