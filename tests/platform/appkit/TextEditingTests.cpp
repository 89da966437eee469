#include "AppKitFixture.h"

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/SearchField.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/Window.h>

#include <appkit/Button.h>
#include <appkit/Pasteboard.h>

#include <foundation/NumberFormatter.h>
#include <foundation/RunLoop.h>
#include <foundation/UndoManager.h>
#include <foundation/UserDefaults.h>

#include <graphics/CairoContext.h>
#include <graphics/RecordingContext.h>

#include <filesystem>

#include <optional>
#include <string>
#include <vector>

namespace text_editing_tests {

using namespace appkit;
using foundation::ActionTable;
using foundation::make;
using foundation::Object;

namespace {

class FieldWatcher : public Object, public TextFieldDelegate {
    VL_OBJECT(FieldWatcher, Object)
public:
    std::vector<std::string> events;
    void controlTextDidBeginEditing(TextField&) override { events.push_back("begin"); }
    void controlTextDidChange(TextField& field) override {
        events.push_back("change " + field.stringValue());
    }
    void controlTextDidEndEditing(TextField& field, TextMovement) override {
        events.push_back("end " + field.stringValue());
    }
    void search(const Ref<Object>& sender) {
        events.push_back("action " + std::dynamic_pointer_cast<TextField>(sender)->stringValue());
    }

protected:
    FieldWatcher() = default;
    static void registerActions(ActionTable& t) { t.add<FieldWatcher>("search:", &FieldWatcher::search); }
};

// The target of an Apply button, which reads the field as the sheet's controllers do.
class ApplyRecorder : public Object {
    VL_OBJECT(ApplyRecorder, Object)
public:
    Weak<TextField> field;
    std::vector<std::string>* events{nullptr};
    void apply(const Ref<Object>&) { events->push_back("apply " + field.lock()->stringValue()); }

protected:
    ApplyRecorder() = default;
    static void registerActions(ActionTable& t) { t.add<ApplyRecorder>("apply:", &ApplyRecorder::apply); }
};

void type(const Ref<Window>& window, const std::string& text) {
    for (char c : text)
        window->sendEvent(Event::key(0, std::string(1, c)));
}

// Refuses a paste that holds the word, as an editor refuses what its tag cannot hold.
class PasteGuard : public Object, public TextViewDelegate {
    VL_OBJECT(PasteGuard, Object)
public:
    std::optional<std::string> pasteRefusal(TextView& view, foundation::Range range,
                                            const std::string& text) override {
        std::string after = view.string();
        after.replace(range.location, range.length, text);
        if (after.find("forbidden") == std::string::npos) return std::nullopt;
        return "the value cannot hold \"forbidden\"";
    }

protected:
    PasteGuard() = default;
};

class TextEditing : public AppKitTest {
protected:
    void SetUp() override {
        AppKitTest::SetUp();
        window = make<Window>(graphics::Rect(0, 0, 400, 300), windowStyle::standard);
        watcher = make<FieldWatcher>();
        window->makeKeyAndOrderFront();
    }
    template <class T> Ref<T> addField() {
        auto field = make<T>();
        field->setFrame({10, 10, 200, 22});
        field->setDelegate(watcher);
        field->setTarget(watcher);
        field->setAction("search:");
        window->contentView()->addSubview(field);
        return field;
    }
    Ref<Window> window;
    Ref<FieldWatcher> watcher;
};

} // namespace

TEST_F(TextEditing, endEditingCommitsTheFieldEditorsText) {
    // Typing goes to the field editor; the value the field reports follows it while editing, and
    // ending editing commits it and tells the delegate once.
    auto field = addField<TextField>();
    field->setStringValue("old");
    ASSERT_TRUE(window->makeFirstResponder(field));
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), window->fieldEditor(false, nullptr));
    type(window, "ab");
    EXPECT_EQ(field->stringValue(), "a"
                                    "b");
    window->endEditingFor(nullptr);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->stringValue(), "ab");
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"begin", "change a", "change ab", "end ab"}));
    EXPECT_EQ(window->firstResponder(), window);
}

