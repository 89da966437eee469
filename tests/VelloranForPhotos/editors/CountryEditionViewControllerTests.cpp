/*
 * Drives the country editor through typed searches, row clicks and loaded values, and checks which
 * countries it lists, which row it selects and which code it would write. The fixture opens the
 * editor and keeps its table and search field; the helpers read the filtered list, whose positions
 * match the table's rows. The filter and the picked country are separate state, so a search may
 * hide the selected row while the edited value stays.
 */
#include "EditorTestSupport.h"

#include <VelloranForPhotos/editors/CountryEditionViewController.h>
#include <VelloranForPhotos/editors/CountryNameTableCellView.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/ValueEditorHost.h>

#include <ledgerine/values/CountryCode.h>

#include <appkit/SearchField.h>
#include <appkit/TableView.h>
#include <appkit/WindowController.h>

#include <foundation/Text.h>

#include <algorithm>
#include <string>
#include <vector>

namespace country_edition_view_controller_tests {

using namespace editors_test;
using velloran::CountryEditionViewController;

namespace {

// Counts the calls that ask to go on to the next edition. The test never hands it to the editor:
// it is built on the fixture's window, and the double click has to reach it from there.
class ContinuingHost : public appkit::WindowController, public velloran::PresetEditEditionHost {
    VL_OBJECT(ContinuingHost, appkit::WindowController)
public:
    int continued{0};
    void continueEdition(const Ref<foundation::Object>&) override { ++continued; }

protected:
    explicit ContinuingHost(const Ref<appkit::Window>& window) : appkit::WindowController(window) {}
};

class CountryEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        editor = open<CountryEditionViewController>(velloran::EditorClasses::CountryEditionViewController());
        table = editor->valuesTableView();
        search = editor->searchField();
    }
    void searchFor(const std::string& text) {
        // The list narrows as the person types, with no Return.
        ASSERT_TRUE(driver().type(search, text, testkit::Driver::Editing::keepEditing));
    }
    std::vector<std::string> codes() const {
        std::vector<std::string> result;
        for (const auto& country : editor->filteredCountries())
            result.push_back(country.code);
        return result;
    }
    // The codes are copied into a local first, because the begin and end iterators must come from
    // the same vector and each call of codes() returns a new one.
    bool shows(const std::string& code) const {
        auto shown = codes();
        return std::find(shown.begin(), shown.end(), code) != shown.end();
    }
    // A negative row means no selection and gives an empty string. A row beyond the filtered list
    // makes at() throw, so a table out of step with the list cannot pass unnoticed.
    std::string selectedCode() const {
        int row = table->selectedRow();
        return row < 0 ? std::string() : editor->filteredCountries().at(static_cast<std::size_t>(row)).code;
    }

    const tagwright::TagItem& country = catalogueItem("IPTC:Country-PrimaryLocationCode");
    Ref<CountryEditionViewController> editor;
    Ref<appkit::TableView> table;
    Ref<appkit::SearchField> search;
};

} // namespace

TEST_F(CountryEditorTest, everyCountryIsListedByNameInCodePointOrderWithItsCode) {
    auto set = noValue(country);
    editor->setTagValueSet(&set);
    const auto& all = ledgerine::CountryCode::allCases();
    // A load without a value leaves the filter empty, so there is one row for each known country.
    ASSERT_EQ(table->numberOfRows(), static_cast<int>(all.size()));
    auto first = *std::min_element(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return foundation::Text::compare(a.localizedName(), b.localizedName()) ==
               foundation::ComparisonResult::orderedAscending;
    });
    EXPECT_EQ(editor->filteredCountries().front(), first);
    auto cell = foundation::dynamicCast<velloran::CountryNameTableCellView>(table->viewAt(0, 0, true));
    ASSERT_TRUE(cell);
    // The cell writes the name, a colon and the code, as in "France: FRA", not the "France (FRA)"
    // of the content rules.
    EXPECT_EQ(cell->textTextField()->stringValue(), first.localizedName() + ": " + first.code);
    // No locale's collation: a name starting with a letter beyond Z comes after every plain letter.
    const auto& sorted = CountryEditionViewController::sortedCountries();
    // Each name is compared with the one before it, hence the start at 1. Equal names may stand
    // side by side; only a descending pair fails.
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_NE(foundation::Text::compare(sorted[i - 1].localizedName(), sorted[i].localizedName()),
                  foundation::ComparisonResult::orderedDescending)
            << sorted[i - 1].code << " before " << sorted[i].code;
}

