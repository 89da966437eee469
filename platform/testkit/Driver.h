#pragma once

#include <appkit/Application.h>
#include <appkit/Event.h>
#include <appkit/Forward.h>
#include <appkit/TableViewDataSource.h>

#include <foundation/IndexSet.h>
#include <foundation/Object.h>
#include <foundation/Selector.h>

#include <any>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

using foundation::Ref;

// Acts as the user. Every verb goes through the path that real input takes (events to the window or
// view, the menu's own choose, the table's drag destination calls) and refuses a target the user could
// not reach: a hidden view, a disabled control or item. A refusal fails the current test with a dump of
// the view tree and returns false, so a test can stop there.
//
// Alerts and panels are answered by scripted answers queued before the code asks: each modal session
// (application-modal or sheet) takes the next answer in order, on the main queue, as a person would
// answer after it appeared. A session with no answer queued fails the test.
class Driver {
public:
    using Answer = std::function<void(const appkit::ModalRequest&)>;

    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Time: run what is ready, move the virtual clock, or run until every queue is idle.
    void pump();
    void advance(double seconds);
    bool settle(double timeoutSeconds = 10);
    bool pumpUntil(const std::function<bool()>& condition, double timeoutSeconds = 10);

    // Finding. An outlet is read from its owner through the interface registry.
    Ref<foundation::Object> outlet(const Ref<foundation::Object>& owner, const std::string& name);
    Ref<appkit::View> view(const Ref<appkit::View>& root, const std::string& identifier);

    // Mouse
    bool click(const Ref<appkit::View>& view, appkit::ModifierFlags flags = 0);
    bool doubleClick(const Ref<appkit::View>& view, appkit::ModifierFlags flags = 0);
    bool rightClick(const Ref<appkit::View>& view, appkit::ModifierFlags flags = 0);
    // The enabled control with the action (or title) in the window's views, clicked.
    bool clickControl(const Ref<appkit::Window>& window, foundation::Selector action);
    bool clickControlTitled(const Ref<appkit::Window>& window, const std::string& title);
    bool clickControl(const Ref<appkit::View>& root, foundation::Selector action);
    bool clickControlTitled(const Ref<appkit::View>& root, const std::string& title);
    bool clickOutlet(const Ref<foundation::Object>& owner, const std::string& name);
    // The toolbar item with the label, clicked where the window's title area shows it: its action goes
    // out, or its menu opens as the context menu.
    bool clickToolbarItem(const Ref<appkit::Window>& window, const std::string& label);

    // A click on the stepper's up or down arrow (the upper or lower half of the control).
    bool stepUp(const Ref<appkit::Stepper>& stepper);
    bool stepDown(const Ref<appkit::Stepper>& stepper);

    // Keys go to the window's first responder.
    bool pressKey(const Ref<appkit::Window>& window, std::uint16_t keyCode, std::string characters = {},
                  appkit::ModifierFlags flags = 0);
    bool pressReturn(const Ref<appkit::Window>& window);
    bool pressEscape(const Ref<appkit::Window>& window);
    bool pressUp(const Ref<appkit::Window>& window);
    bool pressDown(const Ref<appkit::Window>& window);

    // Text: makes the field the first responder (which begins editing, its text selected, as Tab into
    // it does), replaces the text with the typed one as one input of text (so that the field editor's
    // delegate, the field and its delegate hear of it as of typing), and, unless told otherwise, ends
    // editing as leaving the field does. With keepEditing nothing ends: a button clicked next, or Return,
    // is what commits it, as when a person types and then clicks.
    enum class Editing { end, keepEditing };
    bool type(const Ref<appkit::TextField>& field, const std::string& text, Editing editing = Editing::end);
    // The same, key by key: each character a key press to the window, through its key equivalents and
    // the key bindings, as a keyboard types it.
    bool typeKeys(const Ref<appkit::TextField>& field, const std::string& text,
                  Editing editing = Editing::keepEditing);
    // The mouse in a field's text: a click (or a double or triple click) at the caret place of a
    // character index, Shift-click with the flags; a drag from one index to another selects between.
    bool clickText(const Ref<appkit::TextField>& field, std::size_t index, int clickCount = 1,
                   appkit::ModifierFlags flags = 0);
    bool dragText(const Ref<appkit::TextField>& field, std::size_t from, std::size_t to);
    // A key with modifiers by its code, the characters being what the key types without them.
    bool pressModifiedKey(const Ref<appkit::Window>& window, std::uint16_t keyCode,
                          appkit::ModifierFlags flags);
    // Command (Ctrl on this desktop) with a letter, as the Edit menu's keys.
    bool pressCommand(const Ref<appkit::Window>& window, const std::string& letter,
                      appkit::ModifierFlags flags = 0);

    // Menus: an enabled, visible item, chosen as a click on it would.
    bool chooseMenuItem(const Ref<appkit::Menu>& menu, const std::string& title);
    bool chooseMenuItemWithAction(const Ref<appkit::Menu>& menu, foundation::Selector action);
    // A pop-up or pull-down button: clicked open, then the item chosen.
    bool choosePopUpItem(const Ref<appkit::PopUpButton>& button, const std::string& title);
    bool choosePopUpItemWithTag(const Ref<appkit::PopUpButton>& button, long tag);
    // The context menu that the last right click opened.
    bool chooseContextMenuItem(const std::string& title);
    bool chooseContextMenuItemWithAction(foundation::Selector action);
    Ref<appkit::Menu> openContextMenu() const;

