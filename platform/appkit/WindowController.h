#pragma once

#include <appkit/Outlet.h>
#include <appkit/Responder.h>

#include <string>
#include <vector>

namespace appkit {

// Owns a window, made in code or loaded lazily from the interface file named windowNibName(), whose
// owner the controller is: the file connects at least the `window` outlet, and the controller keeps
// the file's top-level objects alive. The window's next responder is its controller.
class WindowController : public Responder {
    VL_OBJECT(WindowController, Responder)
public:
    static void registerOutlets(OutletTable& table);

    // Loads the window first when it is not loaded yet.
    Ref<Window> window();
    void setWindow(const Ref<Window>& window);
    bool isWindowLoaded() const { return m_windowLoaded; }
    // Subclasses name their interface file by overriding this; the default is the name given at creation.
    virtual std::string windowNibName() const { return m_windowNibName; }
    const std::vector<Ref<foundation::Object>>& topLevelObjects() const { return m_topLevelObjects; }

    void showWindow(const Ref<foundation::Object>& sender = nullptr);
    void close();

protected:
    WindowController() = default;
    explicit WindowController(std::string windowNibName) : m_windowNibName(std::move(windowNibName)) {}
    explicit WindowController(const Ref<Window>& window);
    void didInit() override;
    void deinit() override;

    // Loads the interface file; a controller without one and without a window stops the program.
    virtual void loadWindow();
    virtual void windowWillLoad() {}
    virtual void windowDidLoad() {}

private:
    void adoptWindow(const Ref<Window>& window);

    std::string m_windowNibName;
    Ref<Window> m_initialWindow;
    Outlet<Window> m_window;
    bool m_windowLoaded{false};
    bool m_loading{false};
    std::vector<Ref<foundation::Object>> m_topLevelObjects;
};

} // namespace appkit
