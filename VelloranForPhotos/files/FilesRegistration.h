#pragma once

namespace velloran {

// Makes the file side's classes (the comparison's cells and row views) known by name to interface files.
// Call once at start-up, after the kit's registration; calling again is harmless.
void registerFilesClasses();

} // namespace velloran
