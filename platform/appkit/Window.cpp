/*
 * Implements a window's life from creation to close: its geometry and content, showing and
 * closing, key focus, text editing, sheets and event delivery. Input enters through sendEvent,
 * which finds a view by position or hands keys to the first responder, unless an attached sheet
 * blocks it. State changes are stored first and then told to the delegate, the notification center
 * and, for a visible window, the window server. Delegates and completions can call back into the
 * window, so several methods hold a reference to it and settle their fields before calling out.
 */
#include <appkit/Window.h>

#include <appkit/AccessibilityObserver.h>
#include <appkit/Application.h>
#include <appkit/FocusRing.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/KeyEquivalents.h>
#include <appkit/KeyViewLoop.h>
#include <appkit/LayoutGrowth.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>
#include <appkit/ScrollView.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/TitlebarView.h>
#include <appkit/Toolbar.h>
#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/WindowController.h>

#include <foundation/NotificationCenter.h>

#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <cmath>

namespace appkit {

using graphics::Rect;
using graphics::Size;

Window::Window() = default;

// Both frames start equal, so restorableFrame() has an answer before the first setFrame().
Window::Window(const Rect& contentRect, WindowStyleMask style)
    : m_styleMask(style), m_frame(contentRect), m_restorableFrame(contentRect) {}

void Window::didInit() {
    Responder::didInit();
    // The default content view is made here because setContentView needs selfRef(), which a
    // constructor cannot use yet. A content view that is already set is kept.
    if (!m_contentView) setContentView(foundation::make<View>());
}

void Window::deinit() {
    // A view can outlive the window when someone else holds it, so both trees lose their link to
    // the window first.
    if (m_contentView) m_contentView->setWindowRecursively(nullptr);
    if (m_titlebarView) m_titlebarView->setWindowRecursively(nullptr);
    Responder::deinit();
}

void Window::registerProperties(PropertyTable& table) {
    table.add("title", &Window::setTitle);
    table.add("subtitle", &Window::setSubtitle);
    table.add("identifier", &Window::setIdentifier);
    table.add("styleMask", &Window::setStyleMask);
    table.add("titleVisibility", &Window::setTitleVisibility);
    table.add("titlebarAppearsTransparent", &Window::setTitlebarAppearsTransparent);
    table.add("toolbarStyle", &Window::setToolbarStyle);
    table.add("titlebarSeparatorStyle", &Window::setTitlebarSeparatorStyle);
    table.add("movableByWindowBackground", &Window::setMovableByWindowBackground);
    table.add("minSize", &Window::setMinSize);
    table.add("maxSize", &Window::setMaxSize);
    // setFrame has a second, defaulted parameter, and a member pointer does not carry defaults, so
    // a lambda makes it a one-argument setter.
    table.add("frame",
              std::function<void(Window&, Rect)>([](Window& window, Rect frame) { window.setFrame(frame); }));
    table.add("contentSize", &Window::setContentSize);
    table.add("contentView", ValueKind::object,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  static_cast<Window&>(object).setContentView(context.buildAs<View>(value, "contentView"));
              });
    table.add("toolbar", ValueKind::object,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  static_cast<Window&>(object).setToolbar(context.buildAs<Toolbar>(value, "toolbar"));
              });
    table.add("hiddenStandardButtons", ValueKind::any,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  if (!value.is_array())
                      context.fail("hiddenStandardButtons must be a list of button numbers");
                  // The list only hides: a button it does not name keeps the state it had.
                  for (auto& button : value)
                      static_cast<Window&>(object).setStandardButtonHidden(
                          interfaceValue<WindowButton>(button), true);
              });
}

void Window::registerActions(foundation::ActionTable& table) {
    table.add<Window>("selectNextKeyView:", &Window::selectNextKeyView);
    table.add<Window>("selectPreviousKeyView:", &Window::selectPreviousKeyView);
    // Tab from a view that does not type it (a table, say) moves the focus on.
    table.add<Window>("insertTab:", &Window::selectNextKeyView,
                      foundation::ActionTable::Validation::alwaysOff);
    table.add<Window>("insertBacktab:", &Window::selectPreviousKeyView,
                      foundation::ActionTable::Validation::alwaysOff);
    // Escape that no button took: a sheet or modal window ends as cancelled; another passes it on.
    table.add<Window>("cancelOperation:", &Window::cancelOperation,
                      foundation::ActionTable::Validation::alwaysOff);
    // Ctrl-W, as the File menu's Close: a window without a close button refuses it.
    table.add<Window>("performClose:", &Window::performClose, &Window::hasCloseButton);
}

