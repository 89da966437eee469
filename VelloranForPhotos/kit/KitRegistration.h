#pragma once

namespace velloran {

// Makes the shared kit's classes (the content table kit, the shared list cells, the date picker, the small
// views and the right-click table and outline) known by name to interface files. Call once at start-up,
// after appkit's registration; calling again is harmless.
void registerKitClasses();

} // namespace velloran
