/*
 * Keeps the graphics library's current appearance in step with the desktop's settings. The
 * constructor reads GTK's settings, then asks the portal, and sets the first appearance itself, so
 * that its update() finds no change to call back about. Later, portal signals and GTK
 * notifications only store what they bring and call schedule(), and the one pending timeout runs
 * update(), which aligns GTK's dark preference and then compares preferred() with the current
 * appearance. The handlers hold a bare pointer to the object, so the destructor has to undo the
 * timeout and the connections.
 */
#include "ScreenAppearance.h"

#include <appkit/Scroller.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace screen {

namespace {

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* appearanceNamespace = "org.freedesktop.appearance";
constexpr const char* colorSchemeKey = "color-scheme";
// A portal that is running answers at once; one that hangs must not hold the first frame up long.
constexpr int portalTimeoutMilliseconds = 500;
// The settings are looked at no more often than frames are drawn.
constexpr unsigned frameMilliseconds = 16;
constexpr const char* preferDarkSetting = "gtk-application-prefer-dark-theme";

// Settings are null without a display, and reading a property that this GTK does not have would
// log a warning, so both are checked first.
bool gtkSettingExists(GtkSettings* settings, const char* name) {
    return settings && g_object_class_find_property(G_OBJECT_GET_CLASS(settings), name);
}

bool booleanSetting(GtkSettings* settings, const char* name, bool fallback) {
    if (!gtkSettingExists(settings, name)) return fallback;
    // g_object_get writes a gboolean, which is an int, so it must not be given the address of a
    // bool.
    gboolean value = fallback;
    g_object_get(settings, name, &value, nullptr);
    return value;
}

// Only a session bus that is there: GLib would otherwise start one through X11 for this process.
bool sessionBusIsThere() {
    // A non-empty address is enough; otherwise the socket "bus" must exist in the runtime
    // directory. The error_code form of exists() answers false instead of throwing.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

} // namespace

ScreenAppearance::ScreenAppearance(std::function<void()> changed) : m_changed(std::move(changed)) {
    m_settings = gtk_settings_get_default();
    // Scrollers take the desktop's style once, before any scroll view is made.
    bool overlay = booleanSetting(m_settings, "gtk-overlay-scrolling", true);
    // Only "0" has an effect: another value leaves GTK's setting as it is and cannot turn overlay
    // scrolling on.
    if (const char* variable = std::getenv("GTK_OVERLAY_SCROLLING");
        variable && std::strcmp(variable, "0") == 0)
        overlay = false;
    appkit::Scroller::setPreferredScrollerStyle(overlay ? appkit::ScrollerStyle::overlay
                                                        : appkit::ScrollerStyle::legacy);
    appkit::Scroller::setClickJumpsToSpot(
        booleanSetting(m_settings, "gtk-primary-button-warps-slider", true));
    // Read before followInGtk() can write the setting, so this is GTK's own value and not the
    // program's.
    m_ownPreferDark = booleanSetting(m_settings, preferDarkSetting, false);
    if (m_settings) {
        g_signal_connect(m_settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(onGtkSetting),
                         this);
        g_signal_connect(m_settings, "notify::gtk-theme-name", G_CALLBACK(onGtkSetting), this);
    }
    connectPortal();
    graphics::setCurrentAppearance(preferred());
    update();
}

ScreenAppearance::~ScreenAppearance() {
    // A timeout left pending would call update() on a destroyed object.
    if (m_scheduled) g_source_remove(m_scheduled);
    if (m_settings) g_signal_handlers_disconnect_by_data(m_settings, this);
    if (m_bus) {
        if (m_subscription) g_dbus_connection_signal_unsubscribe(m_bus, m_subscription);
        g_object_unref(m_bus);
    }
}

// The case does not matter. "Name:dark" asks for dark by its variant; "Name-dark:blue" loses
// ":blue" and then matches by its ending; "Name-Dark-Blue" matches by the mark in the middle;
// "Name-darker" does not match.
bool ScreenAppearance::themeNameAsksForDark(const std::string& given) {
    std::string name = given;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // GTK_THEME's form "Name:variant".
    if (auto colon = name.rfind(':'); colon != std::string::npos) {
        if (name.substr(colon + 1) == "dark") return true;
        name.erase(colon);
    }
    for (const char* mark : {"-dark", "_dark"}) {
        const std::string suffix = mark;
        // The name must be longer than the mark, so "-dark" alone does not count.
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
        if (name.find(suffix + "-") != std::string::npos) return true;
    }
    return false;
}

// A failure on the way leaves m_portalScheme empty, and preferred() then goes by GTK's settings.
void ScreenAppearance::connectPortal() {
    if (!sessionBusIsThere()) return;
    GError* error = nullptr;
    m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!m_bus) {
        g_clear_error(&error);
        return;
    }
    // Subscribed before the value is asked for, so that a change between the two is not lost. The
    // signal is handled later, from the main loop, and replaces the answer read below.
    m_subscription = g_dbus_connection_signal_subscribe(
        m_bus, portalName, settingsInterface, "SettingChanged", portalPath, appearanceNamespace,
        G_DBUS_SIGNAL_FLAGS_NONE, &onPortalSignal, this, nullptr);
    // The current version's ReadOne answers the value itself; the older Read wraps it once more.
    for (const char* method : {"ReadOne", "Read"}) {
        GVariant* reply = g_dbus_connection_call_sync(
            m_bus, portalName, portalPath, settingsInterface, method,
            g_variant_new("(ss)", appearanceNamespace, colorSchemeKey), G_VARIANT_TYPE("(v)"),
            G_DBUS_CALL_FLAGS_NO_AUTO_START, portalTimeoutMilliseconds, nullptr, &error);
        if (!reply) {
            // Only an unknown method is worth a second try. After a timeout, or with no portal
            // running, the older call would just fail too, perhaps after another 500 ms.
            const bool tryOlder = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
            g_clear_error(&error);
            if (tryOlder) continue;
            return;
        }
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        m_portalScheme = schemeFrom(value);
        // Both are references of this function's own; schemeFrom() takes and drops its own.
        g_variant_unref(value);
        g_variant_unref(reply);
        return;
    }
}

