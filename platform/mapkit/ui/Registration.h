#pragma once

namespace mapkit {

// Makes the map classes known by name to interface files; call once at start-up, after appkit's.
void registerClasses();

} // namespace mapkit
