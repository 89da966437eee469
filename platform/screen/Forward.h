/*
 * Declares the screen classes by name, so that headers can refer to them without their
 * definitions, and shortens two foundation names.
 */
#pragma once

#include <foundation/Forward.h>

namespace screen {

using foundation::Ref;
using foundation::Weak;

class AccessibleHost;
class GtkWindowServer;
class MainLoopSource;
class ScreenClipboard;
class ScreenDropTarget;
class ScreenFileChooser;
class ScreenInput;
class ScreenMenu;
class ScreenScratch;
class ScreenServices;
class ScreenSurface;
class ScreenWindow;
class ViewDump;

} // namespace screen