void Window::registerOutlets(OutletTable& table) {
    table.addSetter<Window>("delegate",
                            [](Window& window, const Ref<foundation::Object>& d) { window.setDelegate(d); });
    table.addSetter<Window, Responder>("initialFirstResponder", [](Window& window, const Ref<Responder>& r) {
        window.setInitialFirstResponder(r);
    });
}

Ref<Window> Window::withContentViewController(const Ref<ViewController>& controller) {
    auto view = controller->view();
    // The window starts at the size of the controller's view. If that size is empty the frame
    // stays empty, since setContentViewController adopts only a size that is not.
    auto window =
        foundation::make<Window>(Rect({0, 0}, view->frame().size),
                                 windowStyle::titled | windowStyle::closable | windowStyle::resizable);
    window->setContentViewController(controller);
    window->setTitle(controller->title());
    return window;
}

void Window::setTitle(std::string title) {
    // An equal title stops here, so setting it repeatedly costs no redraw and no message to the
    // server.
    if (m_title == title) return;
    m_title = std::move(title);
    // The title area draws the title and the subtitle; the desktop's frame shows the title too.
    if (m_titlebarView) m_titlebarView->setNeedsDisplay();
    noteChange(WindowChange::title);
}

void Window::setSubtitle(std::string subtitle) {
    if (m_subtitle == subtitle) return;
    m_subtitle = std::move(subtitle);
    if (m_titlebarView) m_titlebarView->setNeedsDisplay();
}

void Window::setStyleMask(WindowStyleMask mask) {
    if (m_styleMask == mask) return;
    m_styleMask = mask;
    noteChange(WindowChange::style);
}

void Window::setMinSize(graphics::Size size) {
    if (m_minSize == size) return;
    m_minSize = size;
    noteChange(WindowChange::minSize);
}

// Takes the larger value on each axis separately: a min size of 300 by 200 and a content minimum
// of 250 by 260 give 300 by 260.
graphics::Size Window::minimumFrameSize() const {
    auto least = m_minSize;
    if (m_contentView) {
        const auto content = m_contentView->minimumLayoutSize();
        least = {std::max(least.width, content.width), std::max(least.height, content.height)};
    }
    return least;
}

// An axis along which no content grows is capped at the present size, so the answer changes with
// the frame. With the default max size, a 480 by 320 frame and content that grows only
// horizontally, the result is 1000000 by 320. A max size below the present size still wins,
// because the smaller value is taken.
graphics::Size Window::maximumFrameSize() const {
    auto most = m_maxSize;
    if (!m_contentView) return most;
    if (!subviewsGrowAlong(*m_contentView, LayoutOrientation::horizontal))
        most.width = std::min(most.width, m_frame.width());
    if (!subviewsGrowAlong(*m_contentView, LayoutOrientation::vertical))
        most.height = std::min(most.height, m_frame.height());
    return most;
}

void Window::setStandardButtonHidden(WindowButton button, bool hidden) {
    if (hidden)
        m_hiddenButtons.insert(button);
    else
        m_hiddenButtons.erase(button);
    // Sent as a style change even when the button was already in the wanted state.
    noteChange(WindowChange::style);
}

void Window::noteChange(WindowChange change) {
    // Changes made while the window is hidden are not kept for later; orderFront hands the server
    // the window itself, with its current values.
    if (!m_visible) return;
    if (auto* server = WindowServer::current()) server->windowDidChange(*this, change);
}

// Null when the delegate is gone or does not derive from WindowDelegate. The locked reference ends
// with this statement, so the pointer keeps nothing alive; callers fetch it anew for each message
// instead of storing it.
WindowDelegate* Window::windowDelegate() const {
    return dynamic_cast<WindowDelegate*>(m_delegate.lock().get());
}

void Window::post(const std::string& notification) {
    foundation::NotificationCenter::defaultCenter().post(notification, selfRef());
}

// Geometry

