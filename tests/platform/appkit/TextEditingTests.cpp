#include "AppKitFixture.h"

#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/SearchField.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/Window.h>

#include <foundation/NumberFormatter.h>
#include <foundation/UndoManager.h>
#include <foundation/UserDefaults.h>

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

void type(const Ref<Window>& window, const std::string& text) {
    for (char c : text)
        window->sendEvent(Event::key(0, std::string(1, c)));
}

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

} // namespace text_editing_tests
