#pragma once

#include <graphics/Color.h>

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

namespace screen {

// The desktop's look as the platform takes it: light or dark from the settings portal's colour scheme
// (org.freedesktop.appearance color-scheme, on the session bus) where it states one, else GTK's
// gtk-application-prefer-dark-theme, else a theme whose name asks for dark (GTK_THEME=Adwaita:dark,
// "…-dark"); and the scrollers' style from GTK's overlay scrolling (GTK_OVERLAY_SCROLLING=0 turns it
// off) and what a click in their track does. The appearance follows the portal's and GTK's change
// notices while the program runs; each change of it is handed to the callback, which redraws.
//
// The portal's "no preference" (0) leaves the choice to GTK's own settings and theme, as at the start:
// what the program set in GTK to follow the portal's dark or light it takes back then. A notice only
// keeps the newest value; it is looked at once a frame, so that a desktop that changes its settings
// many times a second costs a look a frame, and the theme is reloaded and the windows redrawn only
// when the appearance really changes.
class ScreenAppearance {
public:
    explicit ScreenAppearance(std::function<void()> changed);
    ~ScreenAppearance();
    ScreenAppearance(const ScreenAppearance&) = delete;
    ScreenAppearance& operator=(const ScreenAppearance&) = delete;

    // Whether a GTK theme's name, as GTK_THEME or the gtk-theme-name setting gives it, asks for dark.
    static bool themeNameAsksForDark(const std::string& name);

private:
    void connectPortal();
    // The portal's colour scheme from its answer or notice: 0 no preference, 1 dark, 2 light.
    static std::optional<unsigned> schemeFrom(GVariant* value);
    graphics::Appearance preferred() const;
    // A look at the newest settings at the next frame, unless one is due.
    void schedule();
    void update();
    // Sets GTK's dark preference for what GTK draws itself, or takes back what the program set.
    void followInGtk();

    static void onPortalSignal(GDBusConnection*, const gchar* sender, const gchar* path,
                               const gchar* interface, const gchar* signal, GVariant* parameters,
                               gpointer self);
    static void onGtkSetting(GObject*, GParamSpec*, gpointer self);

    std::function<void()> m_changed;
    GtkSettings* m_settings{nullptr};
    GDBusConnection* m_bus{nullptr};
    guint m_subscription{0};
    std::optional<unsigned> m_portalScheme;
    // GTK's own dark preference, as its settings give it apart from what the program set there, and
    // what the program set, when it set it.
    bool m_ownPreferDark{false};
    std::optional<bool> m_setPreferDark;
    bool m_settingGtk{false};
    unsigned m_scheduled{0};
};

} // namespace screen
