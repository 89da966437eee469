#pragma once

namespace avkit {

// Makes the player view known by name to interface files; call once at start-up, after appkit's.
void registerClasses();

} // namespace avkit
