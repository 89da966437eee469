/*
 * Declares the player classes by name and brings Ref and Weak into avkit.
 */
#pragma once

#include <foundation/Forward.h>

namespace avkit {

using foundation::Ref;
using foundation::Weak;

class PlayerItem;
class Player;
class PlayerView;
class PlayerControlsView;
class PlayerPlayButton;

} // namespace avkit
