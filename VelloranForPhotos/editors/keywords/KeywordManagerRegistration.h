#pragma once

namespace velloran {

// Registers the keyword manager's window, outline, sheet and cells with appkit's interface registry.
// Call once at start-up after registerKitClasses(); calling again is harmless.
void registerKeywordManagerClasses();

} // namespace velloran
