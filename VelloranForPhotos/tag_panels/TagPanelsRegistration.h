#pragma once

namespace velloran {

// Makes the tag selection panels' controllers and cells known by name to interface files and the host.
// Call once at start-up, after appkit's and the shared kit's registrations; calling again is harmless.
void registerTagPanelClasses();

} // namespace velloran
