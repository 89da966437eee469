/*
 * Drives the enum editor as a user would, by typing in its search field and clicking its table,
 * and checks the rows shown, the row selected and the value given back. The fixture opens the
 * editor in a window; a test then loads a value set or a preset row, and the driver acts on the
 * views. The picked value is kept apart from the table's selection, so a search can hide its row
 * without losing it. After a value set is loaded there is no edited value until the user picks a
 * row, whereas a preset row gives its value back at once.
 */
#include "EditorTestSupport.h"

#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/EnumDescriptionTableCellView.h>
#include <VelloranForPhotos/editors/EnumEditionViewController.h>
#include <VelloranForPhotos/editors/ValueEditorHost.h>

#include <appkit/SearchField.h>
#include <appkit/TableView.h>
#include <appkit/WindowController.h>

#include <string>
#include <vector>

namespace enum_edition_view_controller_tests {

using namespace editors_test;
using velloran::EnumEditionViewController;

namespace {

// Stands in for the sheet around the editor. The test never hands it to the editor: the window
// they share is the only link between them.
class ContinuingValuesHost : public appkit::WindowController, public velloran::EditorEditValuesHost {
    VL_OBJECT(ContinuingValuesHost, appkit::WindowController)
public:
    // A count and not a flag, so that one double click asking to continue twice would fail.
    int continued{0};
    void continueEdition(const Ref<foundation::Object>&) override { ++continued; }

protected:
    explicit ContinuingValuesHost(const Ref<appkit::Window>& window) : appkit::WindowController(window) {}
};

class EnumEditorTest : public EditorTest {
protected:
    // The base goes first: it registers the editor classes and sets the locale before the editor
    // is made.
    void SetUp() override {
        EditorTest::SetUp();
        editor = open<EnumEditionViewController>(velloran::EditorClasses::EnumEditionViewController());
        table = editor->valuesTableView();
        search = editor->searchField();
    }
    // The Part's two choices on a tag that has choices of its own.
    ledgerine::ValueSet alphaGamma(ledgerine::ValueSet set) {
        // These replace the catalogue's choices, so row numbers and texts in the tests don't hang
        // on the catalogue. The set goes in and comes out by value; callers store it in a local
        // because setTagValueSet takes its address.
        set.choices = {{"1", "Alpha beta"}, {"2", "Gamma delta"}};
        return set;
    }
    const tagwright::TagItem& orientation = catalogueItem("EXIF:Orientation");
    // The assertion leaves only this helper: a failed typing is reported, but the calling test
    // runs on.
    void searchFor(const std::string& text) {
        // The list narrows as the person types, with no Return.
        ASSERT_TRUE(driver().type(search, text, testkit::Driver::Editing::keepEditing));
    }
    // Reads the text from the cells of column 0, so the tests compare what is shown and not the
    // editor's own list. A cell of another class gives "?", which fails the comparison instead of
    // reading through a null pointer.
    std::vector<std::string> rowTexts() {
        std::vector<std::string> texts;
        for (int row = 0; row < table->numberOfRows(); ++row) {
            auto cell =
                foundation::dynamicCast<velloran::EnumDescriptionTableCellView>(table->viewAt(0, row, true));
            texts.push_back(cell ? cell->textTextField()->stringValue() : "?");
        }
        return texts;
    }
    // The index counts the rows now shown, not the choices: Gamma is row 1 in the full list and
    // row 0 after a search for "gam". It is -1 when nothing is selected.
    int selected() const { return table->selectedRow(); }

    Ref<EnumEditionViewController> editor;
    Ref<appkit::TableView> table;
    Ref<appkit::SearchField> search;
};

} // namespace

// A word may be just a part of a word in the row, and letter case does not count. "bet alp" holds
// the same parts as "alp bet" and fails on their order alone. "1:" matches because the search
// covers the value in front of the text, and blanks alone filter nothing.
TEST_F(EnumEditorTest, theSearchKeepsTheChoicesWhoseRowHoldsEveryWordInOrder) {
    auto set = alphaGamma(noValue(orientation));
    editor->setTagValueSet(&set);
    struct Row {
        const char* search;
        std::vector<std::string> rows;
    };
    const Row rows[] = {
        {"alp bet", {"1: Alpha beta"}},
        {"bet alp", {}},
        {"GAMMA", {"2: Gamma delta"}},
        {"1:", {"1: Alpha beta"}},
        {"  ", {"1: Alpha beta", "2: Gamma delta"}},
    };
    // The set is loaded once and the searches follow each other. Going from no rows at "bet alp"
    // to one at "GAMMA" shows that a search starts from all the choices, not from the rows left by
    // the last one.
    for (const auto& row : rows) {
        searchFor(row.search);
        EXPECT_EQ(rowTexts(), row.rows) << "\"" << row.search << "\"";
    }
}

// The value "2" belongs to the second choice, hence row 1. With "1" in one file and "2" in the
// other there is no common value to select, but a click still picks one for both.
TEST_F(EnumEditorTest, aLoadSelectsTheRowOfTheOneValueAndNoneForSeveral) {
    auto two = alphaGamma(oneValue(orientation, "2"));
    editor->setTagValueSet(&two);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt) << "untouched";
    auto several = alphaGamma(severalValues(orientation, "1", "2"));
    editor->setTagValueSet(&several);
    EXPECT_EQ(selected(), -1);
    ASSERT_TRUE(driver().clickRow(table, 0));
    EXPECT_EQ(editor->getEditedStringValue(), "1");
}

