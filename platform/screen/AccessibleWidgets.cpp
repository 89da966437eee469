/*
 * Registers GObject subclasses of GTK's window and drawing area whose class setup names our
 * accessible types, so GTK itself makes the accessible objects when one is asked for. The make
 * functions hang the AccessibleHost on the widget under one key, and the accessible objects look
 * it up there. The drawing area's object builds an AccessibleTree when it is initialized, answers
 * child queries from it, and drops it on the widget's destroy signal or in its own finalize,
 * whichever comes first. The toplevel's object overrides just the role. Each accessible class
 * saves its parent class at setup, since the overrides chain up through it.
 */
#include "AccessibleWidgets.h"

#include "AccessibleHost.h"
#include "AccessibleNode.h"
#include "AccessibleTree.h"

#include <appkit/Panel.h>
#include <appkit/Window.h>

#include <gtk/gtk-a11y.h>

namespace screen {

namespace accessible_widgets {

// Set without a destroy notify, so the widget borrows the host and never frees it.
constexpr const char* screenWindowKey = "velloran-screen-window";

// Null for a null widget as well as for one that carries no host, so callers can pass widgetOf()
// straight in.
AccessibleHost* screenWindowOf(GtkWidget* widget) {
    return widget ? static_cast<AccessibleHost*>(g_object_get_data(G_OBJECT(widget), screenWindowKey))
                  : nullptr;
}

// Null once the accessible object has lost its widget, which can happen while a bridge still holds
// the object.
GtkWidget* widgetOf(AtkObject* object) {
    return gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
}

// The drawing area's accessible object: the root of the window's tree.

struct CanvasAccessible {
    // Must stay the first member: the casts between AtkObject and this struct rely on both
    // starting at the same address. GObject zero-fills the instance and runs no C++ constructor,
    // so the tree starts out null.
    GtkWidgetAccessible parent;
    AccessibleTree* tree;
};

struct CanvasAccessibleClass {
    GtkWidgetAccessibleClass parent;
};

gpointer canvasAccessibleParent = nullptr;

// Clearing the pointer makes a second call harmless and lets the child queries answer "no
// children" afterwards.
void dropTree(CanvasAccessible* self) {
    delete self->tree;
    self->tree = nullptr;
}

// The accessible object can outlive the widget when others hold references, so the tree goes now
// and not at finalize.
void onCanvasDestroy(GtkWidget*, gpointer self) {
    dropTree(static_cast<CanvasAccessible*>(self));
}

// GTK's own initialize runs first; data is the widget. Without a host on the widget no tree is
// made, and the object reports no children for good, since this runs once.
void canvasAccessibleInitialize(AtkObject* object, gpointer data) {
    ATK_OBJECT_CLASS(canvasAccessibleParent)->initialize(object, data);
    auto* self = reinterpret_cast<CanvasAccessible*>(object);
    auto* widget = GTK_WIDGET(data);
    if (auto* window = screenWindowOf(widget)) {
        self->tree = new AccessibleTree(*window, object);
        // The handler gets a bare pointer and holds no reference, so finalize has to disconnect
        // it.
        g_signal_connect(widget, "destroy", G_CALLBACK(onCanvasDestroy), self);
    }
}

void canvasAccessibleFinalize(GObject* object) {
    auto* self = reinterpret_cast<CanvasAccessible*>(object);
    // A tree still here means the destroy handler has not run. It must be disconnected, or it
    // would later be called with freed memory. This comes before the parent's finalize, while the
    // object can still be asked for its widget.
    if (self->tree) {
        if (auto* widget = widgetOf(ATK_OBJECT(object))) g_signal_handlers_disconnect_by_data(widget, self);
        dropTree(self);
    }
    G_OBJECT_CLASS(canvasAccessibleParent)->finalize(object);
}

gint canvasChildCount(AtkObject* object) {
    auto* tree = reinterpret_cast<CanvasAccessible*>(object)->tree;
    return tree ? static_cast<gint>(tree->rootChildren().size()) : 0;
}

// Counts through the same list as canvasChildCount, so the indices agree: with 3 children, 2 is
// the last and 3 gives null. ATK's caller owns the returned reference, hence the g_object_ref.
AtkObject* canvasRefChild(AtkObject* object, gint index) {
    auto* tree = reinterpret_cast<CanvasAccessible*>(object)->tree;
    if (!tree || index < 0) return nullptr;
    auto children = tree->rootChildren();
    if (static_cast<std::size_t>(index) >= children.size()) return nullptr;
    return static_cast<AtkObject*>(g_object_ref(children[static_cast<std::size_t>(index)]->object()));
}

AtkStateSet* canvasRefStateSet(AtkObject* object) {
    auto* set = ATK_OBJECT_CLASS(canvasAccessibleParent)->ref_state_set(object);
    // The keys go to the views inside; the focus is theirs to say.
    atk_state_set_remove_state(set, ATK_STATE_FOCUSED);
    return set;
}

// The class structure starts as a copy of the parent's, so slots not set here keep GTK's behaviour
// and GTK's own class is untouched.
void canvasAccessibleClassInit(gpointer klass, gpointer) {
    canvasAccessibleParent = g_type_class_peek_parent(klass);
    auto* object = ATK_OBJECT_CLASS(klass);
    object->initialize = canvasAccessibleInitialize;
    object->get_n_children = canvasChildCount;
    object->ref_child = canvasRefChild;
    object->ref_state_set = canvasRefStateSet;
    G_OBJECT_CLASS(klass)->finalize = canvasAccessibleFinalize;
}

GType canvasAccessibleType() {
    // A function's static is initialized once, which matters because a type name can be registered
    // only once in a process.
    static const GType type = [] {
        const GTypeInfo info{sizeof(CanvasAccessibleClass),
                             nullptr,
                             nullptr,
                             canvasAccessibleClassInit,
                             nullptr,
                             nullptr,
                             sizeof(CanvasAccessible),
                             0,
                             nullptr,
                             nullptr};
        return g_type_register_static(GTK_TYPE_WIDGET_ACCESSIBLE, "VelloranCanvasAccessible", &info,
                                      GTypeFlags(0));
    }();
    return type;
}

void canvasClassInit(gpointer klass, gpointer) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), canvasAccessibleType());
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), ATK_ROLE_PANEL);
}

