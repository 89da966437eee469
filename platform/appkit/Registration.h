#pragma once

namespace appkit {

// Registers every appkit class that interface files or the host name, with InterfaceRegistry (and so
// with foundation's ClassRegistry). Call once at start-up, before loading any interface file; calling
// again is harmless.
void registerClasses();
// The table, outline and collection classes alone, as registerClasses() registers them.
void registerTableClasses();

} // namespace appkit