TEST_F(TextEditing, returnCommitsAndSendsTheActionAndTheFieldStaysFocused) {
    auto field = addField<TextField>();
    window->makeFirstResponder(field);
    type(window, "x");
    window->sendEvent(Event::key(keycode::returnKey, "\r"));
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"begin", "change x", "end x", "action x"}));
    EXPECT_TRUE(field->isEditing());

    // Another field taking focus commits the first.
    // The field the focus passes through reports nothing of its own.
    auto other = addField<TextField>();
    other->setDelegate(nullptr);
    window->makeFirstResponder(field);
    type(window, "y");
    window->makeFirstResponder(other);
    EXPECT_EQ(field->stringValue(), "y");
    EXPECT_TRUE(other->isEditing());
}

TEST_F(TextEditing, deleteBackwardRemovesWholeCharactersAndBeepsAtTheStart) {
    auto field = addField<TextField>();
    window->makeFirstResponder(field);
    type(window, "a");
    window->fieldEditor(false, nullptr)->insertText("é");
    window->sendEvent(Event::key(keycode::deleteBackward, ""));
    EXPECT_EQ(field->stringValue(), "a");
    int beeps = Application::shared()->beepCount();
    window->sendEvent(Event::key(keycode::deleteBackward, ""));
    window->sendEvent(Event::key(keycode::deleteBackward, ""));
    EXPECT_EQ(field->stringValue(), "");
    EXPECT_EQ(Application::shared()->beepCount(), beeps + 1);
}

TEST_F(TextEditing, searchFieldRecentsPersistUnderTheAutosaveName) {
    auto field = addField<SearchField>();
    field->setRecentsAutosaveName("SearchLocationHistory");
    field->setMaximumRecents(2);
    for (const char* search : {"Paris", "Oslo", "Paris", "Rome"}) {
        window->makeFirstResponder(field);
        window->fieldEditor(false, nullptr)->selectAll();
        type(window, search);
        window->sendEvent(Event::key(keycode::returnKey, "\r"));
    }
    EXPECT_EQ(field->recentSearches(), (std::vector<std::string>{"Rome", "Paris"}));

    // A later run reads them back from the settings file.
    foundation::UserDefaults::resetForTesting();
    auto later = make<SearchField>();
    later->setRecentsAutosaveName("SearchLocationHistory");
    EXPECT_EQ(later->recentSearches(), (std::vector<std::string>{"Rome", "Paris"}));
    auto stored = foundation::UserDefaults::standard()->array("SearchLocationHistory");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), 2u);
}

TEST_F(TextEditing, theSearchMenuFillsTheTemplateByItsTags) {
    auto field = make<SearchField>();
    auto menu = make<Menu>("Recents");
    menu->addItem("Recent Searches")->setTag(searchFieldMenuTag::recentsTitle);
    menu->addItem("Item")->setTag(searchFieldMenuTag::recents);
    menu->addItem(MenuItem::separatorItem());
    menu->addItem("Clear")->setTag(searchFieldMenuTag::clearRecents);
    menu->addItem("No Recent Searches")->setTag(searchFieldMenuTag::noRecents);
    field->setSearchMenuTemplate(menu);

    auto titles = [](const Ref<Menu>& m) {
        std::vector<std::string> result;
        for (auto& item : m->items())
            result.push_back(item->isSeparatorItem() ? "-" : item->title());
        return result;
    };
    EXPECT_EQ(titles(field->searchMenu()), (std::vector<std::string>{"No Recent Searches"}));
    field->setRecentSearches({"Rome", "Oslo"});
    auto shown = field->searchMenu();
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"Recent Searches", "Rome", "Oslo", "-", "Clear"}));
    shown->performActionForItemAt(4);
    EXPECT_TRUE(field->recentSearches().empty());
}

TEST_F(TextEditing, aTextViewUndoesAndRedoesTypingWithItsOwnUndoManager) {
    auto view = make<TextView>();
    view->setAllowsUndo(true);
    window->contentView()->addSubview(view);
    view->insertText("Sky");
    view->insertText(" blue");
    ASSERT_TRUE(view->undoManager());
    EXPECT_TRUE(view->validateAction("undo:"));
    view->undo();
    EXPECT_EQ(view->string(), "Sky");
    view->redo();
    EXPECT_EQ(view->string(), "Sky blue");
    view->undo();
    view->undo();
    EXPECT_EQ(view->string(), "");
    EXPECT_FALSE(view->validateAction("undo:"));

    // A view that does not allow undo leaves the chain's manager (none here) to it.
    auto plain = make<TextView>();
    plain->insertText("x");
    EXPECT_EQ(plain->undoManager(), nullptr);
    plain->setEditable(false);
    plain->insertText("y");
    EXPECT_EQ(plain->string(), "x");
}