TEST_F(EnumEditorTest, thePickedChoiceIsTheValueWhateverTheSearchShows) {
    // Picking Gamma, then searching "alp": the table's only row is Alpha, and nothing is selected; the
    // edited value is still Gamma's, and clearing the search shows it selected again.
    auto set = alphaGamma(noValue(orientation));
    editor->setTagValueSet(&set);
    ASSERT_TRUE(driver().clickRow(table, 1));
    searchFor("alp");
    EXPECT_EQ(rowTexts(), std::vector<std::string>{"1: Alpha beta"});
    EXPECT_EQ(selected(), -1);
    // A value read from the table's selection would be lost here, as no row is selected.
    EXPECT_EQ(editor->getEditedStringValue(), "2");
    searchFor("");
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(editor->getEditedStringValue(), "2");
}

// The search comes before the load, the reverse of the other tests. Loading must apply the text
// already in the field, and must not select Gamma just because it is the only row left.
TEST_F(EnumEditorTest, aSearchTypedBeforeALoadStaysAndHidesTheLoadedValue) {
    searchFor("gam");
    auto set = alphaGamma(oneValue(orientation, "1"));
    editor->setTagValueSet(&set);
    EXPECT_EQ(rowTexts(), std::vector<std::string>{"2: Gamma delta"});
    EXPECT_EQ(selected(), -1);
}

// The false makes the file read-only. The driver reports the click as made even though the table
// refuses it, so only the unchanged selection and the missing edited value prove the refusal.
TEST_F(EnumEditorTest, aSetThatCannotBeEditedShowsItsValueAndRefusesClicks) {
    auto set = alphaGamma(oneValue(orientation, "2", false));
    editor->setTagValueSet(&set);
    EXPECT_EQ(table->focusRingType(), appkit::FocusRingType::none);
    EXPECT_EQ(selected(), 1);
    ASSERT_TRUE(driver().clickRow(table, 0));
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt);
}

// The double click has to pick the row as well as continue, or the host would go on without the
// value "2".
TEST_F(EnumEditorTest, aDoubleClickOnAChoiceContinuesTheHostSheet) {
    auto host = make<ContinuingValuesHost>(window);
    auto set = alphaGamma(noValue(orientation));
    editor->setTagValueSet(&set);
    ASSERT_TRUE(driver().doubleClickRow(table, 1));
    EXPECT_EQ(host->continued, 1);
    EXPECT_EQ(editor->getEditedStringValue(), "2");
}

// This one uses the tag's own choices from the catalogue, so the position of "6" is not fixed and
// the selected row is looked up in filteredChoices().
TEST_F(EnumEditorTest, aPresetRowSelectsItsValueAmongTheTagsChoicesAndAnotherEditionShowsNone) {
    auto row = customValueRow(orientation, "6");
    editor->setPresetRowValue(&row);
    ASSERT_GT(table->numberOfRows(), 1);
    // With no selection, -1 becomes a huge index and at() throws, so the test fails instead of
    // reading past the list.
    EXPECT_EQ(editor->filteredChoices().at(static_cast<std::size_t>(selected())).value, "6");
    EXPECT_EQ(editor->getEditedStringValue(), "6");
    // The editor has no way to show a copy edition: it empties the table and gives "", not the "6"
    // left from the row before.
    auto copy = copyTagRow(orientation);
    editor->setPresetRowValue(&copy);
    EXPECT_EQ(table->numberOfRows(), 0);
    EXPECT_EQ(editor->getEditedStringValue(), "");
}

} // namespace enum_edition_view_controller_tests
