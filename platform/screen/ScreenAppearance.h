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
    void update();

    static void onPortalSignal(GDBusConnection*, const gchar* sender, const gchar* path,
                               const gchar* interface, const gchar* signal, GVariant* parameters,
                               gpointer self);
    static void onGtkSetting(GObject*, GParamSpec*, gpointer self);

    std::function<void()> m_changed;
    GtkSettings* m_settings{nullptr};
    GDBusConnection* m_bus{nullptr};
    guint m_subscription{0};
    std::optional<unsigned> m_portalScheme;
};

} // namespace screen