TEST_F(TextEditing, textTheNumberFormatterRefusesNeverBecomesTheValue) {
    // A field that takes 1 to 31: out-of-range or unreadable text leaves the number the field had, so
    // that leaving the field never blanks it or stores what the field cannot hold. Clearing it is allowed.
    auto field = addField<TextField>();
    auto formatter = make<foundation::NumberFormatter>();
    formatter->setMinimum(1);
    formatter->setMaximum(31);
    field->setFormatter(formatter);
    field->setDoubleValue(12);
    struct Row {
        const char* typed;
        std::string kept;
    };
    const Row rows[] = {{"40", "12"}, {"0", "12"}, {"soon", "12"}, {"31", "31"}, {"", ""}};
    for (const auto& row : rows) {
        ASSERT_TRUE(window->makeFirstResponder(field));
        field->currentEditor()->setString(row.typed);
        window->endEditingFor(nullptr);
        EXPECT_EQ(field->stringValue(), row.kept) << row.typed;
    }
}

TEST_F(TextEditing, aFieldThatSendsOnEndEditingSendsHoweverTheEditingEnds) {
    auto field = addField<TextField>();
    field->setSendsActionOnEndEditing(true);
    // The field the focus passes through reports nothing of its own.
    auto other = addField<TextField>();
    other->setDelegate(nullptr);
    window->makeFirstResponder(field);
    type(window, "a");
    window->makeFirstResponder(other);
    window->makeFirstResponder(field);
    type(window, "b");
    window->endEditingFor(nullptr);
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"begin", "change a", "end a", "action a", "begin",
                                                         "change b", "end b", "action b"}));
    field->setSendsActionOnEndEditing(false);
    window->makeFirstResponder(field);
    type(window, "c");
    window->endEditingFor(nullptr);
    EXPECT_EQ(watcher->events.back(), "end c");
}

namespace {

Event keyWith(std::uint16_t code, ModifierFlags flags = 0) {
    return Event::key(code, {}, flags);
}

// The fills a field draws while it is edited, in the window's space: selections and carets.
std::vector<graphics::Rect> fills(const Ref<Window>& window, const graphics::Color& color) {
    graphics::RecordingContext context;
    window->display(context);
    std::vector<graphics::Rect> rects;
    for (const auto& item : context.items(graphics::DisplayItem::Kind::fill))
        if (item.color == color) rects.push_back(item.baseRect());
    return rects;
}

} // namespace

TEST_F(TextEditing, keysMoveAndSelectByCharacterWordAndLineAndDeleteByWord) {
    // The desktop's keys: Ctrl (the platform's Command) or Alt moves by word, Shift extends from the
    // anchor, Home and End go to the line's ends, Ctrl-A selects all.
    auto field = addField<TextField>();
    field->setStringValue("Hello big world");
    window->makeFirstResponder(field);
    window->sendEvent(keyWith(keycode::end));
    const ModifierFlags ctrl = modifier::command;
    const ModifierFlags shift = modifier::shift;
    struct Step {
        Event key;
        std::string text;
        foundation::Range selection;
    };
    const Step steps[] = {
        {keyWith(keycode::leftArrow), "Hello big world", {14, 0}},
        {keyWith(keycode::leftArrow, shift), "Hello big world", {13, 1}},
        {keyWith(keycode::leftArrow, shift | ctrl), "Hello big world", {10, 4}},
        {keyWith(keycode::rightArrow), "Hello big world", {14, 0}},
        {keyWith(keycode::home), "Hello big world", {0, 0}},
        {keyWith(keycode::end, shift), "Hello big world", {0, 15}},
        {keyWith(keycode::rightArrow), "Hello big world", {15, 0}},
        {keyWith(keycode::leftArrow, ctrl), "Hello big world", {10, 0}},
        {keyWith(keycode::leftArrow, modifier::option), "Hello big world", {6, 0}},
        {keyWith(keycode::rightArrow, shift | ctrl), "Hello big world", {6, 3}},
        {keyWith(keycode::leftArrow, shift), "Hello big world", {6, 2}},
        {keyWith(keycode::deleteBackward, ctrl), "Hello g world", {6, 0}},
        {keyWith(keycode::deleteBackward, ctrl), "g world", {0, 0}},
        {keyWith(keycode::deleteForward, ctrl), " world", {0, 0}},
        {keyWith(keycode::deleteForward), "world", {0, 0}},
        {Event::key(0, "a", ctrl), "world", {0, 5}},
        {Event::key(0, "b", ctrl), "world", {0, 5}},
        {keyWith(keycode::deleteBackward), "", {0, 0}},
    };
    auto editor = field->currentEditor();
    for (const auto& step : steps) {
        window->sendEvent(step.key);
        EXPECT_EQ(editor->string(), step.text) << step.text;
        EXPECT_EQ(editor->selectedRange(), step.selection)
            << step.text << ": " << editor->selectedRange().location << "+" << editor->selectedRange().length;
    }
}

