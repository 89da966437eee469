/*
 * Drives an application's interface from a test as a user would: it checks that a target can be
 * reached, works out a point or a key, and sends events through the shared application or straight
 * to the view. Clicks mostly end in sendMouse, key presses in sendKey and menu choices in choose.
 * A step that cannot be done goes to refuse, which records a test failure and returns false so
 * that the caller can stop. Modal requests take another path: a test queues its answers before the
 * step that raises them, and the handler set by the constructor takes them in order.
 */
#include <testkit/Driver.h>

#include <testkit/ViewQuery.h>

#include <appkit/Alert.h>
#include <appkit/Button.h>
#include <appkit/CollectionView.h>
#include <appkit/Control.h>
#include <appkit/DraggingSession.h>
#include <appkit/InterfaceRegistry.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/Pasteboard.h>
#include <appkit/PopUpButton.h>
#include <appkit/SavePanel.h>
#include <appkit/Slider.h>
#include <appkit/Stepper.h>
#include <appkit/TableColumn.h>
#include <appkit/TableHeaderView.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/ToolbarItemView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <photos/PhotoLibrary.h>

#include <foundation/RunLoop.h>
#include <foundation/URL.h>

#include <gtest/gtest.h>

namespace testkit {

namespace {

// How long a click waits for what it aims at to show (a grid item's picture loads in the background),
// generous for a busy machine running the sanitised build.
constexpr double showLimitSeconds = 30;

// Climbs to the topmost ancestor, so that a failure's dump shows what surrounds the view and not
// just what lies beneath it. A null view gives null.
Ref<appkit::View> rootOf(const Ref<appkit::View>& view) {
    auto root = view;
    while (root && root->superview())
        root = root->superview();
    return root;
}

// The requires test picks the branch at compile time: an entry type without a get that takes the
// owner yields null instead of failing to compile, and outlet then reports that the outlet cannot
// be read.
template <class Entry> Ref<foundation::Object> readOutlet(const Entry& entry, foundation::Object& owner) {
    if constexpr (requires { entry.get(owner); })
        return entry.get(owner);
    else
        return nullptr;
}

} // namespace

Driver::Driver() {
    // The handler keeps a pointer to this driver, so the driver has to stay at its address until
    // the destructor takes the handler away.
    appkit::Application::shared()->setModalAnswerer(
        [this](const appkit::ModalRequest& request) { answer(request); });
}

Driver::~Driver() {
    // An answer left over means that the alert or panel the test expected did not appear, which
    // would otherwise go unnoticed.
    if (!m_answers.empty()) ADD_FAILURE() << m_answers.size() << " scripted answer(s) were never asked for";
    // Without this the application would keep calling into a destroyed driver.
    appkit::Application::shared()->setModalAnswerer({});
}

// MARK: Time

void Driver::pump() {
    foundation::RunLoop::main().drain();
}

void Driver::advance(double seconds) {
    foundation::RunLoop::main().advance(seconds);
}

bool Driver::settle(double timeoutSeconds) {
    // The failure is recorded without ending the test, so a caller that depends on an idle run
    // loop has to look at the result. The same holds for pumpUntil.
    bool idle = foundation::RunLoop::main().settle(timeoutSeconds);
    if (!idle) ADD_FAILURE() << "the run loop did not settle within " << timeoutSeconds << " s";
    return idle;
}

bool Driver::pumpUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    bool met = foundation::RunLoop::main().runUntil(condition, timeoutSeconds);
    if (!met) ADD_FAILURE() << "the condition did not hold within " << timeoutSeconds << " s";
    return met;
}

// MARK: Finding and refusing

bool Driver::refuse(const std::string& what, const Ref<appkit::View>& context) {
    // The dump starts at the root of the tree and not at the view itself, since the reason for a
    // refusal, such as a hidden ancestor, often lies further up. Without a context view only the
    // message is recorded.
    std::string tree = context ? "\nView tree:\n" + ViewQuery::dump(rootOf(context)) : std::string();
    ADD_FAILURE() << "Driver: " << what << tree;
    return false;
}

// The common gate before an interaction: the view has to exist, show, be enabled if it is a
// control, and sit in a window without a sheet. The verb is put into the message, as in "cannot
// click a hidden ...". Right clicks do not go through it and so also reach disabled controls.
bool Driver::reachable(const Ref<appkit::View>& view, const std::string& verb) {
    if (!view) return refuse("cannot " + verb + " a missing view");
    if (view->isHiddenOrHasHiddenAncestor())
        return refuse("cannot " + verb + " a hidden " + std::string(view->className()), view);
    if (auto* control = dynamic_cast<appkit::Control*>(view.get()); control && !control->isEnabled())
        return refuse("cannot " + verb + " a disabled " + std::string(view->className()), view);
    // A sheet blocks the window beneath it, so a test has to deal with the sheet before it goes on
    // with the parent window.
    if (auto window = view->window(); window && window->attachedSheet())
        return refuse("cannot " + verb + " a view of a window that shows a sheet", view);
    return true;
}

