#pragma once

#include <appkit/Cursor.h>
#include <appkit/Forward.h>
#include <appkit/Responder.h>
#include <appkit/WindowServer.h>

#include <graphics/Forward.h>
#include <graphics/Geometry.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace appkit {

// Window style bits, with the platform's values.
using WindowStyleMask = std::uint64_t;
namespace windowStyle {
inline constexpr WindowStyleMask borderless = 0;
inline constexpr WindowStyleMask titled = 1;
inline constexpr WindowStyleMask closable = 1 << 1;
inline constexpr WindowStyleMask miniaturizable = 1 << 2;
inline constexpr WindowStyleMask resizable = 1 << 3;
inline constexpr WindowStyleMask utilityWindow = 1 << 4;
inline constexpr WindowStyleMask docModalWindow = 1 << 6;
inline constexpr WindowStyleMask nonactivatingPanel = 1 << 7;
inline constexpr WindowStyleMask unifiedTitleAndToolbar = 1 << 12;
inline constexpr WindowStyleMask hudWindow = 1 << 13;
inline constexpr WindowStyleMask fullScreen = 1 << 14;
inline constexpr WindowStyleMask fullSizeContentView = 1 << 15;
inline constexpr WindowStyleMask standard = titled | closable | miniaturizable | resizable;
} // namespace windowStyle

enum class TitleVisibility : int { visible = 0, hidden = 1 };
enum class ToolbarStyle : int {
    automatic = 0,
    expanded = 1,
    preference = 2,
    unified = 3,
    unifiedCompact = 4
};
enum class TitlebarSeparatorStyle : int { automatic = 0, none = 1, line = 2, shadow = 3 };
enum class WindowButton : int { close = 0, miniaturize = 1, zoom = 2, toolbar = 3, document = 4 };
// How the desktop holds a window: as the person left it, or filling the screen or a part of it (a tiling
// window manager holds every window so).
enum class WindowPlacement : int { normal = 0, zoomed = 1, tiled = 2, fullScreen = 3 };
// How the view taking the focus gets it: by a click or a call, or by Tab or Shift-Tab.
enum class SelectionDirection : int { direct = 0, selectingNext = 1, selectingPrevious = 2 };

// What a window tells its delegate. The delegate is any object; the window calls these when the
// object also derives from WindowDelegate.
class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    virtual bool windowShouldClose(Window&) { return true; }
    virtual void windowWillClose(Window&) {}
    virtual void windowDidBecomeKey(Window&) {}
    virtual void windowDidResignKey(Window&) {}
    virtual void windowDidBecomeMain(Window&) {}
    virtual void windowDidResignMain(Window&) {}
    virtual void windowDidResize(Window&) {}
    virtual void windowWillStartLiveResize(Window&) {}
    virtual void windowDidEndLiveResize(Window&) {}
    virtual void windowWillEnterFullScreen(Window&) {}
    virtual void windowDidEnterFullScreen(Window&) {}
    virtual void windowWillExitFullScreen(Window&) {}
    virtual void windowDidExitFullScreen(Window&) {}
    virtual void windowWillBeginSheet(Window&) {}
    virtual void windowDidEndSheet(Window&) {}
};

// A window without a screen. Its frame is its content rectangle, its base coordinates have y upward,
// and its content view fills it. A titled window with a visible toolbar draws a title area too, above
// the content (over its top with a full-size content view): the title and the toolbar's items, at
// y from the frame's height up in the base coordinates; the desktop's own frame shows nothing more. Ordering,
// key and main state, the first responder, the field editor and sheets behave as on the platform; the driver
// feeds it events through sendEvent().
class Window : public Responder {
    VL_OBJECT(Window, Responder)
public:
    using SheetCompletion = std::function<void(ModalResponse)>;