TEST_F(TextEditing, charactersMoveAndDeleteAsWholeClusters) {
    // "é" typed as e and a combining accent is one character to the arrows and to Delete.
    auto field = addField<TextField>();
    field->setStringValue("ae\xCC\x81"
                          "b");
    window->makeFirstResponder(field);
    auto editor = field->currentEditor();
    editor->setSelectedRange({4, 0});
    window->sendEvent(keyWith(keycode::leftArrow));
    EXPECT_EQ(editor->selectedRange(), (foundation::Range{1, 0}));
    window->sendEvent(keyWith(keycode::deleteForward));
    EXPECT_EQ(editor->string(), "ab");
}

TEST_F(TextEditing, theCaretBlinksOnTheRunLoopsClockAndRestsAfterAWhile) {
    auto field = addField<TextField>();
    window->makeFirstResponder(field);
    auto editor = field->currentEditor();
    EXPECT_TRUE(editor->isCaretShown());
    foundation::RunLoop::main().advance(TextView::caretBlinkInterval);
    EXPECT_FALSE(editor->isCaretShown());
    foundation::RunLoop::main().advance(TextView::caretBlinkInterval);
    EXPECT_TRUE(editor->isCaretShown());
    // A key shows it at once, and it blinks again from there.
    foundation::RunLoop::main().advance(TextView::caretBlinkInterval);
    type(window, "x");
    EXPECT_TRUE(editor->isCaretShown());
    // Without typing it rests, shown, and nothing wakes the loop for it any more.
    foundation::RunLoop::main().advance(2 * TextView::caretBlinkInterval *
                                        TextView::caretBlinksBeforeResting);
    EXPECT_TRUE(editor->isCaretShown());
    EXPECT_EQ(foundation::RunLoop::main().drain(), 0u);
    foundation::RunLoop::main().advance(TextView::caretBlinkInterval);
    EXPECT_TRUE(editor->isCaretShown());

    // Only the key window shows a caret, and the switch for pictures hides every caret.
    auto other = make<Window>(graphics::Rect(0, 0, 100, 100), windowStyle::standard);
    other->makeKeyAndOrderFront();
    EXPECT_FALSE(editor->isCaretShown());
    window->makeKeyWindow();
    EXPECT_TRUE(editor->isCaretShown());
    TextView::setCaretsHidden(true);
    EXPECT_FALSE(editor->isCaretShown());
    TextView::setCaretsHidden(false);
}

TEST_F(TextEditing, theEditedFieldDrawsItsSelectionBehindTheTextAndItsCaretBetweenCharacters) {
    auto field = addField<TextField>();
    field->setStringValue("caret");
    window->makeFirstResponder(field);
    auto selections = fills(window, graphics::Color::selectedTextBackgroundColor());
    ASSERT_EQ(selections.size(), 1u) << "focusing selects the whole text";
    const auto caretColor = graphics::Color::textColor();
    EXPECT_TRUE(fills(window, caretColor).empty()) << "no caret over a selection";

    window->sendEvent(keyWith(keycode::rightArrow));
    auto carets = fills(window, caretColor);
    ASSERT_EQ(carets.size(), 1u);
    EXPECT_EQ(carets[0].width(), 1);
    EXPECT_NEAR(carets[0].x(), selections[0].maxX(), 1) << "the caret stands after the last character";
    EXPECT_TRUE(fills(window, graphics::Color::selectedTextBackgroundColor()).empty());
    window->sendEvent(keyWith(keycode::home));
    carets = fills(window, caretColor);
    ASSERT_EQ(carets.size(), 1u);
    EXPECT_NEAR(carets[0].x(), selections[0].x(), 1);

    // Hidden in its off phase, so that a picture taken then shows none.
    foundation::RunLoop::main().advance(TextView::caretBlinkInterval);
    EXPECT_TRUE(fills(window, caretColor).empty());
}

