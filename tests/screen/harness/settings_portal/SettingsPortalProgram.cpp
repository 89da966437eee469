// A stand-in for the desktop's settings portal on a test's own session bus: it owns the portal's name,
// answers the colour scheme it was started with (0 no preference, 1 dark, 2 light) and, for each number
// read from its standard input, one line each, takes it as the new scheme and says so with the portal's
// SettingChanged signal. It prints "ready" once the bus has given it the name, and "changed N" after
// each signal, and ends when its input does. A line "flip A B COUNT PER-SECOND" changes the scheme COUNT
// times, to A, B, A, … at that rate, as a desktop whose switch is toggled over and over does, and prints
// "flipped N" once the last change, to N, has been signalled.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* interfaceXML = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll"><arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/></method>
    <method name="Read"><arg type="s" name="namespace" direction="in"/><arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/></method>
    <method name="ReadOne"><arg type="s" name="namespace" direction="in"/><arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s" name="namespace"/><arg type="s" name="key"/>
      <arg type="v" name="value"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

constexpr const char* appearance = "org.freedesktop.appearance";
constexpr const char* colorScheme = "color-scheme";
constexpr const char* path = "/org/freedesktop/portal/desktop";
constexpr const char* interface = "org.freedesktop.portal.Settings";

guint32 scheme = 0;
GDBusConnection* connection = nullptr;
GMainLoop* loop = nullptr;

void onMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    if (std::strcmp(method, "ReadAll") == 0) {
        GVariantBuilder keys;
        g_variant_builder_init(&keys, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&keys, "{sv}", colorScheme, g_variant_new_uint32(scheme));
        GVariantBuilder all;
        g_variant_builder_init(&all, G_VARIANT_TYPE("a{sa{sv}}"));
        g_variant_builder_add(&all, "{sa{sv}}", appearance, &keys);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sa{sv}})", &all));
        return;
    }
    const gchar* space = nullptr;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(&s&s)", &space, &key);
    if (std::strcmp(space, appearance) != 0 || std::strcmp(key, colorScheme) != 0) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                   "Requested setting not found");
        return;
    }
    // Read wraps the value once more, as the portal's first version did.
    GVariant* value = g_variant_new_uint32(scheme);
    if (std::strcmp(method, "Read") == 0) value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

GVariant* onProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
                     gpointer) {
    return g_variant_new_uint32(2);
}

void onNameAcquired(GDBusConnection*, const gchar*, gpointer) {
    std::printf("ready\n");
    std::fflush(stdout);
}

void onNameLost(GDBusConnection*, const gchar*, gpointer) {
    std::fprintf(stderr, "screen-settings-portal: the portal's name is not ours\n");
    g_main_loop_quit(loop);
}

void signalScheme() {
    g_dbus_connection_emit_signal(
        connection, nullptr, path, interface, "SettingChanged",
        g_variant_new("(ssv)", appearance, colorScheme, g_variant_new_uint32(scheme)), nullptr);
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
}

struct Flips {
    guint32 first{0};
    guint32 second{0};
    unsigned left{0};
    unsigned done{0};
};
Flips flips;

gboolean onFlip(gpointer) {
    scheme = flips.done % 2 == 0 ? flips.first : flips.second;
    ++flips.done;
    signalScheme();
    if (--flips.left > 0) return G_SOURCE_CONTINUE;
    std::printf("flipped %u\n", scheme);
    std::fflush(stdout);
    return G_SOURCE_REMOVE;
}

gboolean onInput(GIOChannel* channel, GIOCondition, gpointer) {
    gchar* line = nullptr;
    if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
        g_main_loop_quit(loop);
        return FALSE;
    }
    unsigned first = 0;
    unsigned second = 0;
    unsigned count = 0;
    unsigned perSecond = 0;
    if (std::sscanf(line, "flip %u %u %u %u", &first, &second, &count, &perSecond) == 4) {
        g_free(line);
        if (count == 0 || perSecond == 0 || flips.left > 0) return TRUE;
        flips = {first, second, count, 0};
        g_timeout_add(1000 / perSecond, onFlip, nullptr);
        return TRUE;
    }
    scheme = static_cast<guint32>(std::strtoul(line, nullptr, 10));
    g_free(line);
    signalScheme();
    std::printf("changed %u\n", scheme);
    std::fflush(stdout);
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) scheme = static_cast<guint32>(std::strtoul(argv[1], nullptr, 10));
    GError* error = nullptr;
    connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!connection) {
        std::fprintf(stderr, "screen-settings-portal: no session bus: %s\n", error->message);
        return 1;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(interfaceXML, &error);
    if (!node) return 1;
    const GDBusInterfaceVTable table{onMethod, onProperty, nullptr, {}};
    if (!g_dbus_connection_register_object(connection, path, node->interfaces[0], &table, nullptr, nullptr,
                                           &error))
        return 1;
    loop = g_main_loop_new(nullptr, FALSE);
    g_bus_own_name_on_connection(connection, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
                                 onNameAcquired, onNameLost, nullptr, nullptr);
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput, nullptr);
    g_main_loop_run(loop);
    g_io_channel_unref(input);
    g_dbus_node_info_unref(node);
    g_object_unref(connection);
    return 0;
}
