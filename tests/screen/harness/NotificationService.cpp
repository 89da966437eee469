/*
 * Answers the desktop notification interface from a worker thread that has its own bus connection
 * and GLib main context. The constructor starts run() and blocks until it reports readiness or a
 * failure; run() then dispatches calls until the destructor sets the stop flag and wakes it.
 * Notices and the startup result cross threads under one mutex, with a condition variable to
 * announce changes. roundTrip() goes through the bus instead, as another client would.
 */
#include "NotificationService.h"

#include <gio/gio.h>

#include <chrono>
#include <stdexcept>

namespace screentest {

namespace {

const char* const serviceName = "org.freedesktop.Notifications";
const char* const objectPath = "/org/freedesktop/Notifications";
// GDBus checks incoming arguments against these signatures before the handler runs, so the in
// types of Notify must stay in step with the format string that unpacks them.
const char* const introspection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>)";

// The connection is private, not GLib's shared one, so the caller must close and unreference it.
// The failure text is written only when null is returned.
GDBusConnection* connect(const std::string& address, std::string& failure) {
    GError* error = nullptr;
    auto* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        failure = error->message;
        g_error_free(error);
    }
    return bus;
}

} // namespace

NotificationService::NotificationService(const std::string& busAddress, double seconds)
    : m_address(busAddress) {
    // Started in the body, not the initialiser list, since m_thread is declared before the mutex,
    // condition variable and flags that run() uses.
    m_thread = std::thread([this] { run(); });
    std::unique_lock lock(m_mutex);
    const bool settled = m_changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                            [this] { return m_ready || !m_failure.empty(); });
    if (m_ready) return;
    const std::string failure = settled ? m_failure : "no answer from the bus";
    // run() takes the mutex on its way out, so joining with it held would deadlock. The join must
    // precede the throw, because destroying a joinable std::thread ends the program.
    lock.unlock();
    m_stop = true;
    if (m_context) g_main_context_wakeup(m_context);
    m_thread.join();
    throw std::runtime_error("the notification service could not start: " + failure);
}

NotificationService::~NotificationService() {
    // Set before the wakeup, so that the loop sees it when it comes round. A wakeup sent while the
    // loop is not blocking makes its next iteration return at once.
    m_stop = true;
    {
        std::lock_guard lock(m_mutex);
        if (m_context) g_main_context_wakeup(m_context);
    }
    if (m_thread.joinable()) m_thread.join();
}

void NotificationService::run() {
    GMainContext* context = g_main_context_new();
    // GDBus delivers method calls to the context that is the thread default at registration, so
    // this push must come first for the handler to run on this thread.
    g_main_context_push_thread_default(context);
    {
        std::lock_guard lock(m_mutex);
        m_context = context;
    }
    std::string failure;
    GDBusConnection* bus = connect(m_address, failure);
    GDBusNodeInfo* info = bus ? g_dbus_node_info_new_for_xml(introspection, nullptr) : nullptr;
    static const GDBusInterfaceVTable table = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
            auto* self = static_cast<NotificationService*>(data);
            const std::string name = method;
            if (name == "Notify") {
                const gchar *application = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
                guint32 replaces = 0;
                GVariant* hints = nullptr;
                // The & strings are borrowed from parameters, while hints is a new reference to
                // release. The two nulls skip the actions and the timeout.
                g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &application, &replaces, &icon, &summary,
                              &body, nullptr, &hints, nullptr);
                std::string entry;
                if (const gchar* named = nullptr;
                    hints && g_variant_lookup(hints, "desktop-entry", "&s", &named) && named)
                    entry = named;
                if (hints) g_variant_unref(hints);
                guint32 id = 0;
                {
                    std::lock_guard lock(self->m_mutex);
                    // Stored before the reply goes out, so a sender that has its answer finds its
                    // notice in notices(). Ids are the count so far, 1 for the first; a
                    // notification that replaces another is appended too.
                    self->m_notices.push_back({application, icon, summary, body, entry});
                    id = static_cast<guint32>(self->m_notices.size());
                }
                self->m_changed.notify_all();
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
            } else if (name == "GetCapabilities") {
                const gchar* capabilities[] = {"body", nullptr};
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
            } else if (name == "GetServerInformation") {
                g_dbus_method_invocation_return_value(
                    invocation, g_variant_new("(ssss)", "stand-in", "tests", "1", "1.2"));
            } else {
                g_dbus_method_invocation_return_value(invocation, nullptr);
            }
        },
        nullptr,
        nullptr,
        {}};
    if (bus && info) {
        GError* error = nullptr;
        if (!g_dbus_connection_register_object(bus, objectPath, info->interfaces[0], &table, this, nullptr,
                                               &error)) {
            failure = error->message;
            g_error_free(error);
        } else {
            // The name is requested after the object is registered, so a client that finds the
            // name owned also finds the object behind it.
            GVariant* answer = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", serviceName, 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000,
                nullptr, &error);
            guint32 result = 0;
            if (answer) {
                g_variant_get(answer, "(u)", &result);
                g_variant_unref(answer);
            } else {
                failure = error->message;
                g_error_free(error);
            }
            // 1: the primary owner.
            if (answer && result != 1) failure = "another program owns " + std::string(serviceName);
        }
    } else if (failure.empty()) {
        failure = "the interface does not read";
    }
    {
        std::lock_guard lock(m_mutex);
        m_ready = failure.empty();
        m_failure = failure;
    }
    m_changed.notify_all();
    // Each iteration blocks until there is something to dispatch or a wakeup. After a failed start
    // the loop is skipped and only the cleanup runs.
    while (m_ready && !m_stop)
        g_main_context_iteration(context, TRUE);
    if (info) g_dbus_node_info_unref(info);
    if (bus) {
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    {
        // Cleared under the mutex before the context is released, so the destructor cannot wake a
        // freed one.
        std::lock_guard lock(m_mutex);
        m_context = nullptr;
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

std::vector<NotificationService::Notice> NotificationService::notices() const {
    std::lock_guard lock(m_mutex);
    return m_notices;
}

bool NotificationService::waitForNotices(std::size_t count, double seconds) {
    // The count covers all notices since the start, not since this call: once two have come,
    // waiting for 2 returns at once and waiting for another takes 3.
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::duration<double>(seconds),
                              [&] { return m_notices.size() >= count; });
}

bool NotificationService::roundTrip(double seconds) {
    std::string failure;
    GDBusConnection* bus = connect(m_address, failure);
    if (!bus) return false;
    // One thread handles the calls in turn, so this one is answered after those that reached the
    // service earlier. A timeout, an error or a reply of another type gives null.
    GVariant* answer = g_dbus_connection_call_sync(
        bus, serviceName, objectPath, serviceName, "GetServerInformation", nullptr, G_VARIANT_TYPE("(ssss)"),
        G_DBUS_CALL_FLAGS_NONE, static_cast<int>(seconds * 1000), nullptr, nullptr);
    if (answer) g_variant_unref(answer);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return answer != nullptr;
}

} // namespace screentest