TEST_F(TextEditing, copyCutAndPasteGoThroughTheGeneralPasteboardWithTheEditKeys) {
    auto field = addField<TextField>();
    Pasteboard::general()->clearContents();
    window->makeFirstResponder(field);
    type(window, "alpha beta");
    const ModifierFlags ctrl = modifier::command;
    int beeps = Application::shared()->beepCount();
    window->sendEvent(Event::key(0, "c", ctrl));
    EXPECT_EQ(Application::shared()->beepCount(), beeps + 1) << "nothing selected to copy";
    EXPECT_FALSE(Pasteboard::general()->string(PasteboardTypes::plainText));

    window->sendEvent(keyWith(keycode::leftArrow, ctrl | modifier::shift));
    window->sendEvent(Event::key(0, "c", ctrl));
    EXPECT_EQ(Pasteboard::general()->string(PasteboardTypes::plainText), "beta");
    window->sendEvent(Event::key(0, "x", ctrl));
    EXPECT_EQ(field->stringValue(), "alpha ");
    window->sendEvent(Event::key(0, "v", ctrl));
    window->sendEvent(Event::key(0, "v", ctrl));
    EXPECT_EQ(field->stringValue(), "alpha betabeta");

    // Lines pasted into a field of one line join with spaces.
    Pasteboard::general()->clearContents();
    Pasteboard::general()->setString("one\ntwo", PasteboardTypes::plainText);
    window->sendEvent(Event::key(0, "a", ctrl));
    window->sendEvent(Event::key(0, "v", ctrl));
    EXPECT_EQ(field->stringValue(), "one two");
    EXPECT_EQ(watcher->events.back(), "change one two") << "a paste is an edit the delegate hears of";
}

// A paste is taken whole or refused whole, and a refusal says why in an alert on the window: what the
// desktop's clipboard held that is no text to paste, or what the view's delegate says its value cannot hold.
TEST_F(TextEditing, aRefusedPasteLeavesTheTextAsItWasAndSaysWhy) {
    auto view = make<TextView>();
    view->setFrame({10, 10, 300, 200});
    window->contentView()->addSubview(view);
    auto guard = make<PasteGuard>();
    view->setDelegate(guard);
    view->setString("kept");
    window->makeFirstResponder(view);
    const ModifierFlags ctrl = modifier::command;
    const struct {
        const char* name;
        PasteboardType type;
        std::string bytes;
        std::string text;   // after the paste
        std::string reason; // of the alert; empty: none
    } pastes[] = {
        {"text the clipboard could not take", PasteboardTypes::refusedText, "The text is not UTF-8 text.",
         "kept", "The text is not UTF-8 text."},
        {"text the value cannot hold", PasteboardTypes::plainText, " forbidden", "kept",
         "the value cannot hold \"forbidden\""},
        {"text it holds", PasteboardTypes::plainText, " allowed", "kept allowed", ""},
    };
    for (const auto& paste : pastes) {
        SCOPED_TRACE(paste.name);
        Pasteboard::general()->clearContents();
        Pasteboard::general()->setString(paste.bytes, paste.type);
        EXPECT_TRUE(view->canPaste());
        const int beeps = Application::shared()->beepCount();
        view->setSelectedRange({view->string().size(), 0});
        window->sendEvent(Event::key(0, "v", ctrl));
        EXPECT_EQ(view->string(), paste.text);
        auto sheet = window->attachedSheet();
        auto alert = sheet ? Alert::forWindow(sheet) : nullptr;
        if (paste.reason.empty()) {
            EXPECT_FALSE(sheet);
            EXPECT_EQ(Application::shared()->beepCount(), beeps);
            continue;
        }
        EXPECT_EQ(Application::shared()->beepCount(), beeps + 1);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->messageText(), "The text cannot be pasted.");
        EXPECT_EQ(alert->informativeText(), paste.reason);
        alert->respond(alertFirstButtonReturn);
        EXPECT_FALSE(window->attachedSheet());
    }
}

