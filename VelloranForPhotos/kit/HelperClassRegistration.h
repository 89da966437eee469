#pragma once

namespace velloran {

// Makes the shared kit's helper views (date picker, small views, right-click table and outline) known
// by name to interface files. Call once at start-up, after appkit's registration; again is harmless.
void registerHelperClasses();

} // namespace velloran