TEST_F(CountryEditorTest, wordsFindANameOrACodeOnlyInTheirOrder) {
    searchFor("DEU");
    EXPECT_TRUE(shows("DEU")) << "a word of the code alone finds the country";
    // Both words are found in this order, the start of the name and then the code. Turned round in
    // the next search, the same words no longer find the country.
    searchFor("germ deu");
    EXPECT_EQ(codes(), std::vector<std::string>{"DEU"});
    searchFor("deu germ");
    EXPECT_FALSE(shows("DEU")) << "the code comes after the name";
}

TEST_F(CountryEditorTest, aLoadClearsTheSearchAndSelectsTheCodeAsTheTagStoresIt) {
    // This search would hide France. The load has to clear it, or the row of FRA could not be
    // selected.
    searchFor("germ");
    auto france = oneValue(country, "FRA");
    editor->setTagValueSet(&france);
    EXPECT_EQ(search->stringValue(), "");
    EXPECT_EQ(selectedCode(), "FRA");
    // Selecting the row of a loaded value is no edit, so there is nothing to write yet.
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt) << "untouched";

    auto lower = oneValue(country, "fra");
    editor->setTagValueSet(&lower);
    EXPECT_EQ(selectedCode(), "") << "codes compare with their letter case";
    auto several = severalValues(country, "FRA", "DEU");
    editor->setTagValueSet(&several);
    EXPECT_EQ(selectedCode(), "");
}

TEST_F(CountryEditorTest, thePickedCountryIsTheValueWhateverTheSearchShows) {
    // Two different values select no row, so the value read further down can come only from the
    // click.
    auto several = severalValues(country, "FRA", "DEU");
    editor->setTagValueSet(&several);
    searchFor("france");
    ASSERT_EQ(codes(), std::vector<std::string>{"FRA"});
    ASSERT_TRUE(driver().clickRow(table, 0));
    searchFor("germ");
    // France is filtered out, so no row is selected, yet the pick still counts as the edited
    // value.
    EXPECT_EQ(selectedCode(), "");
    EXPECT_EQ(editor->getEditedStringValue(), "FRA");
    searchFor("");
    EXPECT_EQ(selectedCode(), "FRA");
}

TEST_F(CountryEditorTest, aSetThatCannotBeEditedRefusesClicksAndADoubleClickContinues) {
    auto locked = oneValue(country, "FRA", false);
    editor->setTagValueSet(&locked);
    EXPECT_EQ(table->focusRingType(), appkit::FocusRingType::none);
    // After the load the full list shows, in which France is not the first name. A click that took
    // effect would therefore change the selected code.
    ASSERT_TRUE(driver().clickRow(table, 0));
    EXPECT_EQ(selectedCode(), "FRA");

    auto host = make<ContinuingHost>(window);
    auto open = noValue(country);
    editor->setTagValueSet(&open);
    // The double click does two things: it picks row 2 as the value and asks the host to continue,
    // once and not once for each click.
    ASSERT_TRUE(driver().doubleClickRow(table, 2));
    EXPECT_EQ(host->continued, 1);
    EXPECT_EQ(editor->getEditedStringValue(), editor->filteredCountries().at(2).code);
}

TEST_F(CountryEditorTest, aPresetRowSelectsItsCountry) {
    auto row = customValueRow(country, "DEU");
    editor->setPresetRowValue(&row);
    EXPECT_EQ(selectedCode(), "DEU");
    // A preset row's value is given back at once, without any edit, unlike a loaded tag value,
    // which gives nothing until it is touched.
    EXPECT_EQ(editor->getEditedStringValue(), "DEU");
}

} // namespace country_edition_view_controller_tests