// A text of megabytes is laid out as far as it shows, and only the lines that show are drawn: the window
// keeps answering. A short text is drawn whole, as ever.
TEST_F(TextEditing, aLongTextDrawsOnlyTheLinesThatShow) {
    auto view = make<TextView>();
    view->setFrame({10, 10, 300, 100});
    window->contentView()->addSubview(view);
    // The longest text drawn that the view's text starts with.
    const auto drawnText = [&](const std::string& text) {
        view->setString(text);
        window->makeFirstResponder(view);
        view->setSelectedRange({0, 0});
        graphics::RecordingContext context;
        window->display(context);
        std::string drawn;
        for (const auto& item : context.items(graphics::DisplayItem::Kind::text))
            if (text.rfind(item.text(), 0) == 0 && item.text().size() > drawn.size()) drawn = item.text();
        return drawn;
    };
    std::string large;
    for (int line = 0; large.size() < (10u << 20); ++line)
        large += "Line " + std::to_string(line) + " of a long text, with words that wrap at the edge.\n";
    const struct {
        const char* name;
        std::string text;
        std::size_t most; // bytes drawn at most
    } texts[] = {
        {"short", "first line\nsecond", 17},
        {"ten megabytes", large, 2000},
        {"ten megabytes in one line", std::string(10u << 20, 'x'), 2000},
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.name);
        const std::string drawn = drawnText(text.text);
        EXPECT_FALSE(drawn.empty());
        EXPECT_LE(drawn.size(), text.most);
        // The lines that fill the view, as many as of a text no longer than they are.
        const std::string start = text.text.substr(0, 4 * text.most);
        EXPECT_EQ(drawn, drawnText(start));
        view->setString(text.text);
        view->setSelectedRange({0, 0});
        // What shows is where a click and the caret find it.
        auto caret = view->caretRect(5);
        EXPECT_EQ(view->characterIndex({caret.x() + 0.5, caret.midY()}), 5u);
        window->sendEvent(Event::key(0, "A"));
        EXPECT_EQ(view->string().substr(0, 2), "A" + text.text.substr(0, 1));
    }
}

TEST_F(TextEditing, markedTextShowsUntilTheInputMethodCommitsIt) {
    // An input method composes "é" from a dead key: the composition shows, underlined, but is no edit
    // until it is committed as typed text.
    auto field = addField<TextField>();
    field->setStringValue("caf");
    window->makeFirstResponder(field);
    window->sendEvent(keyWith(keycode::end));
    watcher->events.clear();
    window->inputMarkedText("\xC2\xB4", 1);
    EXPECT_EQ(field->stringValue(), "caf");
    EXPECT_TRUE(field->currentEditor()->hasMarkedText());
    EXPECT_TRUE(watcher->events.empty());
    graphics::RecordingContext context;
    window->display(context);
    bool underlined = false;
    for (const auto& item : context.items(graphics::DisplayItem::Kind::text))
        for (const auto& run : item.string.runs())
            underlined = underlined || (item.text() == "caf\xC2\xB4" && run.range.location == 3 &&
                                        run.attributes.underline == graphics::UnderlineStyle::single);
    EXPECT_TRUE(underlined);

    window->inputText("\xC3\xA9");
    EXPECT_EQ(field->stringValue(), "caf\xC3\xA9");
    EXPECT_FALSE(field->currentEditor()->hasMarkedText());
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"begin", "change caf\xC3\xA9"}));
    // An abandoned composition leaves the text as it was.
    window->inputMarkedText("x", 1);
    window->inputMarkedText("", 0);
    EXPECT_EQ(field->stringValue(), "caf\xC3\xA9");
}

