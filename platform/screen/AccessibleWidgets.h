#pragma once

#include "Forward.h"

#include <gtk/gtk.h>

namespace screen {

// The GTK widgets of a window on the screen whose accessible objects are ours: the toplevel, which says
// it is a dialog for a sheet or a modal window (an alert when that window is an alert's), and the drawing
// area, whose accessible object holds the window's tree of views (AccessibleTree). GTK makes these
// objects only when an assistive technology asks, and the tree is made with the drawing area's.
GtkWidget* makeAccessibleToplevel(AccessibleHost& window);
GtkWidget* makeAccessibleCanvas(AccessibleHost& window);

} // namespace screen
