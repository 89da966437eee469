/*
 * Checks the keyword list editor, which turns a stored list into the text of a token field and
 * back, and appends keywords selected in an outline of the shared keyword tree. The stored list
 * separates keywords by a comma and a space, the field by a comma alone, and both put a backslash
 * before a comma inside a keyword. Most tests load a value, type or add rows, and compare the
 * field with getEditedStringValue(). The tree lives in the shared KeywordManager, so the fixture
 * fills it before the editor opens and empties it afterwards.
 */
#include <VelloranForPhotos/editors/keywords/KeywordEditionViewController.h>

#include "../EditorTestSupport.h"

#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/ValueEditorHost.h>
#include <VelloranForPhotos/editors/keywords/KeywordEditionKeywordTableCellView.h>

#include <ledgerine/keywords/KeywordManager.h>

#include <quillet/ui/TableHelpers.h>

#include <appkit/Button.h>
#include <appkit/Event.h>
#include <appkit/OutlineView.h>
#include <appkit/StackView.h>
#include <appkit/TokenField.h>
#include <appkit/WindowController.h>

#include <string>
#include <vector>

namespace keyword_edition_view_controller_tests {

using namespace editors_test;
using ledgerine::KeywordItem;
using ledgerine::KeywordManager;
using velloran::KeywordEditionViewController;

namespace {

using Items = std::vector<Ref<KeywordItem>>;

Ref<KeywordItem> plainKeyword(std::string name, Items children = {}) {
    return make<KeywordItem>(std::move(name), false, false, std::vector<std::string>(), std::move(children));
}

KeywordManager& sharedKeywords() {
    return *KeywordManager::shared();
}

// Plays the window controller of a sheet that holds the editor. Validating in the editor ends up
// in continueEdition(), which reads the value at that moment, as a real host would before it
// writes.
class ContinuedHost : public appkit::WindowController, public velloran::EditorEditValuesHost {
    VL_OBJECT(ContinuedHost, appkit::WindowController)
public:
    // One entry per call, so a comparison with the whole vector also shows that the editor called
    // just once.
    std::vector<std::optional<std::string>> savedValues;
    // As the edit-values sheet does when it saves: it reads the editor's value.
    void continueEdition(const Ref<foundation::Object>&) override {
        auto editor = foundation::dynamicCast<velloran::GenericEditionViewController>(
            window()->contentViewController());
        savedValues.push_back(editor ? editor->getEditedStringValue() : std::nullopt);
    }

protected:
    explicit ContinuedHost(const Ref<appkit::Window>& window) : appkit::WindowController(window) {}
};

// The keyword list editor as a host embeds it, over a keyword tree of the test's own:
// Places(France, Smith, John), lake, dawn.
class KeywordEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Loading leaves the store empty in these tests, as the case "the store loaded again"
        // expects, so the tree inserted next is all the outline shows.
        sharedKeywords().load();
        ASSERT_TRUE(sharedKeywords().insertItems(
            {plainKeyword("Places", {plainKeyword("France"), plainKeyword("Smith, John")}),
             plainKeyword("lake"), plainKeyword("dawn")},
            0));
        editor = open<KeywordEditionViewController>(velloran::EditorClasses::KeywordEditionViewController());
        field = editor->valueTokenField();
        outline = editor->keywordsOutlineView();
        ASSERT_TRUE(field && outline);
    }
    void TearDown() override {
        // The fixture lets go of the editor first, before the tree it displays is taken apart.
        editor = nullptr;
        if (!sharedKeywords().items().empty())
            sharedKeywords().removeItems(
                foundation::IndexSet(foundation::Range{0, sharedKeywords().items().size()}));
        EditorTest::TearDown();
    }

