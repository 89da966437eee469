#pragma once

namespace velloran {

// Registers every class that interface files or the host create by name: the platform's and the
// system's. Call once at start-up, before any interface file loads; calling again is harmless.
void registerSystemClasses();

} // namespace velloran