    static inline const std::string willCloseNotification{"NSWindowWillCloseNotification"};
    static inline const std::string didBecomeKeyNotification{"NSWindowDidBecomeKeyNotification"};
    static inline const std::string didResignKeyNotification{"NSWindowDidResignKeyNotification"};
    static inline const std::string didBecomeMainNotification{"NSWindowDidBecomeMainNotification"};
    static inline const std::string didResignMainNotification{"NSWindowDidResignMainNotification"};
    static inline const std::string didResizeNotification{"NSWindowDidResizeNotification"};
    static inline const std::string willStartLiveResizeNotification{
        "NSWindowWillStartLiveResizeNotification"};
    static inline const std::string didEndLiveResizeNotification{"NSWindowDidEndLiveResizeNotification"};
    static inline const std::string didEnterFullScreenNotification{"NSWindowDidEnterFullScreenNotification"};
    static inline const std::string didExitFullScreenNotification{"NSWindowDidExitFullScreenNotification"};
    static inline const std::string willBeginSheetNotification{"NSWindowWillBeginSheetNotification"};
    static inline const std::string didEndSheetNotification{"NSWindowDidEndSheetNotification"};

    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);

    // A titled window whose content view controller is the given one, sized to its view.
    static Ref<Window> withContentViewController(const Ref<ViewController>& controller);

    // State
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::string& subtitle() const { return m_subtitle; }
    void setSubtitle(std::string subtitle);
    WindowStyleMask styleMask() const { return m_styleMask; }
    void setStyleMask(WindowStyleMask mask);
    TitleVisibility titleVisibility() const { return m_titleVisibility; }
    void setTitleVisibility(TitleVisibility v) { m_titleVisibility = v; }
    bool titlebarAppearsTransparent() const { return m_titlebarTransparent; }
    void setTitlebarAppearsTransparent(bool flag) { m_titlebarTransparent = flag; }
    ToolbarStyle toolbarStyle() const { return m_toolbarStyle; }
    void setToolbarStyle(ToolbarStyle style) { m_toolbarStyle = style; }
    TitlebarSeparatorStyle titlebarSeparatorStyle() const { return m_separatorStyle; }
    void setTitlebarSeparatorStyle(TitlebarSeparatorStyle style) { m_separatorStyle = style; }
    bool isMovableByWindowBackground() const { return m_movableByBackground; }
    void setMovableByWindowBackground(bool flag) { m_movableByBackground = flag; }
    bool isStandardButtonHidden(WindowButton button) const { return m_hiddenButtons.count(button) != 0; }
    void setStandardButtonHidden(WindowButton button, bool hidden);
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    // Pixels a point of the screen the window is on. Without a screen the window says 1; the host sets
    // the scale it renders at.
    double backingScaleFactor() const { return m_backingScaleFactor; }
    void setBackingScaleFactor(double scale);

    // Geometry
    graphics::Rect frame() const { return m_frame; }
    void setFrame(const graphics::Rect& frame, bool display = true);
    void setContentSize(graphics::Size size) { setFrame(graphics::Rect(m_frame.origin, size)); }
    graphics::Size minSize() const { return m_minSize; }
    void setMinSize(graphics::Size size);
    // The least size a person can give the window: its min size, and the least at which its content's
    // layout keeps every view's minimum and whole title (View::minimumLayoutSize()).
    graphics::Size minimumFrameSize() const;
    graphics::Size maxSize() const { return m_maxSize; }
    // The most a person can give the window: its max size, and along an axis in which nothing of its
    // content grows with it (LayoutGrowth), the size it has; a window that grows along no axis keeps its
    // size.
    graphics::Size maximumFrameSize() const;
    void setMaxSize(graphics::Size size) { m_maxSize = size; }
    // The driver's live resize: will-start, the new frame, did-end.
    void performLiveResize(const graphics::Rect& frame);
    // The same through several frames, as a drag of the window's corner passes them.
    void performLiveResize(const std::vector<graphics::Rect>& frames);
    bool inLiveResize() const { return m_inLiveResize; }
    // How the desktop holds the window, as the window server says; normal without one.
    WindowPlacement placement() const { return m_placement; }
    void setPlacement(WindowPlacement placement) { m_placement = placement; }
    bool isZoomed() const { return m_placement == WindowPlacement::zoomed; }
    // The frame the window last had in its normal placement: the one a person gave it, which a frame
    // remembered from one run to the next keeps.
    graphics::Rect restorableFrame() const { return m_restorableFrame; }
    void toggleFullScreen(const Ref<foundation::Object>& sender);
    bool isFullScreen() const { return (m_styleMask & windowStyle::fullScreen) != 0; }

    // Content
    Ref<View> contentView() const { return m_contentView; }
    void setContentView(const Ref<View>& view);
    Ref<ViewController> contentViewController() const { return m_contentViewController; }
    void setContentViewController(const Ref<ViewController>& controller);
    Ref<WindowController> windowController() const { return m_windowController.lock(); }
    void setWindowController(const Ref<WindowController>& controller) { m_windowController = controller; }
    Ref<foundation::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<foundation::Object>& delegate) { m_delegate = delegate; }
    Ref<Toolbar> toolbar() const { return m_toolbar; }
    void setToolbar(const Ref<Toolbar>& toolbar);
    // The title area's height by the toolbar style: none without a visible toolbar.
    double titlebarHeight() const;
    // Where the title area lies in the base coordinates, and the size of everything the window draws:
    // the content and the title area.
    graphics::Rect titlebarRect() const;
    graphics::Size displaySize() const;
    // The view tree of the title area, brought up to date with the toolbar; none without one.
    Ref<View> titlebarView();
    // The deepest view at a point of the base coordinates: in the title area or the content.
    Ref<View> viewAt(graphics::Point locationInWindow);

    // Ordering
    bool isVisible() const { return m_visible; }
    bool isKeyWindow() const;
    bool isMainWindow() const;
    virtual bool canBecomeKeyWindow() const;
    virtual bool canBecomeMainWindow() const;
    void makeKeyAndOrderFront(const Ref<foundation::Object>& sender = nullptr);
    void makeKeyWindow();
    void makeMainWindow();
    void orderFront(const Ref<foundation::Object>& sender = nullptr);
    void orderOut(const Ref<foundation::Object>& sender = nullptr);
    // Asks the delegate, then closes.
    void performClose(const Ref<foundation::Object>& sender = nullptr);
    // Whether the desktop's frame shows a close button: closable, and the button not hidden.
    bool hasCloseButton() const {
        return (m_styleMask & windowStyle::closable) != 0 && !isStandardButtonHidden(WindowButton::close);
    }
    // A sheet or a modal window closed by its close button does what Escape does in it: presses the
    // button that Escape presses, else asks its delegate and ends as cancelled. Either way its parent
    // takes input again.
    bool answersCloseAsCancel() const;
    void close();
    // Validates the toolbar's visible items, as the platform does between events.
    void update();
    // On a screen, draws what needs drawing now instead of at the next turn of the run loop: before the
    // main thread goes on to a long wait, the window shows what it has.
    void displayIfNeeded();
    // Lays out what needs it, before a frame is drawn; the focus ring follows its view where the layout
    // moved it.
    void layoutIfNeeded();

    // First responder and editing
    Ref<Responder> firstResponder() const;
    // False when the current first responder refuses to resign or the new one refuses to become it.
    // None makes the window itself the first responder.
    bool makeFirstResponder(const Ref<Responder>& responder);
    Ref<Responder> initialFirstResponder() const { return m_initialFirstResponder.lock(); }
    void setInitialFirstResponder(const Ref<Responder>& r) { m_initialFirstResponder = r; }
    // A control that edits through the field editor hands it the first-responder role from its
    // becomeFirstResponder().
    void handFirstResponderTo(const Ref<Responder>& responder) { m_firstResponder = responder; }
    // The window's one shared field editor; made when `create` is set.
    Ref<TextView> fieldEditor(bool create, const Ref<foundation::Object>& client);
    // Text from an input method, for the first responder: committed text goes in as typed, and the
    // text still being composed shows marked (empty ends the composition), its caret counted in
    // characters, as input methods count it. Refused, as keys are, while a sheet is attached.
    void inputText(const std::string& text);
    void inputMarkedText(const std::string& text, std::size_t caret);
    // Tab and Shift-Tab: the focus goes to the next (or previous) view that takes typing or a selection
    // (editable fields and text, tables, collections), in reading order, round the window.
    void selectNextKeyView(const Ref<foundation::Object>& sender = nullptr);
    void selectPreviousKeyView(const Ref<foundation::Object>& sender = nullptr);
    void selectKeyViewFollowingView(const Ref<View>& view) { selectKeyView(view, true); }
    void selectKeyViewPrecedingView(const Ref<View>& view) { selectKeyView(view, false); }
    // While the focus moves by Tab or Shift-Tab, which way; a view can start where the person comes in.
    SelectionDirection keyViewSelectionDirection() const { return m_keyViewSelectionDirection; }
    // Commits the field editor's text to the control being edited (or only when that control is
    // `object`, when one is given) and ends the editing session.
    void endEditingFor(const Ref<foundation::Object>& object);
    // Ends the editing session of the field editor, as when the user leaves the field; false when the
    // edited control refuses to let go (its text is then kept in the editor). True when nothing is
    // being edited.
    bool endEditing();

    // Sheets. The completion runs when the sheet ends, inside endSheet; a window that already shows a
    // sheet queues the next one until the first ends.
    void beginSheet(const Ref<Window>& sheet, SheetCompletion completion = {});
    void endSheet(const Ref<Window>& sheet, ModalResponse returnCode);
    void endSheet(const Ref<Window>& sheet) { endSheet(sheet, modalResponseStop); }
    Ref<Window> sheetParent() const { return m_sheetParent.lock(); }
    Ref<Window> attachedSheet() const { return m_attachedSheet; }
    bool isSheet() const { return !m_sheetParent.expired(); }

    // Events. A key press goes first to the key equivalents (KeyEquivalents), then to the first
    // responder. While a sheet is attached the window refuses every event to its content, as the sheet is
    // modal for it.
    virtual void sendEvent(const Event& event);
    bool refusesEvents() const { return m_attachedSheet != nullptr; }
    // Which cursor shows at a point of the window, as the screen asks on every move: the deepest view
    // there that names one, else the arrow (always the arrow while a sheet is attached).
    Cursor cursorAt(graphics::Point locationInWindow);
    bool performKeyEquivalent(const Event& event);
    // Draws the content view's tree and the title area into the context (the window's base space, as
    // large as displaySize()), after validating the toolbar as the platform does before it shows.
    void display(graphics::GraphicsContext& context) { displayViews(context, nullptr); }
    // Only the views that meet a rectangle of the base space; the context clips to it.
    void display(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) {
        displayViews(context, &dirtyRect);
    }

    Ref<Responder> nextResponder() const override;

