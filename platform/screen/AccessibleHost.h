#pragma once

#include "Forward.h"

#include <appkit/Forward.h>

#include <graphics/Geometry.h>

#include <gtk/gtk.h>

#include <optional>

namespace screen {

// What the accessible objects of a window read of the window on the screen that shows it (a
// ScreenWindow): the model window, its GTK widgets, and where it is. The tree of accessible objects takes
// this instead of the screen's window, which makes those objects; it is all they need of it.
class AccessibleHost {
public:
    virtual Ref<appkit::Window> window() const = 0;
    // The toplevel; null for a popover's content, which shows inside its parent's.
    virtual GtkWindow* gtkWindow() const = 0;
    // The drawing area whose accessible object is the root of the window's tree.
    virtual GtkWidget* drawingArea() const = 0;
    virtual bool isMapped() const = 0;
    // The drawing area's top-left corner on the screen (root coordinates, y down); none before it maps.
    virtual std::optional<graphics::Point> screenOrigin() const = 0;

protected:
    AccessibleHost() = default;
    ~AccessibleHost() = default;
    AccessibleHost(const AccessibleHost&) = delete;
    AccessibleHost& operator=(const AccessibleHost&) = delete;
};

} // namespace screen