    // Gives each row as its label behind two spaces per level, so one comparison covers both order
    // and nesting: France under Places reads "  France". Children of a collapsed keyword have no
    // row and are left out, and a cell of another class shows as "?".
    std::vector<std::string> rows() const {
        std::vector<std::string> names;
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            auto cell = foundation::dynamicCast<velloran::KeywordEditionKeywordTableCellView>(
                outline->viewAt(0, row, true));
            names.push_back(std::string(2 * static_cast<std::size_t>(outline->levelForRow(row)), ' ') +
                            (cell ? cell->textTextField()->stringValue() : "?"));
        }
        return names;
    }
    // Clicks the rows in order, each added to the selection as a command-click does.
    void select(std::initializer_list<int> rowList) {
        for (int row : rowList)
            ASSERT_TRUE(driver().clickRow(outline, row, appkit::modifier::command));
    }
    // The set is a member because the editor is given its address; a local one would be gone when
    // this helper returns.
    void load(const std::string& value) {
        set = oneValue(item, value);
        editor->setTagValueSet(&set);
    }

    const tagwright::TagItem& item = catalogueItem("IPTC:Keywords");
    ledgerine::ValueSet set;
    Ref<KeywordEditionViewController> editor;
    Ref<appkit::TokenField> field;
    Ref<appkit::OutlineView> outline;
};

} // namespace

