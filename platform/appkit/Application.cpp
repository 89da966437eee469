/*
 * Routes actions, events and modal sessions through one shared application object. An action
 * without a target is offered along the responder chain, from the key window through the main
 * window to the application and its delegate, and validation finds its target by the same search.
 * The window list runs front to back and decides which window becomes key or main when one leaves.
 * A modal session pushes a window and an empty response, runs the main loop until stopModal fills
 * that response, then pops both.
 */
#include <appkit/Application.h>

#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/Panel.h>
#include <appkit/UserInterfaceItem.h>
#include <appkit/View.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>
#include <appkit/WindowServer.h>

#include <foundation/ActionTable.h>
#include <foundation/Fatal.h>
#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>

#include <algorithm>

namespace appkit {

namespace {

Ref<Application>& sharedSlot() {
    static Ref<Application> application;
    return application;
}

} // namespace

Ref<Application> Application::shared() {
    auto& slot = sharedSlot();
    if (!slot) slot = foundation::make<Application>();
    return slot;
}

void Application::resetForTesting() {
    auto& slot = sharedSlot();
    if (slot) {
        // Windows hold the application weakly only; dropping the list lets them go.
        auto windows = slot->m_windows;
        // The copy above keeps the windows alive until each is marked invisible; those held
        // nowhere else go at the end of this block.
        slot->m_windows.clear();
        for (auto& window : windows)
            window->m_visible = false;
    }
    slot = foundation::make<Application>();
}

void beep() {
    Application::shared()->beep();
}

// Actions

std::vector<Ref<foundation::Object>> Application::responderChain(const Ref<Responder>& start) const {
    // The order decides who gets an action: nearest responder first, then window, window
    // controller and window delegate. An object met twice keeps its first place.
    std::vector<Ref<foundation::Object>> chain;
    auto add = [&](const Ref<foundation::Object>& object) {
        if (object && std::find(chain.begin(), chain.end(), object) == chain.end()) chain.push_back(object);
    };
    auto walkWindow = [&](const Ref<Responder>& from, const Ref<Window>& window) {
        for (auto responder = from; responder; responder = responder->nextResponder())
            add(responder);
        if (window) {
            add(window);
            if (auto controller = window->windowController()) add(controller);
            add(window->delegate());
        }
    };
    Ref<Window> startWindow;
    if (start) {
        if (auto view = std::dynamic_pointer_cast<View>(start))
            startWindow = view->window();
        else if (auto window = std::dynamic_pointer_cast<Window>(start))
            startWindow = window;
        walkWindow(start, startWindow);
    } else if (auto key = keyWindow()) {
        startWindow = key;
        walkWindow(key->firstResponder(), key);
    }
    // The main window follows only when it is another one; a window that is both key and main is
    // walked once.
    if (auto main = mainWindow(); main && main != startWindow) walkWindow(main->firstResponder(), main);
    add(std::const_pointer_cast<Application>(selfRef<const Application>()));
    add(delegate());
    return chain;
}

Ref<foundation::Object> Application::targetForAction(foundation::Selector action,
                                                     const Ref<foundation::Object>& to,
                                                     const Ref<foundation::Object>&,
                                                     const Ref<Responder>& start) const {
    if (!action) return nullptr;
    // An explicit target that does not respond ends the search; the chain is not tried in its
    // place.
    if (to) return to->respondsTo(action) ? to : nullptr;
    for (auto& candidate : responderChain(start)) {
        if (candidate->respondsTo(action)) return candidate;
    }
    return nullptr;
}

bool Application::sendAction(foundation::Selector action, const Ref<foundation::Object>& to,
                             const Ref<foundation::Object>& from) {
    foundation::assertMainThread("Application::sendAction");
    Ref<Responder> start;
    // An item of a context menu starts the search at the view the menu was popped for.
    if (!to) {
        // Climbs to the nearest menu with a validation start, so that an item of a submenu finds
        // the view its root menu was popped for. Without one, the chain begins at the key window.
        if (auto menuItem = std::dynamic_pointer_cast<MenuItem>(from)) {
            for (auto menu = menuItem->menu(); menu; menu = menu->supermenu()) {
                if (auto view = menu->validationStart()) {
                    start = view;
                    break;
                }
            }
        }
    }
    auto target = targetForAction(action, to, from, start);
    if (!target) return false;
    // Told only of actions that found a target, and before that target runs.
    if (m_actionObserver) m_actionObserver(action, target, from);
    return target->perform(action, from);
}

bool Application::validate(const Ref<UserInterfaceItem>& item, const Ref<Responder>& start) const {
    if (!item || !item->action()) return false;
    auto target = targetForAction(item->action(), item->target(), nullptr, start);
    if (!target) return false;
    // Responders have validation methods of their own, one for menu items and one for the rest; a
    // target that is no responder answers validateAction.
    if (auto responder = std::dynamic_pointer_cast<Responder>(target)) {
        if (auto menuItem = std::dynamic_pointer_cast<MenuItem>(item))
            return responder->validateMenuItem(menuItem);
        return responder->validateUserInterfaceItem(item);
    }
    return target->validateAction(item->action(), item);
}

// Events

void Application::sendEvent(const Event& event) {
    foundation::assertMainThread("Application::sendEvent");
    auto window = event.window.lock();
    // An event with no window, or whose window has gone, goes to the key window.
    if (!window) window = keyWindow();
    m_currentEvent = event;
    if (window) window->sendEvent(event);
    m_currentEvent.reset();
    // Between events the toolbars take their validated state again, as on the platform.
    updateWindows();
}

// Windows

std::vector<Ref<Window>> Application::windows() const {
    // A copy, so that quit and deactivate can walk it while closing or ordering out windows
    // changes the list.
    return m_windows;
}

void Application::windowDidOrderFront(const Ref<Window>& window) {
    // Erased before it is inserted, so the list holds a window once, front first: C ordered front
    // in A, B, C gives C, A, B.
    std::erase(m_windows, window);
    m_windows.insert(m_windows.begin(), window);
}

void Application::windowDidOrderOut(Window& window) {
    // Out of the list first, so the searches below cannot choose it again. The list's reference
    // ends here while the window is used further on, so the caller must hold it.
    std::erase_if(m_windows, [&](const Ref<Window>& w) { return w.get() == &window; });
    if (m_keyWindow.lock().get() == &window) {
        window.resignKey();
        // Cleared before a successor is made key, so that setKeyWindow finds no old window and
        // does not make this one resign twice.
        m_keyWindow.reset();
        // The next visible window that can take key becomes key, as the platform does.
        for (auto& other : m_windows) {
            if (other->isVisible() && other->canBecomeKeyWindow()) {
                other->makeKeyWindow();
                break;
            }
        }
    }
    if (m_mainWindow.lock().get() == &window) {
        window.resignMain();
        m_mainWindow.reset();
        for (auto& other : m_windows) {
            if (other->isVisible() && other->canBecomeMainWindow() && !other->isSheet()) {
                other->makeMainWindow();
                break;
            }
        }
    }
}

void Application::setKeyWindow(const Ref<Window>& window) {
    auto old = m_keyWindow.lock();
    if (old == window) return;
    // Stored before either window is told, so that resignKey and becomeKey already find the new
    // key window. A null window leaves none key.
    m_keyWindow = window;
    if (old) old->resignKey();
    if (window) window->becomeKey();
}

void Application::setMainWindow(const Ref<Window>& window) {
    auto old = m_mainWindow.lock();
    if (old == window) return;
    m_mainWindow = window;
    if (old) old->resignMain();
    if (window) window->becomeMain();
}

void Application::updateWindows() {
    for (auto& window : m_windows)
        window->update();
}

void Application::setContextMenu(const Ref<Menu>& menu, const Ref<View>& view) {
    m_contextMenu = menu;
    m_contextMenuView = view;
}

// Life

void Application::registerActions(foundation::ActionTable& table) {
    // The action only asks the windows to close; ending the run loop is left to terminate.
    table.add("terminate:", &Application::quit);
}

void Application::quit(const Ref<foundation::Object>& sender) {
    for (const auto& window : windows()) {
        // A sheet answers through its parent, which asks it first.
        if (window->isVisible() && !window->isSheet()) window->performClose(sender);
    }
}

void Application::terminate(const Ref<foundation::Object>&) {
    if (m_terminated) return;
    // Observers and the delegate hear of the end before the flag is set and the loop is told to
    // stop.
    foundation::NotificationCenter::defaultCenter().post(willTerminateNotification, selfRef());
    if (auto d = dynamic_cast<ApplicationDelegate*>(delegate().get())) d->applicationWillTerminate(*this);
    m_terminated = true;
    foundation::RunLoop::main().stop();
}

void Application::activate() {
    if (m_active) return;
    m_active = true;
    foundation::NotificationCenter::defaultCenter().post(didBecomeActiveNotification, selfRef());
    if (auto d = dynamic_cast<ApplicationDelegate*>(delegate().get())) d->applicationDidBecomeActive(*this);
}

void Application::deactivate() {
    if (!m_active) return;
    m_active = false;
    // Panels go before the notice, so its observers find them already ordered out.
    for (auto& window : windows()) {
        if (auto panel = std::dynamic_pointer_cast<Panel>(window); panel && panel->hidesOnDeactivate())
            panel->orderOut();
    }
    foundation::NotificationCenter::defaultCenter().post(didResignActiveNotification, selfRef());
    if (auto d = dynamic_cast<ApplicationDelegate*>(delegate().get())) d->applicationDidResignActive(*this);
}

// Modal sessions

void Application::offerToAnswerer(const ModalRequest& request) {
    if (!m_answerer) return;
    Weak<Application> weakApp = weakSelf<Application>();
    // Deferred to the loop, so runModal is already waiting when the answerer is called. The tests
    // are made there because the application or its answerer may have gone meanwhile.
    foundation::RunLoop::main().async([weakApp, request] {
        if (auto app = weakApp.lock(); app && app->m_answerer) app->m_answerer(request);
    });
}

ModalResponse Application::runModal(const Ref<Window>& window, const Ref<foundation::Object>& source) {
    foundation::assertMainThread("Application::runModal");
    if (!window) foundation::fatal("Application::runModal needs a window");
    if (!m_answerer)
        foundation::fatal("An application-modal session began with nobody to answer it: install an answerer "
                          "with Application::setModalAnswerer before running an alert or panel modally");
    m_modalWindows.push_back(window);
    m_modalResponses.emplace_back();
    // This session's place, counted from one: a session begun inside another gets depth 2 and
    // waits on m_modalResponses[1]. The inner call returns first, so the outer one resumes with
    // the stack back at its own depth.
    std::size_t depth = m_modalResponses.size();
    window->makeKeyAndOrderFront();
    if (auto* server = WindowServer::current()) server->modalSessionDidBegin(*window);
    offerToAnswerer({ModalRequest::Kind::applicationModal, window, source});
    bool answered = foundation::RunLoop::main().runUntil(
        [&] { return m_modalResponses.size() >= depth && m_modalResponses[depth - 1].has_value(); }, 3600);
    if (!answered)
        foundation::fatal(
            "An application-modal session ended with no answer: its answerer neither stopped the "
            "session nor answered the alert or panel");
    ModalResponse response = *m_modalResponses[depth - 1];
    m_modalResponses.resize(depth - 1);
    m_modalWindows.resize(depth - 1);
    if (auto* server = WindowServer::current()) server->modalSessionDidEnd(*window);
    window->orderOut();
    return response;
}

// The first answer stands: a second call before runModal has popped the session changes nothing,
// and with no session running the call is ignored.
void Application::stopModal(ModalResponse response) {
    if (m_modalResponses.empty()) return;
    // Only the innermost session ends.
    if (!m_modalResponses.back()) m_modalResponses.back() = response;
}

} // namespace appkit