Ref<foundation::Object> Driver::outlet(const Ref<foundation::Object>& owner, const std::string& name) {
    if (!owner) {
        refuse("no owner to read the outlet " + name + " from");
        return nullptr;
    }
    // Outlets are looked up by the owner's class name in the interface registry. A name missing
    // there and an outlet that holds nothing are reported with different messages, since the first
    // points to the registration and the second to the connection.
    const auto* entry = appkit::InterfaceRegistry::findOutlet(owner->className(), name);
    if (!entry) {
        refuse(std::string(owner->className()) + " has no outlet " + name);
        return nullptr;
    }
    auto value = readOutlet(*entry, *owner);
    if (!value)
        refuse("the outlet " + name + " of " + std::string(owner->className()) +
               " cannot be read or is not connected");
    return value;
}

// Returns null after recording the failure, so a caller may pass the result straight on to click,
// which refuses a missing view with a second message.
Ref<appkit::View> Driver::view(const Ref<appkit::View>& root, const std::string& identifier) {
    auto found = ViewQuery::withIdentifier(root, identifier);
    if (!found) refuse("no view with the identifier \"" + identifier + "\"", root);
    return found;
}

// MARK: Mouse

bool Driver::sendMouse(const Ref<appkit::View>& view, appkit::EventType down, appkit::EventType up,
                       graphics::Point point, appkit::ModifierFlags flags, int clickCount) {
    auto window = view->window();
    // Checked here as well as in reachable, because the right-click methods come here without
    // passing that gate.
    if (window && window->attachedSheet())
        return refuse("cannot click a view of a window that shows a sheet", view);
    // Converted once, before the first press, so later presses of a multiple click land on the
    // same spot even if the first one moves the view.
    auto location = view->convertPointTo(point, nullptr);
    auto app = appkit::Application::shared();
    // A double click is two full press and release pairs that carry the counts 1 and 2, so the
    // view handles a single click before the double one, as with a real mouse.
    for (int click = 1; click <= clickCount; ++click) {
        auto pressed = appkit::Event::mouse(down, location, flags, click);
        auto released = appkit::Event::mouse(up, location, flags, click);
        pressed.window = released.window = window;
        // Through the window when the view is what a click there would hit; otherwise (no window, or
        // a view the window routes differently, such as a row under its cells) to the view itself.
        auto hit = window ? window->viewAt(location) : nullptr;
        // The hit is looked up anew for each click, since the one before may have changed what
        // lies at that point. A hit on a descendant counts too, because the window then delivers
        // the event inside the view.
        bool viaWindow = hit && (hit == view || hit->isDescendant(*view)) && view->window();
        // Tables get their events directly even when the window would route them there, so the
        // click reaches the table and not a cell view lying over the row.
        if (viaWindow && !std::dynamic_pointer_cast<appkit::TableView>(view)) {
            app->sendEvent(pressed);
            app->sendEvent(released);
        } else {
            // Handlers called directly may ask the application for the current event, so it is set
            // around each call and cleared afterwards.
            app->setCurrentEvent(pressed);
            if (down == appkit::EventType::rightMouseDown)
                view->rightMouseDown(pressed);
            else
                view->mouseDown(pressed);
            app->setCurrentEvent(released);
            if (up == appkit::EventType::rightMouseUp)
                view->rightMouseUp(released);
            else
                view->mouseUp(released);
            app->setCurrentEvent(std::nullopt);
        }
    }
    return true;
}

// MARK: Collection views, sliders, live resize, the photo library

bool Driver::clickItem(const Ref<appkit::CollectionView>& view, const appkit::IndexPath& indexPath,
                       appkit::ModifierFlags flags, int clickCount) {
    if (!reachable(view, "click an item of")) return false;
    // Checked before scrolling, so that a wrong index path is reported by its numbers. The section
    // is tested first, because the item count is then asked only for a section that exists.
    if (indexPath.section < 0 || indexPath.section >= view->numberOfSections() || indexPath.item < 0 ||
        indexPath.item >= view->numberOfItemsInSection(indexPath.section))
        return refuse("the collection view has no item " + std::to_string(indexPath.section) + "." +
                          std::to_string(indexPath.item),
                      view);
    // Scrolling has to come before sendMouse converts the point to window coordinates, or the
    // click would go to the place where the item was.
    view->scrollToItems({indexPath});
    // A person clicks an item where it shows: a grid whose items take clicks on their pictures only
    // takes none before the picture has come, so the click waits for it as a person does.
    const auto point = view->frameForItem(indexPath).center();
    // Both parts are needed: something must take clicks at the point, and it must be this item and
    // not a neighbour.
    const auto hitsItem = [&] {
        appkit::IndexPath hit;
        return view->indexPathForItemAt(point, hit) && hit == indexPath;
    };
    // The condition is tried once before the run loop is touched, so an item that already shows is
    // clicked without any waiting. If the limit passes, the click is refused and not sent into the
    // void.
    if (!hitsItem() && !foundation::RunLoop::main().runUntil(hitsItem, showLimitSeconds))
        return refuse("the item " + std::to_string(indexPath.section) + "." + std::to_string(indexPath.item) +
                          " shows nothing to click in its middle",
                      view);
    return sendMouse(view, appkit::EventType::leftMouseDown, appkit::EventType::leftMouseUp, point, flags,
                     clickCount);
}

bool Driver::clickItem(const Ref<appkit::CollectionView>& view, const appkit::IndexPath& indexPath,
                       appkit::ModifierFlags flags) {
    return clickItem(view, indexPath, flags, 1);
}