GType canvasType() {
    static const GType type = [] {
        // No fields are added, so the sizes are the parent's own, asked of the type system at run
        // time.
        GTypeQuery query;
        g_type_query(GTK_TYPE_DRAWING_AREA, &query);
        const GTypeInfo info{
            static_cast<guint16>(query.class_size),    nullptr, nullptr, canvasClassInit, nullptr, nullptr,
            static_cast<guint16>(query.instance_size), 0,       nullptr, nullptr};
        return g_type_register_static(GTK_TYPE_DRAWING_AREA, "VelloranCanvas", &info, GTypeFlags(0));
    }();
    return type;
}

// The toplevel's accessible object: GTK's, with the role of what the model window is.

gpointer toplevelAccessibleParent = nullptr;

// Worked out anew on each query, so it follows a window that becomes a sheet or turns modal. A
// modal Panel gives alert, another modal window gives dialog, and a Panel that is neither modal
// nor a sheet keeps GTK's role. The Panel test must come first, as such a window would pass the
// dialog test too.
AtkRole toplevelRole(AtkObject* object) {
    const AtkRole own = ATK_OBJECT_CLASS(toplevelAccessibleParent)->get_role(object);
    auto* screenWindow = screenWindowOf(widgetOf(object));
    auto window = screenWindow ? screenWindow->window() : nullptr;
    if (!window) return own;
    auto* toplevel = screenWindow->gtkWindow();
    const bool modal = toplevel && gtk_window_get_modal(toplevel);
    // An alert's window is a panel run modally or as a sheet.
    if ((modal || window->isSheet()) && foundation::dynamicCast<appkit::Panel>(window)) return ATK_ROLE_ALERT;
    if (modal || window->isSheet()) return ATK_ROLE_DIALOG;
    return own;
}

void toplevelAccessibleClassInit(gpointer klass, gpointer) {
    toplevelAccessibleParent = g_type_class_peek_parent(klass);
    ATK_OBJECT_CLASS(klass)->get_role = toplevelRole;
}

GType toplevelAccessibleType() {
    static const GType type = [] {
        GTypeQuery query;
        g_type_query(GTK_TYPE_WINDOW_ACCESSIBLE, &query);
        const GTypeInfo info{static_cast<guint16>(query.class_size),
                             nullptr,
                             nullptr,
                             toplevelAccessibleClassInit,
                             nullptr,
                             nullptr,
                             static_cast<guint16>(query.instance_size),
                             0,
                             nullptr,
                             nullptr};
        return g_type_register_static(GTK_TYPE_WINDOW_ACCESSIBLE, "VelloranWindowAccessible", &info,
                                      GTypeFlags(0));
    }();
    return type;
}

// Only the accessible type changes; in all else the widget is a GtkWindow.
void toplevelClassInit(gpointer klass, gpointer) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), toplevelAccessibleType());
}

GType toplevelType() {
    static const GType type = [] {
        GTypeQuery query;
        g_type_query(GTK_TYPE_WINDOW, &query);
        const GTypeInfo info{static_cast<guint16>(query.class_size),
                             nullptr,
                             nullptr,
                             toplevelClassInit,
                             nullptr,
                             nullptr,
                             static_cast<guint16>(query.instance_size),
                             0,
                             nullptr,
                             nullptr};
        return g_type_register_static(GTK_TYPE_WINDOW, "VelloranWindow", &info, GTypeFlags(0));
    }();
    return type;
}

} // namespace accessible_widgets

GtkWidget* makeAccessibleToplevel(AccessibleHost& window) {
    auto* widget =
        GTK_WIDGET(g_object_new(accessible_widgets::toplevelType(), "type", GTK_WINDOW_TOPLEVEL, nullptr));
    // The host must be in place before anyone asks for the accessible object.
    g_object_set_data(G_OBJECT(widget), accessible_widgets::screenWindowKey, &window);
    return widget;
}

GtkWidget* makeAccessibleCanvas(AccessibleHost& window) {
    // The new widget has a floating reference, which the container it is added to takes over. The
    // host must be attached before the accessible object is first asked for, because the tree is
    // made only then.
    auto* widget = GTK_WIDGET(g_object_new(accessible_widgets::canvasType(), nullptr));
    g_object_set_data(G_OBJECT(widget), accessible_widgets::screenWindowKey, &window);
    return widget;
}

} // namespace screen
