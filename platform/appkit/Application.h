#pragma once

#include <appkit/Event.h>
#include <appkit/Responder.h>

#include <foundation/Selector.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace appkit {

// What an application tells its delegate; the delegate is any object, called when it derives from this.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationDidResignActive(Application&) {}
};

// A session that waits for an answer: an application-modal alert or panel (runModal), or an alert or
// panel begun as a sheet. The answerer the driver installs receives each one on the main queue.
struct ModalRequest {
    enum class Kind { applicationModal, sheet };
    Kind kind{Kind::applicationModal};
    Ref<Window> window;
    // The Alert, OpenPanel or SavePanel that asks.
    Ref<foundation::Object> source;
};

// The one application object: windows and their order, key and main window, action dispatch along the
// responder chain, interface validation, the current event, beeps, modal sessions and termination.
// Nothing here needs a display; tests call resetForTesting() for a fresh one.
class Application : public Responder {
    VL_OBJECT(Application, Responder)
public:
    using ModalAnswerer = std::function<void(const ModalRequest&)>;

    static inline const std::string willTerminateNotification{"NSApplicationWillTerminateNotification"};
    static inline const std::string didBecomeActiveNotification{"NSApplicationDidBecomeActiveNotification"};
    static inline const std::string didResignActiveNotification{"NSApplicationDidResignActiveNotification"};

    static Ref<Application> shared();
    // Tests: a fresh application (no windows, no answerer, zero beeps, not terminated).
    static void resetForTesting();

    Ref<foundation::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<foundation::Object>& delegate) { m_delegate = delegate; }

    // Actions. A null target sends the action to the first object that answers it along the chain
    // that starts at the key window's first responder: responders up to the window, the window's
    // controller and delegate, then the main window's chain when it differs, the application and its
    // delegate. `from` is the sender.
    bool sendAction(foundation::Selector action, const Ref<foundation::Object>& to,
                    const Ref<foundation::Object>& from);
    // The object that would receive the action; `start` (a view a context menu was popped for, say)
    // replaces the key window's first responder as the start of the search.
    Ref<foundation::Object> targetForAction(foundation::Selector action,
                                            const Ref<foundation::Object>& to = nullptr,
                                            const Ref<foundation::Object>& from = nullptr,
                                            const Ref<Responder>& start = nullptr) const;
    // Tests: told of every action as it goes out to the target that takes it, with its sender, so that
    // a test can check in which order a person's gestures reached the code.
    using ActionObserver =
        std::function<void(foundation::Selector action, const Ref<foundation::Object>& target,
                           const Ref<foundation::Object>& sender)>;
    void setActionObserver(ActionObserver observer) { m_actionObserver = std::move(observer); }
    // Interface validation of a menu or toolbar item: the target (explicit or found along the chain)
    // must answer the action, and its validation must allow it.
    bool validate(const Ref<UserInterfaceItem>& item, const Ref<Responder>& start = nullptr) const;

    // Events
    const Event* currentEvent() const { return m_currentEvent ? &*m_currentEvent : nullptr; }
    void setCurrentEvent(std::optional<Event> event) { m_currentEvent = std::move(event); }
    // Makes the event current and hands it to its window.
    void sendEvent(const Event& event);

    // Windows, front to back among the visible ones.
    std::vector<Ref<Window>> windows() const;
    Ref<Window> keyWindow() const { return m_keyWindow.lock(); }
    Ref<Window> mainWindow() const { return m_mainWindow.lock(); }
    void updateWindows();

    // Feedback and life
    void beep() { ++m_beepCount; }
    int beepCount() const { return m_beepCount; }
    void terminate(const Ref<foundation::Object>& sender = nullptr);
    // What a person's Quit (terminate:, Ctrl-Q) asks: every window, front to back, is asked to close as
    // its close button asks it, a window showing a sheet through its sheet first. The run's owner ends
    // the program once no window is left and the work it waits for is done, so that no write is cut off;
    // a window that stays (it asks a question first) keeps it running.
    void quit(const Ref<foundation::Object>& sender = nullptr);
    bool isTerminated() const { return m_terminated; }
    bool isActive() const { return m_active; }
    void activate();
    void deactivate();
    Ref<Menu> mainMenu() const { return m_mainMenu; }
    void setMainMenu(const Ref<Menu>& menu) { m_mainMenu = menu; }
    // The context menu last popped, with the view it was popped for, until it is dismissed.
    Ref<Menu> contextMenu() const { return m_contextMenu; }
    Ref<View> contextMenuView() const { return m_contextMenuView.lock(); }

    // Modal sessions. runModal shows the window application-modally and runs a nested main loop until
    // stopModal/abortModal; the installed answerer is called for the session on the main queue. With
    // no answerer, or when the loop goes idle with no answer, the program stops with a message saying
    // so instead of hanging.
    ModalResponse runModal(const Ref<Window>& window, const Ref<foundation::Object>& source = nullptr);
    void stopModal(ModalResponse response);
    void abortModal() { stopModal(modalResponseAbort); }
    Ref<Window> modalWindow() const { return m_modalWindows.empty() ? nullptr : m_modalWindows.back(); }
    void setModalAnswerer(ModalAnswerer answerer) { m_answerer = std::move(answerer); }
    bool hasModalAnswerer() const { return static_cast<bool>(m_answerer); }
    // Hands a sheet request to the answerer, if one is installed, on the main queue.
    void offerToAnswerer(const ModalRequest& request);

protected:
    static void registerActions(foundation::ActionTable& table);
    Application() = default;

private:
    friend class Window;
    friend class Menu;
    void windowDidOrderFront(const Ref<Window>& window);
    void windowDidOrderOut(Window& window);
    void setKeyWindow(const Ref<Window>& window);
    void setMainWindow(const Ref<Window>& window);
    void setContextMenu(const Ref<Menu>& menu, const Ref<View>& view);
    std::vector<Ref<foundation::Object>> responderChain(const Ref<Responder>& start) const;

    Weak<foundation::Object> m_delegate;
    std::optional<Event> m_currentEvent;
    std::vector<Ref<Window>> m_windows;
    Weak<Window> m_keyWindow;
    Weak<Window> m_mainWindow;
    int m_beepCount{0};
    bool m_terminated{false};
    bool m_active{true};
    Ref<Menu> m_mainMenu;
    Ref<Menu> m_contextMenu;
    Weak<View> m_contextMenuView;
    std::vector<Ref<Window>> m_modalWindows;
    std::vector<std::optional<ModalResponse>> m_modalResponses;
    ModalAnswerer m_answerer;
    ActionObserver m_actionObserver;
};

// The platform's beep: counted by the shared application.
void beep();

} // namespace appkit