void Window::setFrame(const Rect& frame, bool) {
    // Both comparisons need the old frame, so they come before it is overwritten. `moved` covers
    // the whole rectangle and is true for a mere resize too.
    Size old = m_frame.size;
    bool moved = m_frame != frame;
    m_frame = frame;
    // A frame set while zoomed, tiled or full screen is not remembered: a window of 480 by 320
    // that is zoomed to 1920 by 1080 still has 480 by 320 to go back to, provided the placement
    // was changed before the frame.
    if (m_placement == WindowPlacement::normal && !isFullScreen()) m_restorableFrame = frame;
    // The content lies in base coordinates, so its origin is zero wherever the window is.
    if (m_contentView) m_contentView->setFrame(Rect({0, 0}, frame.size));
    // A move alone skips layout and the resize messages. On a resize the views are laid out before
    // the delegate and observers hear, so they see the new places.
    if (old != frame.size) {
        if (m_contentView) m_contentView->layoutSubtreeIfNeeded();
        if (auto controller = m_contentViewController) controller->layoutView();
        if (auto d = windowDelegate()) d->windowDidResize(*this);
        post(didResizeNotification);
    }
    if (moved) noteChange(WindowChange::frame);
}

void Window::performLiveResize(const Rect& frame) {
    performLiveResize(std::vector<Rect>{frame});
}

// Start and end are announced once however many frames lie between, even for an empty list. The
// flag is already cleared when the end is announced, so inLiveResize() is true during the start
// messages and false during the end messages.
void Window::performLiveResize(const std::vector<Rect>& frames) {
    m_inLiveResize = true;
    if (auto d = windowDelegate()) d->windowWillStartLiveResize(*this);
    post(willStartLiveResizeNotification);
    for (const auto& frame : frames)
        setFrame(frame);
    m_inLiveResize = false;
    if (auto d = windowDelegate()) d->windowDidEndLiveResize(*this);
    post(didEndLiveResizeNotification);
}

void Window::toggleFullScreen(const Ref<foundation::Object>&) {
    // Keeps the window alive while the delegate and observers run.
    auto self = selfRef<Window>();
    if (!isFullScreen()) {
        if (auto d = windowDelegate()) d->windowWillEnterFullScreen(*this);
        // The bit changes between the two delegate calls: isFullScreen() is false in the
        // will-enter call and true in the did-enter call. Leaving mirrors this. The mask is
        // written directly, so setStyleMask's message to the server is not sent.
        m_styleMask |= windowStyle::fullScreen;
        if (auto d = windowDelegate()) d->windowDidEnterFullScreen(*this);
        post(didEnterFullScreenNotification);
    } else {
        if (auto d = windowDelegate()) d->windowWillExitFullScreen(*this);
        m_styleMask &= ~windowStyle::fullScreen;
        if (auto d = windowDelegate()) d->windowDidExitFullScreen(*this);
        post(didExitFullScreenNotification);
    }
}

// Content

void Window::setContentView(const Ref<View>& view) {
    if (m_contentView == view) return;
    if (m_contentView) m_contentView->setWindowRecursively(nullptr);
    m_contentView = view;
    if (view) {
        // The view leaves any old superview before it gets its frame and window here, so it ends
        // up as the root of this window's tree and not in two trees.
        view->removeFromSuperview();
        view->setFrame(Rect({0, 0}, m_frame.size));
        view->setWindowRecursively(selfRef<Window>());
    }
}

void Window::setContentViewController(const Ref<ViewController>& controller) {
    if (m_contentViewController == controller) return;
    // Appear and disappear calls go out only while the window shows; for a hidden one, setVisible
    // makes the appear call later.
    if (m_contentViewController && m_visible) m_contentViewController->noteDisappear();
    m_contentViewController = controller;
    // Without a controller the present content view stays in place.
    if (controller) {
        auto view = controller->view();
        auto size = view->frame().size;
        // The window takes the size of the view, not the reverse. The size is written directly, so
        // no resize message goes out; an empty size keeps the window as it is. This must precede
        // setContentView, which fits the view to m_frame.
        if (!size.isEmpty()) m_frame.size = m_restorableFrame.size = size;
        setContentView(view);
        if (m_visible) controller->noteAppear();
    }
}

void Window::setToolbar(const Ref<Toolbar>& toolbar) {
    m_toolbar = toolbar;
    if (toolbar) toolbar->attach(selfRef<Window>());
    // Called for its effect: an existing title area is refitted to the new toolbar, or hidden when
    // there is none. One that does not exist yet is left for the first later call that needs it.
    if (m_titlebarView) titlebarView();
    // The frame itself is unchanged, but the title area's height, and with it displaySize(), may
    // not be.
    noteChange(WindowChange::frame);
}

double Window::titlebarHeight() const {
    // Zero unless the window is titled and has a visible toolbar. Of the toolbar styles only
    // unifiedCompact gets the lower height.
    if (!(m_styleMask & windowStyle::titled) || !m_toolbar || !m_toolbar->isVisible()) return 0;
    return m_toolbarStyle == ToolbarStyle::unifiedCompact ? TitlebarView::compactHeight
                                                          : TitlebarView::unifiedHeight;
}

