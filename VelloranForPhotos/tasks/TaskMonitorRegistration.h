#pragma once

namespace velloran {

// Registers the task monitor and its cells with appkit's interface registry. Call once at start-up after
// registerKitClasses(); calling again is harmless.
void registerTaskMonitorClasses();

} // namespace velloran
