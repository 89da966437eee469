/*
 * Registers the player view class with the interface registry at start-up.
 */
#include <avkit/Registration.h>

#include <avkit/PlayerView.h>

#include <appkit/InterfaceRegistry.h>

namespace avkit {

void registerClasses() {
    appkit::InterfaceRegistry::registerClass<PlayerView>();
}

} // namespace avkit