graphics::Rect Window::titlebarRect() const {
    const double height = titlebarHeight();
    const bool under = (m_styleMask & windowStyle::fullSizeContentView) != 0;
    // With y upward, the area sits on top of the content or covers its upper edge. For a frame 320
    // high and a title area of, say, 50, y is 320 normally and 270 with a full-size content view.
    return {0, under ? m_frame.height() - height : m_frame.height(), m_frame.width(), height};
}

graphics::Size Window::displaySize() const {
    if (m_styleMask & windowStyle::fullSizeContentView) return m_frame.size;
    // Only a title area above the content adds height: in the same example the window draws 370
    // high, but 320 when the area lies over the content.
    return {m_frame.width(), m_frame.height() + titlebarHeight()};
}

// More than a getter: it creates the title area on first need and refits it on each later call, so
// callers also use it just to refresh. When no title area is due it returns null but keeps the
// hidden view for reuse.
Ref<View> Window::titlebarView() {
    if (titlebarHeight() <= 0) {
        if (m_titlebarView) m_titlebarView->setHidden(true);
        return nullptr;
    }
    if (!m_titlebarView) {
        m_titlebarView = foundation::make<TitlebarView>(selfRef<Window>());
        m_titlebarView->setWindowRecursively(selfRef<Window>());
    }
    m_titlebarView->setHidden(false);
    m_titlebarView->setFrame(titlebarRect());
    m_titlebarView->update();
    return m_titlebarView;
}

Ref<View> Window::viewAt(graphics::Point location) {
    // The title area is asked first because it can overlap the content. A point inside it never
    // falls through to the content, even when its hit test finds nothing.
    if (auto bar = titlebarView(); bar && bar->frame().contains(location)) return bar->hitTest(location);
    return m_contentView ? m_contentView->hitTest(location) : nullptr;
}

// Ordering

bool Window::isKeyWindow() const {
    return Application::shared()->keyWindow().get() == this;
}

bool Window::isMainWindow() const {
    return Application::shared()->mainWindow().get() == this;
}

bool Window::canBecomeKeyWindow() const {
    // A sheet may take the keys without a title bar, which is why attachSheet sets the parent
    // before it makes the sheet key.
    return (m_styleMask & windowStyle::titled) != 0 || isSheet();
}

bool Window::canBecomeMainWindow() const {
    return m_visible && (m_styleMask & windowStyle::titled) != 0 && !isSheet();
}

void Window::setVisible(bool visible) {
    // Only a real change passes, so the controller's appear and disappear calls alternate.
    if (m_visible == visible) return;
    m_visible = visible;
    if (m_contentViewController) {
        if (visible)
            m_contentViewController->noteAppear();
        else
            m_contentViewController->noteDisappear();
    }
}

void Window::orderFront(const Ref<foundation::Object>&) {
    // Read before setVisible changes it; the layout and initial focus below belong to the first
    // showing and not to a mere raise.
    bool wasVisible = m_visible;
    setVisible(true);
    Application::shared()->windowDidOrderFront(selfRef<Window>());
    // Layout comes before the choice of focus, so the views have their places when the key view
    // loop looks at them.
    if (!wasVisible && m_contentView) m_contentView->layoutSubtreeIfNeeded();
    // A window first shown with nothing focused takes the keys where a person would start typing.
    if (!wasVisible && !m_firstResponder.lock()) KeyViewLoop::focusInitially(*this);
    if (auto* server = WindowServer::current()) server->windowDidOrderFront(*this);
}

void Window::makeKeyWindow() {
    if (!canBecomeKeyWindow()) return;
    Application::shared()->setKeyWindow(selfRef<Window>());
}

void Window::makeMainWindow() {
    if (!canBecomeMainWindow()) return;
    Application::shared()->setMainWindow(selfRef<Window>());
}

void Window::makeKeyAndOrderFront(const Ref<foundation::Object>& sender) {
    // Must come first: canBecomeMainWindow refuses a window that is not visible.
    orderFront(sender);
    makeKeyWindow();
    makeMainWindow();
}

void Window::orderOut(const Ref<foundation::Object>&) {
    if (!m_visible) return;
    // The application or the server may drop a reference to the window on the way out, so one is
    // held until the method ends.
    auto self = selfRef<Window>();
    setVisible(false);
    Application::shared()->windowDidOrderOut(*this);
    if (auto* server = WindowServer::current()) server->windowDidOrderOut(*this);
}