TEST_F(TextEditing, aTextViewMovesByLinesAndATripleClickSelectsAParagraph) {
    auto view = make<TextView>();
    view->setFrame({10, 10, 300, 200});
    window->contentView()->addSubview(view);
    view->setString("first line\nsecond\nthird line");
    window->makeFirstResponder(view);
    view->setSelectedRange({3, 0});
    window->sendEvent(keyWith(keycode::downArrow));
    auto below = view->selectedRange().location;
    EXPECT_TRUE(below > 11 && below < 17) << "in \"second\", not " << below;
    EXPECT_NEAR(view->caretRect(below).x(), view->caretRect(3).x(), 5) << "below where the caret was";
    EXPECT_GT(view->caretRect(below).y(), view->caretRect(3).y()) << "a line down, the view being flipped";
    window->sendEvent(keyWith(keycode::end, modifier::shift));
    EXPECT_EQ(view->selectedRange(), (foundation::Range{below, 17 - below}));
    window->sendEvent(keyWith(keycode::downArrow));
    window->sendEvent(keyWith(keycode::downArrow));
    EXPECT_EQ(view->selectedRange(), (foundation::Range{view->string().size(), 0}));
    window->sendEvent(keyWith(keycode::upArrow, modifier::command));
    EXPECT_EQ(view->selectedRange(), (foundation::Range{0, 0}));

    auto caret = view->caretRect(13);
    view->mouseDownAt({caret.x() + 1, caret.midY()}, 3, false);
    EXPECT_EQ(view->selectedRange(), (foundation::Range{11, 7})) << "\"second\" and its line break";
    view->mouseDownAt({caret.x() + 1, caret.midY()}, 2, false);
    EXPECT_EQ(view->selectedRange(), (foundation::Range{11, 6}));
}

TEST_F(TextEditing, tabMovesTheFocusThroughTheFieldsInReadingOrder) {
    // Two fields on a row and one below; the label between them is passed by.
    auto below = addField<TextField>();
    below->setFrame({10, 10, 100, 22});
    auto right = addField<TextField>();
    right->setFrame({200, 100, 100, 22});
    auto left = addField<TextField>();
    left->setFrame({10, 100, 100, 22});
    auto label = TextField::labelWithString("Label");
    label->setFrame({10, 60, 100, 22});
    window->contentView()->addSubview(label);
    window->makeFirstResponder(left);
    std::vector<Ref<TextField>> visited;
    for (int i = 0; i < 3; ++i) {
        window->sendEvent(keyWith(keycode::tab));
        for (auto& field : {left, right, below})
            if (field->isEditing()) visited.push_back(field);
    }
    EXPECT_EQ(visited, (std::vector<Ref<TextField>>{right, below, left}));
    window->sendEvent(keyWith(keycode::tab, modifier::shift));
    EXPECT_TRUE(below->isEditing());
    EXPECT_EQ(below->currentEditor()->selectedRange().location, 0u) << "its text selected, as Tab selects it";
}

TEST_F(TextEditing, aWindowOrSheetFirstShownTakesTheKeysInItsFirstFieldUnlessItChoseAnother) {
    // Typed at once, with no click: the keys go to the first field in reading order, past a label and a
    // button; a sheet does the same over its parent. A window that chose its first responder, or its
    // initial one, keeps that choice.
    struct Case {
        const char* name;
        bool choosesField;
        bool setsInitial;
        bool asSheet;
    };
    for (const auto& c :
         {Case{"a window", false, false, false}, Case{"a sheet", false, false, true},
          Case{"a chosen responder", true, false, false}, Case{"an initial responder", false, true, false}}) {
        auto shown = make<Window>(graphics::Rect(0, 0, 300, 160), windowStyle::standard);
        auto label = TextField::labelWithString("Name:");
        label->setFrame({10, 120, 60, 22});
        auto first = TextField::textFieldWithString("");
        first->setFrame({80, 120, 200, 22});
        auto second = TextField::textFieldWithString("");
        second->setFrame({80, 80, 200, 22});
        auto ok = Button::withTitle("OK", nullptr, foundation::Selector());
        ok->setFrame({200, 130, 80, 28});
        for (const auto& view : std::vector<Ref<View>>{ok, label, second, first})
            shown->contentView()->addSubview(view);
        if (c.choosesField) shown->makeFirstResponder(second);
        if (c.setsInitial) shown->setInitialFirstResponder(second);
        if (c.asSheet)
            window->beginSheet(shown, nullptr);
        else
            shown->makeKeyAndOrderFront();
        type(shown, "Ada");
        const auto& typedInto = c.choosesField || c.setsInitial ? second : first;
        const auto& other = c.choosesField || c.setsInitial ? first : second;
        EXPECT_EQ(typedInto->stringValue(), "Ada") << c.name;
        EXPECT_EQ(other->stringValue(), "") << c.name;
        if (c.asSheet) window->endSheet(shown);
        shown->close();
    }
}