protected:
    Window();
    Window(const graphics::Rect& contentRect, WindowStyleMask style);
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;
    void deinit() override;

    WindowDelegate* windowDelegate() const;
    void post(const std::string& notification);
    // Tells the window server, when there is one and the window shows.
    void noteChange(WindowChange change);

private:
    void displayViews(graphics::GraphicsContext& context, const graphics::Rect* dirtyRect);
    friend class Application;
    void becomeKey();
    void resignKey();
    void becomeMain();
    void resignMain();
    void attachSheet(const Ref<Window>& sheet, SheetCompletion completion);
    void setVisible(bool visible);
    void cancelFromCloseRequest();
    void cancelOperation(const Ref<foundation::Object>& sender);
    void endAsCancelled();
    // The focus ring's place follows the focus, the key state and the layout; what it leaves or
    // reaches is drawn again.
    void updateFocusRing();
    // The view being edited through the field editor, when the field editor has the focus.
    Ref<View> editedView() const;
    void selectKeyView(const Ref<View>& from, bool forward);

    SelectionDirection m_keyViewSelectionDirection{SelectionDirection::direct};
    std::string m_title;
    std::string m_subtitle;
    std::string m_identifier;
    WindowStyleMask m_styleMask{windowStyle::standard};
    TitleVisibility m_titleVisibility{TitleVisibility::visible};
    bool m_titlebarTransparent{false};
    ToolbarStyle m_toolbarStyle{ToolbarStyle::automatic};
    TitlebarSeparatorStyle m_separatorStyle{TitlebarSeparatorStyle::automatic};
    bool m_movableByBackground{false};
    std::set<WindowButton> m_hiddenButtons;
    graphics::Rect m_frame{0, 0, 480, 320};
    graphics::Size m_minSize;
    graphics::Size m_maxSize{1e6, 1e6};
    bool m_inLiveResize{false};
    WindowPlacement m_placement{WindowPlacement::normal};
    graphics::Rect m_restorableFrame{0, 0, 480, 320};
    double m_backingScaleFactor{1};
    Ref<View> m_contentView;
    Ref<ViewController> m_contentViewController;
    Weak<WindowController> m_windowController;
    Weak<foundation::Object> m_delegate;
    Ref<Toolbar> m_toolbar;
    Ref<TitlebarView> m_titlebarView;
    bool m_visible{false};
    Weak<Responder> m_firstResponder;
    Weak<Responder> m_initialFirstResponder;
    Ref<TextView> m_fieldEditor;
    Weak<Window> m_sheetParent;
    Ref<Window> m_attachedSheet;
    SheetCompletion m_sheetCompletion;
    std::deque<std::pair<Ref<Window>, SheetCompletion>> m_queuedSheets;
    Weak<View> m_mouseDownView;
    graphics::Rect m_focusRingRect{graphics::Rect::zero()};
    // The scroll view the pointer is over, whose scrollers show while it moves there.
    Weak<ScrollView> m_pointerScrollView;
};

} // namespace appkit