void Window::performClose(const Ref<foundation::Object>& sender) {
    auto self = selfRef<Window>();
    // The sheets first, each as its own close button would close it; one that stays keeps the window.
    while (auto sheet = m_attachedSheet) {
        sheet->performClose(sender);
        // Still attached means the sheet refused to close, and the window stays as well. If it
        // ended, endSheet may have attached the next queued sheet, which the loop then closes in
        // turn.
        if (m_attachedSheet == sheet) return;
    }
    // This path puts windowShouldClose to the delegate in endAsCancelled, so returning here keeps
    // the question below from being asked a second time.
    if (answersCloseAsCancel()) {
        cancelFromCloseRequest();
        return;
    }
    if (auto d = windowDelegate(); d && !d->windowShouldClose(*this)) return;
    close();
}

bool Window::answersCloseAsCancel() const {
    return isSheet() || Application::shared()->modalWindow().get() == this;
}

void Window::cancelFromCloseRequest() {
    // What Escape does: the button it presses, else the window's own cancel. A field being edited does
    // not keep it, as it would keep Escape to end its editing.
    if (KeyEquivalents::offerToButtons(m_contentView, Event::key(keycode::escape, "\x1b"))) return;
    endAsCancelled();
}

void Window::cancelOperation(const Ref<foundation::Object>& sender) {
    if (!answersCloseAsCancel()) {
        // On up the chain: a window's controller, or the popover the window shows.
        if (auto next = nextResponder(); !next || !next->tryToPerform("cancelOperation:", sender)) beep();
        return;
    }
    endAsCancelled();
}

void Window::endAsCancelled() {
    auto self = selfRef<Window>();
    // The delegate says whether the window may go (an alert answers with its only button, or stays):
    // gone, it ends as cancelled, and what it was modal for takes input again.
    if (auto d = windowDelegate(); d && !d->windowShouldClose(*this)) return;
    // A sheet ends through its parent, so that its completion receives the cancel response and the
    // next queued sheet can follow. That path only orders the sheet out: close() and its
    // will-close messages are not used.
    if (auto parent = sheetParent()) {
        parent->endSheet(self, modalResponseCancel);
        return;
    }
    // Ends the modal session before the window goes; a window that is not modal by now is simply
    // closed.
    if (Application::shared()->modalWindow() == self) Application::shared()->abortModal();
    close();
}

// Closes without asking; performClose is the one that asks the delegate. The will-close messages
// go out while the window still shows, and also when it was already hidden, in which case orderOut
// has nothing left to do.
void Window::close() {
    auto self = selfRef<Window>();
    if (auto d = windowDelegate()) d->windowWillClose(*this);
    post(willCloseNotification);
    orderOut();
}

void Window::displayIfNeeded() {
    if (!isVisible()) return;
    if (auto* server = WindowServer::current()) server->windowDisplayIfNeeded(*this);
}

void Window::layoutIfNeeded() {
    if (m_contentView) m_contentView->layoutSubtreeIfNeeded();
    // Here, before the frame draws: damage found while drawing is not drawn in that frame.
    updateFocusRing();
}

void Window::update() {
    if (m_toolbar) m_toolbar->validateVisibleItems();
    if (m_titlebarView) titlebarView();
    updateFocusRing();
}

void Window::updateFocusRing() {
    // No ring becomes the zero rectangle, so that one comparison covers appearing, moving and
    // vanishing.
    const auto covered = FocusRing::coveredRect(*this).value_or(Rect::zero());
    if (covered == m_focusRingRect) return;
    auto* server = m_visible ? WindowServer::current() : nullptr;
    // The old place is marked for redraw to erase the ring and the new one to draw it. A hidden
    // window only records the place.
    if (server && !m_focusRingRect.isEmpty()) server->windowNeedsDisplay(*this, m_focusRingRect);
    m_focusRingRect = covered;
    if (server && !covered.isEmpty()) server->windowNeedsDisplay(*this, covered);
}

void Window::becomeKey() {
    // The ring depends on the key state, so it is brought up to date before the delegate and
    // observers hear.
    updateFocusRing();
    if (auto d = windowDelegate()) d->windowDidBecomeKey(*this);
    post(didBecomeKeyNotification);
}

void Window::resignKey() {
    updateFocusRing();
    if (auto d = windowDelegate()) d->windowDidResignKey(*this);
    post(didResignKeyNotification);
}

void Window::becomeMain() {
    if (auto d = windowDelegate()) d->windowDidBecomeMain(*this);
    post(didBecomeMainNotification);
}

