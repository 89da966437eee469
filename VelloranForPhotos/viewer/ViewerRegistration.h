#pragma once

namespace velloran {

// Makes the extension's own classes (its controller and the preview views, with the platform's player
// classes they build on) known by name to interface files. Call once at start-up, after appkit's
// registration; calling again is harmless.
void registerViewerClasses();

} // namespace velloran