std::optional<unsigned> ScreenAppearance::schemeFrom(GVariant* value) {
    // Unwrapped as deep as the portal's version wrapped it.
    GVariant* inner = value ? g_variant_ref(value) : nullptr;
    // ReadOne's value arrives here as the number itself and skips the loop; Read's is still a
    // variant and goes round once. The inner value is a new reference, so the outer one can be
    // released before moving on.
    while (inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        GVariant* next = g_variant_get_variant(inner);
        g_variant_unref(inner);
        inner = next;
    }
    std::optional<unsigned> scheme;
    // A value of another type gives no scheme, which counts like no preference.
    if (inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) scheme = g_variant_get_uint32(inner);
    if (inner) g_variant_unref(inner);
    return scheme;
}

graphics::Appearance ScreenAppearance::preferred() const {
    using graphics::Appearance;
    if (m_portalScheme == 1u) return Appearance::dark;
    if (m_portalScheme == 2u) return Appearance::light;
    // The stored preference is used and not the live setting, which may still hold what
    // followInGtk() wrote for the portal.
    if (m_ownPreferDark) return Appearance::dark;
    std::string theme;
    if (const char* variable = std::getenv("GTK_THEME"); variable && *variable) {
        theme = variable;
    } else if (gtkSettingExists(m_settings, "gtk-theme-name")) {
        gchar* name = nullptr;
        // The string is a copy that the caller frees; it may be null.
        g_object_get(m_settings, "gtk-theme-name", &name, nullptr);
        if (name) theme = name;
        g_free(name);
    }
    return themeNameAsksForDark(theme) ? Appearance::dark : Appearance::light;
}

void ScreenAppearance::schedule() {
    // The pending look will read the newest values anyway. It is not pushed back either, so a
    // steady stream of changes cannot keep putting it off.
    if (m_scheduled) return;
    // Below input and drawing: a person's click goes first, however often the settings change.
    m_scheduled = g_timeout_add_full(
        G_PRIORITY_LOW, frameMilliseconds,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<ScreenAppearance*>(data);
            // Cleared before update(), so that a change made during it can schedule another look
            // and the destructor does not remove a source that has already ended.
            self->m_scheduled = 0;
            self->update();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void ScreenAppearance::followInGtk() {
    if (!gtkSettingExists(m_settings, preferDarkSetting)) return;
    std::optional<bool> wanted;
    if (m_portalScheme == 1u || m_portalScheme == 2u)
        wanted = m_portalScheme == 1u;
    else if (m_setPreferDark)
        wanted = m_ownPreferDark;
    // With no preference from the portal and nothing set by the program, GTK's setting is left
    // alone.
    if (!wanted) return;
    // When the portal goes from 1 to 0, wanted turns from true to GTK's own preference, say false.
    // The mark is cleared here, false is written once below, and the next call returns above.
    m_setPreferDark = (m_portalScheme == 1u || m_portalScheme == 2u) ? wanted : std::nullopt;
    // Setting it reloads GTK's theme: only when it changes.
    if (booleanSetting(m_settings, preferDarkSetting, false) == *wanted) return;
    // g_object_set sends its notification before it returns. Without this flag, onGtkSetting()
    // would take the program's own write for GTK's preference.
    m_settingGtk = true;
    g_object_set(m_settings, preferDarkSetting, *wanted, nullptr);
    m_settingGtk = false;
}

void ScreenAppearance::update() {
    // What GTK draws itself (menus, the file chooser) takes the portal's choice too.
    followInGtk();
    const auto appearance = preferred();
    if (appearance == graphics::currentAppearance()) return;
    // Set before the callback, so that what it redraws already uses the new appearance.
    graphics::setCurrentAppearance(appearance);
    if (m_changed) m_changed();
}

void ScreenAppearance::onPortalSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar*, GVariant* parameters, gpointer data) {
    auto* self = static_cast<ScreenAppearance*>(data);
    // g_variant_get needs a value of exactly the type its format names, so other parameters are
    // dropped first.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* space = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // The two strings are borrowed from the parameters and must not be freed; the value is a new
    // reference, released at the end.
    g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
    if (std::strcmp(space, appearanceNamespace) == 0 && std::strcmp(key, colorSchemeKey) == 0) {
        self->m_portalScheme = schemeFrom(value);
        self->schedule();
    }
    g_variant_unref(value);
}

void ScreenAppearance::onGtkSetting(GObject*, GParamSpec* property, gpointer data) {
    auto* self = static_cast<ScreenAppearance*>(data);
    if (self->m_settingGtk) return;
    // GTK's own settings changed the preference (its settings file, the desktop's XSettings), not this
    // program: that is what "no preference" falls back to.
    if (std::strcmp(g_param_spec_get_name(property), preferDarkSetting) == 0) {
        self->m_ownPreferDark = booleanSetting(self->m_settings, preferDarkSetting, false);
        // The setting now holds GTK's own value, so there is nothing to take back. If the portal
        // states a scheme, the scheduled update() writes that again.
        self->m_setPreferDark.reset();
    }
    self->schedule();
}

} // namespace screen
