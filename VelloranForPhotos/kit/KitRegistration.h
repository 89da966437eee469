#pragma once

namespace velloran {

// Registers the content table kit and the shared list cells with appkit's interface registry, so that
// interface files can name them. Call once at start-up after appkit::registerClasses(); calling again
// is harmless.
void registerViewerKitClasses();

} // namespace velloran