TEST_F(TextEditing, aButtonEndsTheEditingBeforeItsActionSoThatTypedTextCounts) {
    // Typed with no Return, then the default button clicked or pressed with Return: the field commits
    // and sends its action first, and the button's action reads the committed text.
    auto field = addField<TextField>();
    field->setSendsActionOnEndEditing(true);
    auto apply = make<ApplyRecorder>();
    apply->field = field;
    apply->events = &watcher->events;
    auto button = Button::withTitle("Apply", apply, "apply:");
    button->setFrame({10, 60, 80, 24});
    button->setKeyEquivalent("\r");
    window->contentView()->addSubview(button);
    for (bool byReturn : {false, true}) {
        watcher->events.clear();
        window->makeFirstResponder(field);
        type(window, "typed");
        if (byReturn)
            window->sendEvent(Event::key(keycode::returnKey, "\r"));
        else
            button->performClick();
        EXPECT_EQ(watcher->events,
                  (std::vector<std::string>{"begin", "change t", "change ty", "change typ", "change type",
                                            "change typed", "end typed", "action typed", "apply typed"}))
            << (byReturn ? "Return" : "a click");
        EXPECT_FALSE(field->isEditing());
    }
}

TEST_F(TextEditing, anUntouchedFieldKeepsItsValueExactlyAndStillSendsItsActions) {
    // A third shown with two decimals: Return and leaving send the action as the platform does, yet
    // the value is not read back from the rounded text.
    auto field = addField<TextField>();
    field->setSendsActionOnEndEditing(true);
    auto formatter = make<foundation::NumberFormatter>();
    formatter->setMaximumFractionDigits(2);
    field->setFormatter(formatter);
    field->setDoubleValue(1.0 / 3);
    window->makeFirstResponder(field);
    // Focused, not typed in: the value read is still the exact one, as an editor reads it to know what
    // it showed.
    EXPECT_EQ(field->doubleValue(), 1.0 / 3);
    window->sendEvent(Event::key(keycode::returnKey, "\r"));
    window->endEditingFor(nullptr);
    EXPECT_EQ(field->doubleValue(), 1.0 / 3);
    EXPECT_EQ(watcher->events,
              (std::vector<std::string>{"end 0.33", "action 0.33", "end 0.33", "action 0.33"}));

    // A value code sets while the field is edited replaces the text being edited.
    window->makeFirstResponder(field);
    type(window, "9");
    field->setDoubleValue(2);
    EXPECT_EQ(field->currentEditor()->string(), "2");
    window->endEditingFor(nullptr);
    EXPECT_EQ(field->doubleValue(), 2);
}

TEST_F(TextEditing, picturesShowTheSelectionTheCaretAndTheComposition) {
    // For a person to look at: fields being edited, as the screen shows them.
    auto field = addField<TextField>();
    field->setBordered(true);
    field->setStringValue("Select part of this");
    field->setFrame({10, 260, 300, 24});
    auto caret = addField<TextField>();
    caret->setBordered(true);
    caret->setStringValue("Caret after me");
    caret->setFrame({10, 220, 300, 24});
    auto search = addField<SearchField>();
    search->setFrame({10, 180, 300, 24});
    auto folder = std::filesystem::path(VL_TEST_TMP) / "TextEditingPictures";
    std::filesystem::create_directories(folder);
    auto picture = [&](const std::string& name) {
        auto context = graphics::CairoContext::createImageSurface(400, 300, 2);
        context->clear(graphics::Color::windowBackgroundColor());
        window->display(*context);
        context->writePNG((folder / (name + ".png")).string());
        EXPECT_TRUE(std::filesystem::exists(folder / (name + ".png")));
    };
    window->makeFirstResponder(field);
    field->currentEditor()->setSelectedRange({7, 4});
    picture("selection");
    window->makeFirstResponder(caret);
    window->sendEvent(keyWith(keycode::end));
    picture("caret");
    window->makeFirstResponder(search);
    window->inputMarkedText("d\xC3\xA9j\xC3\xA0", 5);
    picture("composition");
}

} // namespace text_editing_tests