TEST_F(KeywordEditorTest, aValueLoadsAsTokensAndTheTypedTokensSaveAsTheTagsList) {
    struct Case {
        const char* stored;
        const char* shown;
        const char* typed;
        const char* saved;
    };
    // The literals double their backslashes: the third row stores Smith\, John, lake, which is two
    // keywords. In the last row the field text ends in two backslashes before ",x"; they stand for
    // one backslash, so the comma after them still separates and x is a keyword of its own. Typing
    // only commas saves an empty list, which is an edit and not the same as nullopt.
    const Case cases[] = {
        {"lake, dawn", "lake,dawn", "lake,dawn,sea", "lake, dawn, sea"},
        {"", "", "sea", "sea"},
        // A keyword's own comma is escaped in the field, so it saves as one keyword, not two.
        {"Smith\\, John, lake", "Smith\\, John,lake", "Smith\\, John,lake,sea", "Smith\\, John, lake, sea"},
        // Empty parts add no keyword.
        {"lake", "lake", ",,lake,,dawn,", "lake, dawn"},
        {"lake", "lake", ",,", ""},
        // A backslash the list form would read as an escape is kept as typed.
        {"C:\\photos\\\\", "C:\\photos\\\\", "C:\\photos\\\\,x", "C:\\photos\\\\, x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        load(c.stored);
        EXPECT_EQ(field->stringValue(), c.shown);
        EXPECT_TRUE(field->isEnabled());
        // The shown text lacks the space the stored list has after its commas, yet this difference
        // alone must not count as an edit.
        EXPECT_EQ(editor->getEditedStringValue(), std::nullopt) << "untouched";
        ASSERT_TRUE(driver().type(field, c.typed));
        EXPECT_EQ(editor->getEditedStringValue(), c.saved);
    }
}

TEST_F(KeywordEditorTest, severalOrNoValuesOpenEmptyAndAReadOnlySetCannotBeEdited) {
    // The values differ, so none is shown. What is typed then becomes the complete list and is not
    // merged with "lake" or "dawn".
    auto several = severalValues(item, "lake", "dawn");
    editor->setTagValueSet(&several);
    EXPECT_EQ(field->stringValue(), "");
    EXPECT_EQ(field->placeholderString(), "Enter a value");
    ASSERT_TRUE(driver().type(field, "sea"));
    EXPECT_EQ(editor->getEditedStringValue(), "sea") << "only the typed list";

    auto none = noValue(item);
    editor->setTagValueSet(&none);
    EXPECT_EQ(field->stringValue(), "");

    auto readOnly = oneValue(item, "lake", false);
    editor->setTagValueSet(&readOnly);
    EXPECT_EQ(field->stringValue(), "lake");
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(outline->isEnabled());
    // Selected by code, since the outline takes no clicks: still nothing to add.
    quillet::selectOnlyRow(*outline, 1);
    // A row is selected by now, so the read-only set is the one reason left for adding nothing.
    editor->addKeyword(nullptr);
    EXPECT_EQ(field->stringValue(), "lake") << "nothing is added to a set that cannot be edited";
    EXPECT_FALSE(editor->canAddKeywords());

    // The next load starts over, editable.
    load("dawn");
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(outline->isEnabled());
}

TEST_F(KeywordEditorTest, theSelectedKeywordsAreAppendedInRowOrder) {
    // The row numbers in the cases depend on Places being expanded: 0 Places, 1 France, 2 Smith,
    // John, 3 lake, 4 dawn.
    outline->expandItem(sharedKeywords().items()[0]);
    ASSERT_EQ(rows(), (std::vector<std::string>{"Places", "  France", "  Smith, John", "lake", "dawn"}));
    const auto& add = editor->keywordsAddButton();
    struct Case {
        const char* name;
        const char* stored;
        // Clicked in this order. {4, 3} picks dawn before lake, but lake is added first because
        // its row comes first.
        std::initializer_list<int> rows;
        const char* shown;
        const char* saved;
    };
    // The added text starts with a comma even in an empty field. In ",lake,dawn" the part before
    // the first comma is empty and adds no keyword, so "lake, dawn" is saved.
    const Case cases[] = {
        {"after the tokens, in row order", "a, b", {4, 3}, "a,b,lake,dawn", "a, b, lake, dawn"},
        {"an empty field gets a leading comma", "", {3, 4}, ",lake,dawn", "lake, dawn"},
        {"a keyword already there comes twice", "lake", {3}, "lake,lake", "lake, lake"},
        {"a keyword with a comma stays one", "a", {2}, "a,Smith\\, John", "a, Smith\\, John"},
        {"keywords with children too", "", {0, 1}, ",Places,France", "Places, France"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.stored);
        // select() adds to the selection, so rows left over from the case before would otherwise
        // be mixed into this one.
        EXPECT_EQ(outline->numberOfSelectedRows(), 0) << "a load clears the outline's selection";
        EXPECT_FALSE(add->isEnabled());
        select(c.rows);
        EXPECT_TRUE(add->isEnabled());
        ASSERT_TRUE(driver().click(add));
        EXPECT_EQ(field->stringValue(), c.shown);
        EXPECT_EQ(editor->getEditedStringValue(), c.saved);
    }
    load("a");
    editor->addKeyword(nullptr);
    EXPECT_EQ(field->stringValue(), "a") << "nothing selected, nothing added";

    // A backslash typed at the end stays the typed keyword's, not an escape of the comma added after it.
    ASSERT_TRUE(driver().type(field, "x\\"));
    select({3});
    ASSERT_TRUE(driver().click(add));
    EXPECT_EQ(editor->getEditedStringValue(), "x\\\\, lake");
}

TEST_F(KeywordEditorTest, aPresetRowShowsItsCustomValueAndAnyOtherRowNothing) {
    auto row = customValueRow(item, "x\\, y, z");
    editor->setPresetRowValue(&row);
    EXPECT_EQ(field->stringValue(), "x\\, y,z");
    EXPECT_EQ(editor->getEditedStringValue(), "x\\, y, z") << "a preset row gives what it shows";

    auto copy = copyTagRow(item);
    // The row names a tag to copy but has no text to show. This editor then gives up its tag as
    // well, whereas the text value editor keeps the one it had.
    editor->setPresetRowValue(&copy);
    EXPECT_EQ(editor->tagItem(), nullptr);
    EXPECT_EQ(field->stringValue(), "");
    ASSERT_TRUE(driver().type(field, "typed"));
    EXPECT_EQ(editor->getEditedStringValue(), "") << "without a tag there is no list to write";
}

TEST_F(KeywordEditorTest, beforeAnyLoadTheEditedValueIsEmpty) {
    EXPECT_EQ(editor->getEditedStringValue(), "");
    // Typing makes no difference as long as no tag is loaded: the answer stays empty text, never
    // nullopt or the typed keyword.
    ASSERT_TRUE(driver().type(field, "lake"));
    EXPECT_EQ(editor->getEditedStringValue(), "");
}

TEST_F(KeywordEditorTest, whileObservingTheOutlineFollowsTheTreeAndTheTokensStay) {
    editor->startObservations();
    // Both tokens name keywords that are renamed or removed further down. The tokens belong to the
    // photo's value, so they must stay as loaded.
    load("Places, lake");
    outline->expandItem(sharedKeywords().items()[0]);
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> rows;
    };
    // Each change starts from the tree the previous one left, so the order of the cases matters.
    // After "sea" goes in at index 1, the top level is Places, sea, lake, dawn, and removing index
    // 2 later takes out lake. Places has to stay expanded throughout, since its children are
    // expected in the rows.
    const Case cases[] = {
        {"a top-level keyword inserted",
         [] { sharedKeywords().insertItems({plainKeyword("sea")}, 1); },
         {"Places", "  France", "  Smith, John", "sea", "lake", "dawn"}},
        {"a child removed",
         [] { sharedKeywords().items()[0]->removeChildren(foundation::IndexSet(0)); },
         {"Places", "  Smith, John", "sea", "lake", "dawn"}},
        {"a child inserted",
         [] { sharedKeywords().items()[0]->insertChildren({plainKeyword("Spain")}, 1); },
         {"Places", "  Smith, John", "  Spain", "sea", "lake", "dawn"}},
        {"a keyword renamed",
         [] { sharedKeywords().items()[0]->setName("Countries"); },
         {"Countries", "  Smith, John", "  Spain", "sea", "lake", "dawn"}},
        {"a top-level keyword removed",
         [] { sharedKeywords().removeItems(foundation::IndexSet(2)); },
         {"Countries", "  Smith, John", "  Spain", "sea", "dawn"}},
        {"the store loaded again", [] { sharedKeywords().load(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        settle();
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(field->stringValue(), "Places,lake");
    }

    editor->stopObservations();
    // The store is empty after the last case, so this makes one top-level keyword. An outline that
    // still followed would show one row instead of none.
    sharedKeywords().insertItems({plainKeyword("late")}, 0);
    settle();
    EXPECT_EQ(outline->numberOfRows(), 0) << "stopped, it no longer follows";
}

TEST_F(KeywordEditorTest, aNarrowHostStacksTheFieldAboveTheOutline) {
    editor->setShouldShrinkContent(true);
    EXPECT_EQ(editor->layoutStackView()->orientation(), appkit::LayoutOrientation::vertical);
    // The switch has to work in both directions, as a host can become wide again.
    editor->setShouldShrinkContent(false);
    EXPECT_EQ(editor->layoutStackView()->orientation(), appkit::LayoutOrientation::horizontal);
}

TEST_F(KeywordEditorTest, inAHostSheetValidatingSavesTheEditedListAndCancellingEndsTheSheet) {
    editor = nullptr;
    window = nullptr;
    // This editor is made directly, without the fixture's open(), because it has to be the content
    // controller of the sheet's own window.
    auto inSheet = foundation::dynamicCast<KeywordEditionViewController>(
        velloran::EditorClasses::KeywordEditionViewController().make());
    auto sheet = appkit::Window::withContentViewController(inSheet);
    // Creating the host for the sheet's window is all that connects it to the editor; the host is
    // not passed to the editor anywhere.
    auto host = make<ContinuedHost>(sheet);
    auto parent = make<appkit::Window>(graphics::Rect{0, 0, 700, 400}, appkit::windowStyle::standard);
    parent->makeKeyAndOrderFront();
    std::optional<appkit::ModalResponse> ended;
    parent->beginSheet(sheet, [&](appkit::ModalResponse response) { ended = response; });
    set = oneValue(item, "lake");
    inSheet->setTagValueSet(&set);
    ASSERT_TRUE(driver().type(inSheet->valueTokenField(), "lake,Smith\\, John"));
    // Validating only hands the value to the host. The sheet stays up, so ended is still empty:
    // closing it after a save is left to the host.
    inSheet->validateEdition(nullptr);
    EXPECT_EQ(host->savedValues, std::vector<std::optional<std::string>>{"lake, Smith\\, John"});
    EXPECT_FALSE(ended);
    // Cancelling needs no host: the editor ends the sheet itself, and the parent window gets the
    // cancel response.
    inSheet->cancelEdition(nullptr);
    EXPECT_EQ(ended, appkit::modalResponseCancel);
}

} // namespace keyword_edition_view_controller_tests