void Window::resignMain() {
    if (auto d = windowDelegate()) d->windowDidResignMain(*this);
    post(didResignMainNotification);
}

// First responder and editing

Ref<Responder> Window::firstResponder() const {
    if (auto first = m_firstResponder.lock()) return first;
    // With no view focused, or with the focused one destroyed, the window itself answers, so
    // callers can send keys and text without a null check.
    return std::const_pointer_cast<Window>(selfRef<const Window>());
}

bool Window::makeFirstResponder(const Ref<Responder>& responder) {
    auto current = m_firstResponder.lock();
    if (current == responder) return true;
    // A refusal leaves the focus as it was, and nobody is notified.
    if (current && !current->resignFirstResponder()) return false;
    // Cleared before the new responder is asked, for two reasons: a role handed on inside
    // becomeFirstResponder can then be recognised below, and if the new one refuses, the window is
    // left as first responder instead of the one that already resigned.
    m_firstResponder.reset();
    // Told once the role has moved, also when nobody took it.
    struct Notice {
        Window& window;
        // Runs at each return below, after the role has settled, whether the change succeeded or
        // not.
        ~Notice() {
            if (auto* observer = AccessibilityObserver::current()) observer->firstResponderDidChange(window);
        }
    } notice{*this};
    // The window as first responder is stored as an empty reference, which firstResponder() turns
    // back into the window.
    if (!responder || responder.get() == this) {
        updateFocusRing();
        return true;
    }
    if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder()) {
        updateFocusRing();
        return false;
    }
    // becomeFirstResponder may have handed the role on (a text field to the field editor).
    if (!m_firstResponder.lock()) m_firstResponder = responder;
    updateFocusRing();
    return true;
}

Ref<TextView> Window::fieldEditor(bool create, const Ref<foundation::Object>&) {
    // Made once and then shared by the window's fields. The second parameter plays no part in the
    // choice.
    if (!m_fieldEditor && create) {
        m_fieldEditor = foundation::make<TextView>();
        m_fieldEditor->setFieldEditor(true);
    }
    return m_fieldEditor;
}

void Window::setBackingScaleFactor(double scale) {
    // Zero, negative, infinite and NaN scales are ignored, and the last valid one stays.
    if (std::isfinite(scale) && scale > 0) m_backingScaleFactor = scale;
}

bool Window::endEditing() {
    if (!m_fieldEditor || m_firstResponder.lock() != m_fieldEditor) return true;
    // Moving the focus to the window makes the editor resign, and its refusal comes back as false.
    return makeFirstResponder(selfRef<Window>());
}

void Window::endEditingFor(const Ref<foundation::Object>& object) {
    if (!m_fieldEditor) return;
    auto client = m_fieldEditor->fieldEditorClient();
    // Nothing happens when no control is being edited, or when the caller named a different one.
    if (!client || (object && object != client)) return;
    client->commitFieldEditor();
    // Unlike endEditing, this does not ask the editor to resign, so it cannot be refused. The
    // check follows the commit because committing may already have moved the focus.
    if (m_firstResponder.lock() == m_fieldEditor) m_firstResponder.reset();
}

void Window::inputText(const std::string& text) {
    // Empty text is dropped here, while inputMarkedText passes it on, since there it ends the
    // composition.
    if (m_attachedSheet || text.empty()) return;
    firstResponder()->insertText(text);
}