bool Driver::shiftClickItem(const Ref<appkit::CollectionView>& view, const appkit::IndexPath& indexPath) {
    return clickItem(view, indexPath, appkit::modifier::shift, 1);
}

bool Driver::doubleClickItem(const Ref<appkit::CollectionView>& view, const appkit::IndexPath& indexPath) {
    return clickItem(view, indexPath, 0, 2);
}

// Delivers one step of a drag, either through the application or straight to the view. On the
// direct path a type other than press or drag counts as the release, so it suits left-button
// events only.
void Driver::sendMouseEvent(const Ref<appkit::View>& view, const appkit::Event& event, bool viaWindow) {
    auto app = appkit::Application::shared();
    if (viaWindow) {
        app->sendEvent(event);
        return;
    }
    app->setCurrentEvent(event);
    if (event.type == appkit::EventType::leftMouseDown)
        view->mouseDown(event);
    else if (event.type == appkit::EventType::leftMouseDragged)
        view->mouseDragged(event);
    else
        view->mouseUp(event);
    app->setCurrentEvent(std::nullopt);
}

bool Driver::dragRubberBand(const Ref<appkit::CollectionView>& view, graphics::Point from, graphics::Point to,
                            appkit::ModifierFlags flags) {
    if (!reachable(view, "drag a rubber band in")) return false;
    auto window = view->window();
    auto start = view->convertPointTo(from, nullptr);
    // The route is chosen once, at the starting point, and kept for the whole drag. The pointer
    // may leave the view on the way, yet the drags and the release must reach whatever took the
    // press.
    auto hit = window && window->contentView() ? window->contentView()->hitTest(start) : nullptr;
    bool viaWindow = hit && (hit == view || hit->isDescendant(*view));
    auto event = [&](appkit::EventType type, graphics::Point point) {
        // Each point is converted when its event is made, so if the view scrolls during the drag,
        // later points still mean the same places in its content.
        auto made = appkit::Event::mouse(type, view->convertPointTo(point, nullptr), flags, 1);
        made.window = window;
        return made;
    };
    sendMouseEvent(view, event(appkit::EventType::leftMouseDown, from), viaWindow);
    // A few steps on the way, as a hand moves.
    constexpr int steps = 4;
    for (int step = 1; step <= steps; ++step) {
        // Going from (0, 0) to (40, 80), the steps are (10, 20), (20, 40), (30, 60) and (40, 80).
        // The last step is already at the end, so the release adds no movement.
        double t = double(step) / steps;
        graphics::Point point{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        sendMouseEvent(view, event(appkit::EventType::leftMouseDragged, point), viaWindow);
    }
    sendMouseEvent(view, event(appkit::EventType::leftMouseUp, to), viaWindow);
    return true;
}

bool Driver::dragSlider(const Ref<appkit::Slider>& slider, const std::vector<double>& values) {
    if (!reachable(slider, "drag")) return false;
    // The values go to the slider's own tracking and not through mouse events, so a test names the
    // values it wants without working out knob positions.
    slider->track(values);
    return true;
}

bool Driver::liveResize(const Ref<appkit::Window>& window, const std::vector<graphics::Rect>& frames) {
    if (!window || !window->isVisible()) return refuse("cannot resize a missing or hidden window");
    if (frames.empty()) return refuse("a live resize needs at least one frame");
    window->performLiveResize(frames);
    return true;
}

bool Driver::rescanLibrary(double timeoutSeconds) {
    photos::PhotoLibrary::shared()->rescanNow();
    // A timeout records two failures: settle's own, and this one, which names the rescan as the
    // cause.
    if (!settle(timeoutSeconds)) return refuse("the queues did not go idle after the library's rescan");
    return true;
}

bool Driver::click(const Ref<appkit::View>& view, appkit::ModifierFlags flags) {
    if (!reachable(view, "click")) return false;
    return sendMouse(view, appkit::EventType::leftMouseDown, appkit::EventType::leftMouseUp,
                     view->bounds().center(), flags, 1);
}

bool Driver::doubleClick(const Ref<appkit::View>& view, appkit::ModifierFlags flags) {
    if (!reachable(view, "double-click")) return false;
    return sendMouse(view, appkit::EventType::leftMouseDown, appkit::EventType::leftMouseUp,
                     view->bounds().center(), flags, 2);
}

bool Driver::rightClick(const Ref<appkit::View>& view, appkit::ModifierFlags flags) {
    // Disabled controls are let through, unlike with click. A window with a sheet is still
    // refused, in sendMouse.
    if (!view || view->isHiddenOrHasHiddenAncestor())
        return refuse("cannot right-click a missing or hidden view", view);
    return sendMouse(view, appkit::EventType::rightMouseDown, appkit::EventType::rightMouseUp,
                     view->bounds().center(), flags, 1);
}

bool Driver::clickControl(const Ref<appkit::Window>& window, foundation::Selector action) {
    return clickControl(window ? window->contentView() : nullptr, action);
}

bool Driver::clickControlTitled(const Ref<appkit::Window>& window, const std::string& title) {
    return clickControlTitled(window ? window->contentView() : nullptr, title);
}

bool Driver::clickControl(const Ref<appkit::View>& root, foundation::Selector action) {
    // All controls with the action are collected, and not just the first, so that the choice below
    // can weigh several candidates.
    auto controls = ViewQuery::all(root, [&](const appkit::View& view) {
        auto* control = dynamic_cast<const appkit::Control*>(&view);
        return control && control->action() == action;
    });
    if (controls.empty()) return refuse("no control sends " + std::string(action.name()), root);
    // Prefer one the user can reach, so that a hidden duplicate does not shadow the visible one.
    for (const auto& control : controls) {
        auto* typed = dynamic_cast<appkit::Control*>(control.get());
        if (!control->isHiddenOrHasHiddenAncestor() && typed->isEnabled()) return click(control);
    }
    // No candidate can be used, so the first one is clicked all the same: click refuses it and the
    // message says whether it is hidden or disabled.
    return click(controls.front());
}

bool Driver::clickControlTitled(const Ref<appkit::View>& root, const std::string& title) {
    auto found = ViewQuery::withTitle(root, title);
    if (!found) return refuse("no control titled \"" + title + "\"", root);
    return click(found);
}

bool Driver::clickToolbarItem(const Ref<appkit::Window>& window, const std::string& label) {
    // Searches the title bar, while the clickControl methods that take a window search its content
    // view.
    auto bar = window ? window->titlebarView() : nullptr;
    if (!bar) return refuse("the window shows no toolbar");
    auto found = ViewQuery::first(bar, [&](const appkit::View& view) {
        auto* item = dynamic_cast<const appkit::ToolbarItemView*>(&view);
        return item && item->title() == label;
    });
    if (!found) return refuse("the toolbar has no item \"" + label + "\"", bar);
    return click(found);
}

bool Driver::clickOutlet(const Ref<foundation::Object>& owner, const std::string& name) {
    auto view = std::dynamic_pointer_cast<appkit::View>(outlet(owner, name));
    if (!view) return false;
    return click(view);
}

bool Driver::stepUp(const Ref<appkit::Stepper>& stepper) {
    if (!reachable(stepper, "step up")) return false;
    auto b = stepper->bounds();
    // Aims at the middle of the upper half. In a flipped view y grows downwards, so with a height
    // of 20 starting at 0 the point is at 5 when flipped and at 15 when not.
    double upper = stepper->isFlipped() ? b.minY() + b.height() / 4 : b.maxY() - b.height() / 4;
    return sendMouse(stepper, appkit::EventType::leftMouseDown, appkit::EventType::leftMouseUp,
                     {b.midX(), upper}, 0, 1);
}

bool Driver::stepDown(const Ref<appkit::Stepper>& stepper) {
    if (!reachable(stepper, "step down")) return false;
    auto b = stepper->bounds();
    // The mirror of stepUp: with a height of 20 starting at 0, the lower half is hit at 15 when
    // flipped and at 5 when not.
    double lower = stepper->isFlipped() ? b.maxY() - b.height() / 4 : b.minY() + b.height() / 4;
    return sendMouse(stepper, appkit::EventType::leftMouseDown, appkit::EventType::leftMouseUp,
                     {b.midX(), lower}, 0, 1);
}

// MARK: Keys

bool Driver::sendKey(const Ref<appkit::Window>& window, const appkit::Event& event) {
    if (!window) return refuse("cannot press a key without a window");
    if (window->attachedSheet()) return refuse("cannot press a key in a window that shows a sheet");
    // The caller's event is const and names no window, so a copy is addressed to this one. It then
    // goes through the application, and the window's first responder or a key equivalent may take
    // it.
    auto keyed = event;
    keyed.window = window;
    appkit::Application::shared()->sendEvent(keyed);
    return true;
}

bool Driver::pressKey(const Ref<appkit::Window>& window, std::uint16_t keyCode, std::string characters,
                      appkit::ModifierFlags flags) {
    return sendKey(window, appkit::Event::key(keyCode, std::move(characters), flags));
}

bool Driver::pressModifiedKey(const Ref<appkit::Window>& window, std::uint16_t keyCode,
                              appkit::ModifierFlags flags) {
    // The event carries no characters, so whatever handles it has to recognise the key by its
    // code.
    return sendKey(window, appkit::Event::key(keyCode, {}, flags));
}

bool Driver::pressCommand(const Ref<appkit::Window>& window, const std::string& letter,
                          appkit::ModifierFlags flags) {
    // The key code is 0 for any letter, so a shortcut has to be matched by its character. Command
    // is added to the given flags, so passing shift gives Command-Shift.
    return sendKey(window, appkit::Event::key(0, letter, appkit::modifier::command | flags));
}

bool Driver::pressReturn(const Ref<appkit::Window>& window) {
    return pressKey(window, appkit::keycode::returnKey, "\r");
}

bool Driver::pressEscape(const Ref<appkit::Window>& window) {
    return pressKey(window, appkit::keycode::escape, "\x1b");
}

bool Driver::pressUp(const Ref<appkit::Window>& window) {
    return pressKey(window, appkit::keycode::upArrow, "\xef\x9c\x80");
}

bool Driver::pressDown(const Ref<appkit::Window>& window) {
    return pressKey(window, appkit::keycode::downArrow, "\xef\x9c\x81");
}

// MARK: Text

bool Driver::beginTyping(const Ref<appkit::TextField>& field) {
    // Sets up what the text methods rely on: once this returns true, the field has a window and a
    // current editor, which they use without checking again.
    if (!reachable(field, "type into")) return false;
    if (!field->isEditable()) return refuse("cannot type into a text field that is not editable", field);
    auto window = field->window();
    if (!window) return refuse("cannot type into a text field outside a window", field);
    if (window->attachedSheet()) return refuse("cannot type into a window that shows a sheet", field);
    // A field already being edited is left alone, because focusing it again could end the session
    // and lose its text or selection.
    if (!field->isEditing() && !window->makeFirstResponder(field))
        return refuse("the text field refused to become the first responder", field);
    if (!field->currentEditor()) return refuse("the text field began no editing session", field);
    return true;
}

bool Driver::type(const Ref<appkit::TextField>& field, const std::string& text, Editing editing) {
    if (!beginTyping(field)) return false;
    auto editor = field->currentEditor();
    // Selecting everything first makes the insertion replace the old text. An empty text therefore
    // clears the field.
    editor->selectAll();
    editor->insertText(text);
    // Ending the session is what makes the field commit its text; otherwise the editor stays open
    // for further keys or clicks.
    if (editing == Editing::end) field->window()->endEditingFor(field);
    return true;
}

bool Driver::typeKeys(const Ref<appkit::TextField>& field, const std::string& text, Editing editing) {
    if (!beginTyping(field)) return false;
    auto window = field->window();
    // Nothing is selected first, unlike in type, so what the keys replace depends on the selection
    // the session has at that moment.
    for (std::size_t i = 0; i < text.size();) {
        // One key a character, its bytes together.
        std::size_t length = 1;
        auto lead = static_cast<unsigned char>(text[i]);
        // The first byte of a UTF-8 character tells its length: "a" takes one byte, "é" starts
        // with 0xC3 and takes two, "€" starts with 0xE2 and takes three, and an emoji starting
        // with 0xF0 takes four. Split bytes would arrive as broken characters.
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        auto character = text.substr(i, length);
        i += length;
        // Checked after each key, because a key may bring up a sheet, and the rest of the text
        // must not go to the window beneath it.
        if (!sendKey(window, appkit::Event::key(0, character))) return false;
    }
    if (editing == Editing::end) window->endEditingFor(field);
    return true;
}

graphics::Point Driver::textPoint(const Ref<appkit::TextField>& field, std::size_t index) {
    // Needs a running editing session, so callers go through beginTyping first. The result is in
    // the field's coordinates.
    auto caret = field->currentEditor()->caretRect(index);
    // Just after the caret place, so that the nearest place is that one.
    return {caret.x() + 0.5, caret.midY()};
}

bool Driver::clickText(const Ref<appkit::TextField>& field, std::size_t index, int clickCount,
                       appkit::ModifierFlags flags) {
    // The first press focuses the field as a click does; the places are then the field editor's.
    if (!beginTyping(field)) return false;
    auto window = field->window();
    // The spot is worked out once, before the first press, so a double or triple click stays on
    // the same character even when the selection changes in between.
    auto location = field->convertPointTo(textPoint(field, index), nullptr);
    auto app = appkit::Application::shared();
    for (int click = 1; click <= clickCount; ++click) {
        auto pressed = appkit::Event::mouse(appkit::EventType::leftMouseDown, location, flags, click);
        auto released = appkit::Event::mouse(appkit::EventType::leftMouseUp, location, flags, click);
        pressed.window = released.window = window;
        app->sendEvent(pressed);
        app->sendEvent(released);
    }
    return true;
}

bool Driver::dragText(const Ref<appkit::TextField>& field, std::size_t from, std::size_t to) {
    if (!beginTyping(field)) return false;
    auto window = field->window();
    // Both ends are measured before the press, while the text still stands where beginTyping left
    // it.
    auto start = field->convertPointTo(textPoint(field, from), nullptr);
    auto end = field->convertPointTo(textPoint(field, to), nullptr);
    auto app = appkit::Application::shared();
    auto event = [&](appkit::EventType type, graphics::Point point) {
        auto made = appkit::Event::mouse(type, point, 0, 1);
        made.window = window;
        return made;
    };
    app->sendEvent(event(appkit::EventType::leftMouseDown, start));
    constexpr int steps = 4;
    for (int step = 1; step <= steps; ++step) {
        // The pointer covers a quarter of the way at each step, so the selection grows as it would
        // under a moving hand, and the fourth step reaches the end before the release.
        double t = double(step) / steps;
        app->sendEvent(event(appkit::EventType::leftMouseDragged,
                             {start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t}));
    }
    app->sendEvent(event(appkit::EventType::leftMouseUp, end));
    return true;
}

// MARK: Menus

bool Driver::choose(const Ref<appkit::Menu>& menu, const std::function<bool(const appkit::MenuItem&)>& match,
                    const std::string& description) {
    if (!menu) return refuse("no menu to choose " + description + " from");
    // Updating lets the menu refresh its items and their enabled state, as happens when a menu
    // opens; without it the checks below could judge an outdated state.
    menu->update();
    for (std::size_t index = 0; index < menu->numberOfItems(); ++index) {
        auto item = menu->item(index);
        if (!item || !match(*item)) continue;
        // The first match decides. If it is hidden or disabled, the choice is refused and a later
        // item with the same title is not tried.
        if (item->isHidden() || item->isSeparatorItem())
            return refuse("the menu item " + description + " is hidden");
        if (!item->isEnabled()) return refuse("the menu item " + description + " is disabled");
        if (!menu->performActionForItemAt(index))
            return refuse("choosing the menu item " + description + " did nothing");
        return true;
    }
    // Submenus are searched after the menu's own items, as a person looks through them.
    for (const auto& item : menu->items()) {
        if (item->hasSubmenu() && item->isEnabled() && !item->isHidden()) {
            auto submenu = item->submenu();
            submenu->update();
            for (const auto& inner : submenu->items()) {
                // The recursive call finds the item again among the submenu's own items, so the
                // hidden and disabled checks apply there too. Only direct items of a submenu are
                // matched here.
                if (match(*inner)) return choose(submenu, match, description);
            }
        }
    }
    return refuse("no menu item " + description + " in the menu \"" + menu->title() + "\"");
}

bool Driver::chooseMenuItem(const Ref<appkit::Menu>& menu, const std::string& title) {
    return choose(
        menu, [&](const appkit::MenuItem& item) { return item.title() == title; }, "\"" + title + "\"");
}

bool Driver::chooseMenuItemWithAction(const Ref<appkit::Menu>& menu, foundation::Selector action) {
    return choose(
        menu, [&](const appkit::MenuItem& item) { return item.action() == action; },
        "with the action " + std::string(action.name()));
}

bool Driver::choosePopUpItem(const Ref<appkit::PopUpButton>& button, const std::string& title) {
    if (!click(button)) return false;
    // Looked up after the click, so that items changed in answer to the click are the ones
    // searched.
    long index = button->indexOfItemWithTitle(title);
    if (index < 0) return refuse("the pop-up button has no item \"" + title + "\"", button);
    // Being found is not enough: the button itself decides whether the item may be chosen.
    if (!button->chooseItemAt(index))
        return refuse("the pop-up item \"" + title + "\" cannot be chosen (disabled, hidden or the title)",
                      button);
    return true;
}

bool Driver::choosePopUpItemWithTag(const Ref<appkit::PopUpButton>& button, long tag) {
    if (!click(button)) return false;
    long index = button->indexOfItemWithTag(tag);
    if (index < 0) return refuse("the pop-up button has no item tagged " + std::to_string(tag), button);
    if (!button->chooseItemAt(index))
        return refuse("the pop-up item tagged " + std::to_string(tag) + " cannot be chosen", button);
    return true;
}

Ref<appkit::Menu> Driver::openContextMenu() const {
    return appkit::Application::shared()->contextMenu();
}

bool Driver::chooseContextMenuItem(const std::string& title) {
    auto menu = openContextMenu();
    if (!menu) return refuse("no context menu is open");
    return chooseMenuItem(menu, title);
}

bool Driver::chooseContextMenuItemWithAction(foundation::Selector action) {
    auto menu = openContextMenu();
    if (!menu) return refuse("no context menu is open");
    return chooseMenuItemWithAction(menu, action);
}

// MARK: Tables

bool Driver::clickRow(const Ref<appkit::TableView>& table, int row, appkit::ModifierFlags flags) {
    if (!reachable(table, "click a row of")) return false;
    if (row < 0 || row >= table->numberOfRows())
        return refuse("the table has no row " + std::to_string(row), table);
    // Scrolled first, so that the conversion to window coordinates in sendMouse gives the place
    // where the row ends up.
    table->scrollRowToVisible(row);
    return sendMouse(table, appkit::EventType::leftMouseDown, appkit::EventType::leftMouseUp,
                     table->rectOfRow(row).center(), flags, 1);
}

// Gives the part of a column header that shows, in the header's coordinates. A zero rectangle
// means that the failure has already been recorded, so callers only test for an empty one and
// return.
graphics::Rect Driver::shownHeaderRect(const Ref<appkit::TableView>& table,
                                       const std::string& columnIdentifier, const std::string& verb) {
    if (!reachable(table, verb)) return graphics::Rect::zero();
    auto header = table->headerView();
    if (!header || !header->superview()) {
        refuse("cannot " + verb + " a table that shows no header", table);
        return graphics::Rect::zero();
    }
    const int column = table->column(columnIdentifier);
    if (column < 0) {
        refuse("the table has no column " + columnIdentifier, table);
        return graphics::Rect::zero();
    }
    // Clipping keeps the click on the visible part: for a header from 80 to 180 in a view that
    // ends at 120, the middle is 100 and not 130, which would be out of sight.
    auto rect = header->headerRectOfColumn(column).intersection(header->visibleRect());
    if (rect.isNull() || rect.isEmpty()) {
        refuse("the header of column " + columnIdentifier + " is not in view", header);
        return graphics::Rect::zero();
    }
    return rect;
}

bool Driver::clickColumnHeader(const Ref<appkit::TableView>& table, const std::string& columnIdentifier) {
    auto rect = shownHeaderRect(table, columnIdentifier, "click the header of");
    if (rect.isEmpty()) return false;
    return sendMouse(table->headerView(), appkit::EventType::leftMouseDown, appkit::EventType::leftMouseUp,
                     rect.center(), 0, 1);
}

bool Driver::dragColumnHeaderEdge(const Ref<appkit::TableView>& table, const std::string& columnIdentifier,
                                  double distance) {
    auto rect = shownHeaderRect(table, columnIdentifier, "drag a column edge in the header of");
    if (rect.isEmpty()) return false;
    const auto header = table->headerView();
    // The whole header rectangle is needed here, because the edge to grab is the column's own and
    // not the border of the visible part.
    const auto full = header->headerRectOfColumn(table->column(columnIdentifier));
    // Just inside the column, within the grip, so that the press lands on this header.
    const graphics::Point from{full.maxX() - 1, full.midY()};
    // For a column from 100 to 200 the press goes to 199. If the view ends at 150 that point is
    // out of sight, and the drag is refused.
    if (from.x >= rect.maxX()) return refuse("the edge of column " + columnIdentifier + " is not in view");
    auto window = header->window();
    auto start = header->convertPointTo(from, nullptr);
    // Decided once, so that the whole drag takes the path of its press even when the pointer
    // leaves the header.
    auto hit = window ? window->viewAt(start) : nullptr;
    bool viaWindow = hit && (hit == header || hit->isDescendant(*header));
    auto event = [&](appkit::EventType type, double dx) {
        // Offsets count from the starting point, not from the step before: a distance of 40 gives
        // 10, 20, 30 and 40. A negative distance drags to the left.
        auto made = appkit::Event::mouse(type, header->convertPointTo({from.x + dx, from.y}, nullptr), 0, 1);
        made.window = window;
        return made;
    };
    sendMouseEvent(header, event(appkit::EventType::leftMouseDown, 0), viaWindow);
    constexpr int steps = 4;
    for (int step = 1; step <= steps; ++step)
        sendMouseEvent(header, event(appkit::EventType::leftMouseDragged, distance * step / steps),
                       viaWindow);
    sendMouseEvent(header, event(appkit::EventType::leftMouseUp, distance), viaWindow);
    return true;
}

bool Driver::doubleClickRow(const Ref<appkit::TableView>& table, int row, appkit::ModifierFlags flags) {
    if (!reachable(table, "double-click a row of")) return false;
    if (row < 0 || row >= table->numberOfRows())
        return refuse("the table has no row " + std::to_string(row), table);
    table->scrollRowToVisible(row);
    return sendMouse(table, appkit::EventType::leftMouseDown, appkit::EventType::leftMouseUp,
                     table->rectOfRow(row).center(), flags, 2);
}

bool Driver::rightClickRow(const Ref<appkit::TableView>& table, int row) {
    // A disabled table still gets the click, since reachable is not asked; a sheet is refused
    // later, in sendMouse.
    if (!table || table->isHiddenOrHasHiddenAncestor())
        return refuse("cannot right-click a row of a missing or hidden table", table);
    graphics::Point point;
    // A row outside the table is no error here: -1, for example, asks for the menu of the empty
    // area.
    if (row >= 0 && row < table->numberOfRows()) {
        table->scrollRowToVisible(row);
        point = table->rectOfRow(row).center();
    } else {
        // Below the last row: the empty part of the table.
        auto rows = table->rectOfRow(table->numberOfRows() - 1);
        // One point below the last row. With no rows the rectangle is empty and the click goes to
        // y = 1, near the table's origin.
        point = {table->bounds().width() / 2, rows.isEmpty() ? 1.0 : rows.maxY() + 1};
    }
    return sendMouse(table, appkit::EventType::rightMouseDown, appkit::EventType::rightMouseUp, point, 0, 1);
}

bool Driver::dragRows(const Ref<appkit::TableView>& source, const foundation::IndexSet& rows,
                      const Ref<appkit::TableView>& destination, int row,
                      appkit::TableViewDropOperation operation) {
    // Both tables are checked before the drag starts, so a refusal leaves no dragging session half
    // done.
    if (!reachable(source, "drag rows out of") || !reachable(destination, "drop rows on")) return false;
    auto session = source->beginDraggingRows(rows);
    if (!session) return refuse("the source table wrote nothing to drag", source);
    session->moveOver(destination, destination->dropLocationInWindow(row, operation));
    // The session's own answer is passed on. A declined drop gives false without a failure
    // recorded here, so a test can also check that a drop is turned down.
    return session->drop();
}

bool Driver::editTableCell(const Ref<appkit::TableView>& table, const std::string& columnIdentifier, int row,
                           std::any value) {
    if (!reachable(table, "edit a cell of")) return false;
    int column = table->column(columnIdentifier);
    if (column < 0) return refuse("the table has no column \"" + columnIdentifier + "\"", table);
    if (row < 0 || row >= table->numberOfRows())
        return refuse("the table has no row " + std::to_string(row), table);
    table->scrollRowToVisible(row);
    // The table has the last word on whether a cell can be edited, and the value is committed only
    // once editing has begun.
    if (!table->editColumn(column, row))
        return refuse("the cell of row " + std::to_string(row) + " in \"" + columnIdentifier +
                          "\" cannot be edited",
                      table);
    table->commitEditing(std::move(value));
    return true;
}

bool Driver::dropFiles(const std::vector<std::string>& paths, const Ref<appkit::View>& view) {
    if (!reachable(view, "drop files on")) return false;
    // A drop location is given in window coordinates, so a view without a window has none.
    if (!view->window()) return refuse("cannot drop files on a view outside a window", view);
    std::vector<foundation::URL> urls;
    for (const auto& path : paths)
        urls.push_back(foundation::URL::fileURL(path, false));
    auto pasteboard = appkit::Pasteboard::drag();
    // Cleared before writing, so that nothing from an earlier drag is offered along with the
    // files.
    pasteboard->clearContents();
    pasteboard->writeFileURLs(urls);
    // From outside the application: no source object, and a copy is all a file manager offers.
    auto session =
        appkit::DraggingSession::begin(nullptr, pasteboard, appkit::maskOf(appkit::DragOperation::copy));
    session->moveOver(view, view->convertPointTo(view->bounds().center(), nullptr));
    return session->drop();
}

// MARK: Alerts, panels, sheets

void Driver::answerNext(Answer answer) {
    // Answers are used in the order they were queued, one for each modal request, so a script
    // lists them in the order in which the alerts and panels will come up.
    m_answers.push_back(std::move(answer));
}

void Driver::answerNextAlert(int buttonIndex) {
    // The index is copied into the answer, since it runs later, when the alert asks.
    answerNext([this, buttonIndex](const appkit::ModalRequest& request) {
        auto alert = std::dynamic_pointer_cast<appkit::Alert>(request.source);
        if (!alert) {
            unexpected(request, "an alert");
            return;
        }
        const auto& buttons = alert->buttons();
        if (buttonIndex < 0 || buttonIndex >= static_cast<int>(buttons.size())) {
            ADD_FAILURE() << "Driver: the alert \"" << alert->messageText() << "\" has no button "
                          << buttonIndex;
            // The alert has to be answered even after a failure, or the code waiting for it would
            // not go on.
            alert->respond(appkit::alertFirstButtonReturn);
            return;
        }
        // Through the button, as a click on it answers the alert.
        if (!click(buttons[static_cast<std::size_t>(buttonIndex)]))
            alert->respond(appkit::alertFirstButtonReturn + buttonIndex);
    });
}

void Driver::chooseInNextPanel(const std::string& path) {
    chooseInNextPanel(std::vector<std::string>{path});
}

void Driver::chooseInNextPanel(const std::vector<std::string>& paths) {
    // The paths are copied, because the caller's vector may be gone by the time the panel asks.
    answerNext([this, paths](const appkit::ModalRequest& request) {
        auto panel = std::dynamic_pointer_cast<appkit::SavePanel>(request.source);
        if (!panel) {
            unexpected(request, "an open or save panel");
            return;
        }
        std::vector<foundation::URL> urls;
        for (const auto& path : paths)
            urls.push_back(foundation::URL::fileURL(path));
        // The panel may turn the choice down. It would then stay open and hold up the test, so it
        // is cancelled after the failure is recorded.
        if (!panel->answer(appkit::modalResponseOK, urls)) {
            ADD_FAILURE() << "Driver: the panel refused "
                          << (paths.empty() ? std::string("no file") : paths.front())
                          << (paths.size() > 1 ? " and the others" : "") << "; it was cancelled instead";
            panel->cancel();
        }
    });
}

void Driver::cancelNextPanel() {
    answerNext([this](const appkit::ModalRequest& request) {
        auto panel = std::dynamic_pointer_cast<appkit::SavePanel>(request.source);
        if (!panel) {
            unexpected(request, "an open or save panel");
            return;
        }
        panel->cancel();
    });
}

void Driver::unexpected(const appkit::ModalRequest& request, const std::string& expected) {
    // The scripted answer has already left the queue, so a mismatch uses it up and the next
    // request gets the one after it.
    ADD_FAILURE() << "Driver: the script answers " << expected << " next, but a "
                  << (request.source ? std::string(request.source->className())
                                     : std::string("modal session"))
                  << " asked";
    dismiss(request);
}

void Driver::dismiss(const appkit::ModalRequest& request) {
    // Whatever asked is sent away, so that the code under test goes on and the test can report.
    if (auto alert = std::dynamic_pointer_cast<appkit::Alert>(request.source))
        alert->respond(appkit::alertFirstButtonReturn);
    else if (auto panel = std::dynamic_pointer_cast<appkit::SavePanel>(request.source))
        panel->cancel();
    else if (request.kind == appkit::ModalRequest::Kind::applicationModal)
        appkit::Application::shared()->abortModal();
}

void Driver::answer(const appkit::ModalRequest& request) {
    // A request nobody scripted fails the test but is still dismissed, so that the test does not
    // hang in it.
    if (m_answers.empty()) {
        ADD_FAILURE() << "Driver: a "
                      << (request.source ? std::string(request.source->className()) : "modal session")
                      << " asked for an answer and none was scripted";
        dismiss(request);
        return;
    }
    // The answer leaves the queue before it runs. Clicking a button may raise another alert at
    // once, and that nested request must find the following answer at the front.
    auto next = std::move(m_answers.front());
    m_answers.pop_front();
    next(request);
}

bool Driver::endSheet(const Ref<appkit::Window>& window, appkit::ModalResponse code) {
    if (!window) return refuse("no window to end a sheet of");
    // The window may be the sheet itself or the one that shows it. Being a sheet is tested first,
    // so a sheet that carries another sheet is itself the one that ends.
    if (auto parent = window->sheetParent()) {
        parent->endSheet(window, code);
        return true;
    }
    if (auto sheet = window->attachedSheet()) {
        window->endSheet(sheet, code);
        return true;
    }
    return refuse("the window shows no sheet and is none");
}

} // namespace testkit