    // Tables
    bool clickRow(const Ref<appkit::TableView>& table, int row, appkit::ModifierFlags flags = 0);
    bool doubleClickRow(const Ref<appkit::TableView>& table, int row, appkit::ModifierFlags flags = 0);
    bool rightClickRow(const Ref<appkit::TableView>& table, int row);
    // The column's title in the table's header, clicked in its middle; a column scrolled out of the
    // header's view, or a table without a header, is refused.
    bool clickColumnHeader(const Ref<appkit::TableView>& table, const std::string& columnIdentifier);
    // The column's right edge in the header, pressed and dragged sideways by the distance.
    bool dragColumnHeaderEdge(const Ref<appkit::TableView>& table, const std::string& columnIdentifier,
                              double distance);
    // Drags the rows out of the source and drops them on the destination at the row: true when the
    // destination took the drop.
    bool dragRows(const Ref<appkit::TableView>& source, const foundation::IndexSet& rows,
                  const Ref<appkit::TableView>& destination, int row,
                  appkit::TableViewDropOperation operation);

    // Edits the cell in place as a double click and typing would, and ends the edit with the value:
    // false (and a failure) when the column or the table's delegate refuses the edit.
    bool editTableCell(const Ref<appkit::TableView>& table, const std::string& columnIdentifier, int row,
                       std::any value);

    // Drags the files from outside the application (the file manager) and drops them on the view:
    // true when the view took them. A view that does not take files answers false; that is no failure.
    bool dropFiles(const std::vector<std::string>& paths, const Ref<appkit::View>& view);

    // Collection views: the item scrolled into view and clicked in its middle (Shift or Command as
    // flags), double-clicked, or a rubber band dragged between two points of the view.
    bool clickItem(const Ref<appkit::CollectionView>& view, const appkit::IndexPath& indexPath,
                   appkit::ModifierFlags flags = 0);
    bool shiftClickItem(const Ref<appkit::CollectionView>& view, const appkit::IndexPath& indexPath);
    bool doubleClickItem(const Ref<appkit::CollectionView>& view, const appkit::IndexPath& indexPath);
    bool dragRubberBand(const Ref<appkit::CollectionView>& view, graphics::Point from, graphics::Point to,
                        appkit::ModifierFlags flags = 0);

    // A slider dragged through the values: the drag begins, passes each value, and ends.
    bool dragSlider(const Ref<appkit::Slider>& slider, const std::vector<double>& values);
    // A window resized live through the frames, as a drag of its corner.
    bool liveResize(const Ref<appkit::Window>& window, const std::vector<graphics::Rect>& frames);
    // The shared photo library scanned now (as after files changed on disk), then every queue run
    // until idle, so that the library's observers have heard of it.
    bool rescanLibrary(double timeoutSeconds = 10);

    // Alerts, panels, sheets
    void answerNext(Answer answer);
    // The next alert is answered with its button at the index (the response 1000 + index).
    void answerNextAlert(int buttonIndex);
    // The next open or save panel picks the path (or paths) and presses OK, or is cancelled.
    void chooseInNextPanel(const std::string& path);
    void chooseInNextPanel(const std::vector<std::string>& paths);
    void cancelNextPanel();
    std::size_t pendingAnswers() const { return m_answers.size(); }
    // Ends the sheet the window shows (or the window itself when it is a sheet) with the code.
    bool endSheet(const Ref<appkit::Window>& window, appkit::ModalResponse code);

private:
    bool refuse(const std::string& what, const Ref<appkit::View>& context = nullptr);
    bool reachable(const Ref<appkit::View>& view, const std::string& verb);
    graphics::Rect shownHeaderRect(const Ref<appkit::TableView>& table, const std::string& columnIdentifier,
                                   const std::string& verb);
    bool sendMouse(const Ref<appkit::View>& view, appkit::EventType down, appkit::EventType up,
                   graphics::Point point, appkit::ModifierFlags flags, int clickCount);
    void sendMouseEvent(const Ref<appkit::View>& view, const appkit::Event& event, bool viaWindow);
    bool clickItem(const Ref<appkit::CollectionView>& view, const appkit::IndexPath& indexPath,
                   appkit::ModifierFlags flags, int clickCount);
    bool sendKey(const Ref<appkit::Window>& window, const appkit::Event& event);
    bool beginTyping(const Ref<appkit::TextField>& field);
    graphics::Point textPoint(const Ref<appkit::TextField>& field, std::size_t index);
    bool choose(const Ref<appkit::Menu>& menu, const std::function<bool(const appkit::MenuItem&)>& match,
                const std::string& description);
    void answer(const appkit::ModalRequest& request);
    void unexpected(const appkit::ModalRequest& request, const std::string& expected);
    void dismiss(const appkit::ModalRequest& request);

    std::deque<Answer> m_answers;
};

} // namespace testkit