void Window::inputMarkedText(const std::string& text, std::size_t caret) {
    if (m_attachedSheet) return;
    auto editor = std::dynamic_pointer_cast<TextView>(firstResponder());
    if (!editor) return;
    // From characters to the byte offset where the caret-th one starts.
    std::size_t offset = 0;
    for (std::size_t seen = 0; offset < text.size(); ++offset) {
        // In UTF-8, bytes of the form 10xxxxxx continue a character and are not counted.
        if ((static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) continue;
        // For "aéb" (four bytes) and caret 2, offsets 0 and 1 start characters 0 and 1, offset 2
        // is a continuation byte, and offset 3 starts character 2, so the loop stops at 3. A caret
        // past the last character gives the length of the text.
        if (seen++ == caret) break;
    }
    editor->setMarkedText(text, {offset, 0});
}

Ref<View> Window::editedView() const {
    if (!m_fieldEditor || m_firstResponder.lock() != m_fieldEditor) return nullptr;
    return m_fieldEditor->fieldEditorClient();
}

void Window::selectKeyView(const Ref<View>& from, bool forward) {
    auto next = KeyViewLoop(*this).following(from, forward);
    if (!next) return;
    // Set only around the change of focus, so that the view can read the direction while it
    // becomes first responder; a later click or call finds `direct` again.
    m_keyViewSelectionDirection =
        forward ? SelectionDirection::selectingNext : SelectionDirection::selectingPrevious;
    makeFirstResponder(next);
    m_keyViewSelectionDirection = SelectionDirection::direct;
}

void Window::selectNextKeyView(const Ref<foundation::Object>&) {
    // While a field is edited the first responder is the shared field editor, so the search starts
    // from the edited control instead. If the window itself has the focus, the cast gives null and
    // the loop gets no starting view.
    auto current = editedView();
    if (!current) current = std::dynamic_pointer_cast<View>(firstResponder());
    selectKeyView(current, true);
}

void Window::selectPreviousKeyView(const Ref<foundation::Object>&) {
    auto current = editedView();
    if (!current) current = std::dynamic_pointer_cast<View>(firstResponder());
    selectKeyView(current, false);
}

// Sheets

void Window::beginSheet(const Ref<Window>& sheet, SheetCompletion completion) {
    if (!sheet || sheet.get() == this) return;
    if (m_attachedSheet) {
        // Queued sheets are shown in the order they were asked for, each with its own completion.
        m_queuedSheets.emplace_back(sheet, std::move(completion));
        return;
    }
    attachSheet(sheet, std::move(completion));
}

void Window::attachSheet(const Ref<Window>& sheet, SheetCompletion completion) {
    if (auto d = windowDelegate()) d->windowWillBeginSheet(*this);
    post(willBeginSheetNotification);
    m_attachedSheet = sheet;
    m_sheetCompletion = std::move(completion);
    // The parent owns the sheet and the sheet refers back weakly, which avoids an ownership cycle.
    // The link must exist before makeKeyWindow, or an untitled sheet would be refused the keys.
    sheet->m_sheetParent = weakSelf<Window>();
    sheet->orderFront();
    sheet->makeKeyWindow();
}

void Window::endSheet(const Ref<Window>& sheet, ModalResponse returnCode) {
    if (!sheet || sheet != m_attachedSheet) {
        // A sheet still waiting is taken out of the queue without ever being shown, and its
        // completion does not run.
        std::erase_if(m_queuedSheets, [&](auto& queued) { return queued.first == sheet; });
        return;
    }
    auto self = selfRef<Window>();
    // The completion moves to a local and the sheet fields are cleared before anyone is called, so
    // the delegate or the completion can begin another sheet at once without it being queued
    // behind the one that just ended.
    auto completion = std::move(m_sheetCompletion);
    m_sheetCompletion = {};
    m_attachedSheet = nullptr;
    sheet->m_sheetParent.reset();
    sheet->orderOut();
    if (isVisible()) makeKeyWindow();
    if (auto d = windowDelegate()) d->windowDidEndSheet(*this);
    post(didEndSheetNotification);
    if (completion) completion(returnCode);
    // A sheet begun by the delegate, an observer or the completion goes first; the queue then
    // waits until that one ends.
    if (!m_attachedSheet && !m_queuedSheets.empty()) {
        // Taken out of the queue before attaching, since the callbacks in attachSheet may change
        // the queue.
        auto next = std::move(m_queuedSheets.front());
        m_queuedSheets.pop_front();
        attachSheet(next.first, std::move(next.second));
    }
}

// Events

Cursor Window::cursorAt(graphics::Point location) {
    if (m_attachedSheet) return Cursor::arrow;
    for (auto view = viewAt(location); view; view = view->superview()) {
        if (auto cursor = view->cursorAt(view->convertPointFrom(location, nullptr))) return *cursor;
    }
    return Cursor::arrow;
}

void Window::sendEvent(const Event& event) {
    // A handler may close the window and drop its last other reference, so one is held until the
    // event is done.
    auto self = selfRef<Window>();
    // A window that shows a sheet is blocked until the sheet ends: its content takes no clicks, wheel
    // or keys; the sheet answers the keys instead.
    if (m_attachedSheet) {
        switch (event.type) {
        case EventType::leftMouseDown:
        case EventType::rightMouseDown:
            // Forgets any earlier press, so the drags and release that follow this blocked click
            // reach no view.
            m_mouseDownView.reset();
            return;
        case EventType::scrollWheel:
        case EventType::magnify:
        case EventType::rotate:
            return;
        case EventType::keyDown:
        case EventType::keyUp: {
            // Keys typed before the desktop moved the focus to the sheet are the sheet's.
            auto sheet = m_attachedSheet;
            sheet->sendEvent(event);
            return;
        }
        // Releases and drags go on to the code below: a view pressed before the sheet appeared
        // still gets the end of its press. Pointer moves go on too, so that the last scroll view
        // learns the pointer has left.
        default:
            break;
        }
    }
    switch (event.type) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown: {
        Ref<View> hit = viewAt(event.locationInWindow);
        // Stored even when nothing was hit, which clears the previous press. Drags and releases go
        // to this view wherever the pointer is by then.
        m_mouseDownView = hit;
        if (!hit) return;
        if (event.type == EventType::leftMouseDown) {
            // A click into the field being edited goes on with its editing: the field places the caret.
            if (hit->acceptsFirstResponder() && hit->focusesOnClick() && hit != editedView())
                makeFirstResponder(hit);
            // Sent whether or not the view took the focus.
            hit->mouseDown(event);
        } else {
            hit->rightMouseDown(event);
        }
        return;
    }
    case EventType::leftMouseUp:
    case EventType::leftMouseDragged:
    case EventType::rightMouseUp:
    case EventType::rightMouseDragged: {
        // The reference is weak: if the pressed view was destroyed in the meantime, the rest of
        // the gesture is dropped.
        auto view = m_mouseDownView.lock();
        if (!view) return;
        if (event.type == EventType::leftMouseUp)
            view->mouseUp(event);
        else if (event.type == EventType::leftMouseDragged)
            view->mouseDragged(event);
        else if (event.type == EventType::rightMouseUp)
            view->rightMouseUp(event);
        return;
    }
    case EventType::scrollWheel: {
        if (auto hit = viewAt(event.locationInWindow)) hit->scrollWheel(event);
        return;
    }
    case EventType::magnify:
    case EventType::rotate:
        if (auto hit = viewAt(event.locationInWindow))
            event.type == EventType::magnify ? hit->magnify(event) : hit->rotate(event);
        return;
    case EventType::keyDown: {
        // Shortcuts come before typing; only a key that none of them takes reaches the first
        // responder.
        if (performKeyEquivalent(event)) return;
        // The chain's end sends the key's command from this window's first responder, whoever sent it.
        Event own = event;
        own.window = self;
        firstResponder()->keyDown(own);
        return;
    }
    case EventType::keyUp:
        firstResponder()->keyUp(event);
        return;
    case EventType::mouseMoved:
    case EventType::mouseExited: {
        // The view under the pointer hears of each move, its scroll view too (which shows its scroll
        // bars), unless a sheet blocks the window.
        Ref<View> hit;
        // On an exit, or under a sheet, `hit` stays empty, so the scroll view last pointed at is
        // told that the pointer left.
        if (event.type == EventType::mouseMoved && !m_attachedSheet) hit = viewAt(event.locationInWindow);
        Ref<ScrollView> over;
        if (hit)
            over = foundation::dynamicCast<ScrollView>(hit) ? foundation::dynamicCast<ScrollView>(hit)
                                                            : hit->enclosingScrollView();
        // Moves within one scroll view send no leave call; on a change the old one hears before
        // the new one.
        if (auto was = m_pointerScrollView.lock(); was && was != over) was->pointerLeft();
        m_pointerScrollView = over;
        if (over) over->pointerMoved(event.locationInWindow);
        if (hit) hit->mouseMoved(event);
        return;
    }
    case EventType::mouseEntered:
    case EventType::flagsChanged:
        return;
    }
}

bool Window::performKeyEquivalent(const Event& event) {
    return KeyEquivalents::perform(*this, event);
}

void Window::displayViews(graphics::GraphicsContext& context, const graphics::Rect* dirtyRect) {
    // Comes before drawing, because validating the toolbar can change the title area, and the ring
    // must be at its current place.
    update();
    // The content view draws in the base space as it is, at its origin.
    if (m_contentView) {
        if (dirtyRect)
            m_contentView->displayHierarchy(context, *dirtyRect);
        else
            m_contentView->displayHierarchy(context);
    }
    // Drawn after the content so that it lies over the views; the title area follows and covers
    // both where it overlaps them.
    FocusRing::draw(context, m_focusRingRect, dirtyRect);
    if (titlebarView()) m_titlebarView->displayInWindow(context, dirtyRect);
}

Ref<Responder> Window::nextResponder() const {
    // A window controller comes right after the window in the responder chain; without one the
    // inherited order applies.
    if (auto controller = m_windowController.lock()) return controller;
    return Responder::nextResponder();
}

} // namespace appkit
