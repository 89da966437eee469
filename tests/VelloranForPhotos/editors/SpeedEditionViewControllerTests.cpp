/*
 * Drives the speed editor, where four pop-ups of fractions and one field in seconds set the same
 * value. A menu item's tag is the denominator: choosing 250 puts 0.004 in the field and makes the
 * edited string "1/250". The tests follow that value through commits, loads, preset rows and an
 * emptied field, and check the layout switch.
 */
#include "EditorTestSupport.h"

#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/SpeedEditionViewController.h>

#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>

#include <string>
#include <vector>

namespace speed_edition_view_controller_tests {

using namespace editors_test;
using velloran::SpeedEditionViewController;

namespace {

class SpeedEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        editor = open<SpeedEditionViewController>(velloran::EditorClasses::SpeedEditionViewController());
        field = editor->speedValueField();
    }
    // Bound while the fixture is constructed, before SetUp runs, so catalogueItem must already
    // work then.
    const tagwright::TagItem& exposure = catalogueItem("EXIF:ExposureTime");
    Ref<SpeedEditionViewController> editor;
    Ref<appkit::TextField> field;
};

} // namespace

TEST_F(SpeedEditorTest, thePopUpsOfferTheCommonFractionsAfterTheirOwnTitles) {
    struct Row {
        Ref<appkit::PopUpButton> popUp;
        std::vector<long> denominators;
    };
    const Row rows[] = {
        {editor->speed10PopUpButton(), {1, 2, 4, 8, 10}},
        {editor->speed100PopUpButton(), {15, 25, 30, 50, 60, 100}},
        {editor->speed1000PopUpButton(), {125, 200, 250, 500, 1000}},
        {editor->speed10000PopUpButton(), {2000, 4000, 5000, 8000, 10000}},
    };
    for (const auto& row : rows) {
        auto items = row.popUp->itemArray();
        // Stops the test on a wrong count, since the loop below would otherwise index past the end
        // of a short menu.
        ASSERT_EQ(items.size(), row.denominators.size() + 1) << "the file's title item comes first";
        for (std::size_t i = 0; i < row.denominators.size(); ++i) {
            EXPECT_EQ(items[i + 1]->title(), "1 / " + std::to_string(row.denominators[i]));
            EXPECT_EQ(items[i + 1]->tag(), row.denominators[i]);
        }
    }
}

TEST_F(SpeedEditorTest, aChosenFractionIsTheSpeedAndSurvivesTheFieldsCommit) {
    // Two differing speeds leave the field empty and the editor unedited, so what follows comes
    // from the pop-ups.
    auto set = severalValues(exposure, "0.004", "0.01");
    editor->setTagValueSet(&set);
    EXPECT_EQ(field->stringValue(), "");
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt);
    ASSERT_TRUE(driver().choosePopUpItemWithTag(editor->speed1000PopUpButton(), 250));
    EXPECT_DOUBLE_EQ(field->doubleValue(), 0.004);
    EXPECT_EQ(editor->getEditedStringValue(), "1/250");
    ASSERT_TRUE(driver().choosePopUpItemWithTag(editor->speed10PopUpButton(), 1));
    EXPECT_DOUBLE_EQ(field->doubleValue(), 1);

    // The shortest speeds keep their digits through the field: 1/8000 does not come back as 1/10000,
    // nor 1/10000 as 0.
    for (long denominator : {8000L, 10000L}) {
        ASSERT_TRUE(driver().choosePopUpItemWithTag(editor->speed10000PopUpButton(), denominator));
        // Types the field's own text back, sending the speed through display and parsing. 1/8000
        // is 0.000125; shown with four decimals it would return as 0.0001, which is 1/10000.
        ASSERT_TRUE(driver().type(field, field->stringValue()));
        EXPECT_EQ(editor->getEditedStringValue(), "1/" + std::to_string(denominator));
    }

    // The item gets a title and no denominator, and is passed to changeValue directly. The field
    // must keep 0.0001 from the loop's last choice.
    auto zero = foundation::make<appkit::MenuItem>("none");
    editor->changeValue(zero);
    EXPECT_DOUBLE_EQ(field->doubleValue(), 0.0001) << "a tag below 1 changes nothing";
}

TEST_F(SpeedEditorTest, aLoadShowsTheSpeedInSecondsAndLeavesTheFieldEditable) {
    // The value is text in fraction form and marked not editable; the field shows it as a decimal
    // and, unlike the number editor's, stays enabled.
    auto set = oneValue(exposure, "1/250", false);
    editor->setTagValueSet(&set);
    EXPECT_EQ(field->stringValue(), "0.004");
    EXPECT_TRUE(field->isEnabled());
    auto row = customValueRow(exposure, "0.5");
    editor->setPresetRowValue(&row);
    EXPECT_EQ(field->stringValue(), "0.5");
    EXPECT_EQ(editor->getEditedStringValue(), "1/2");
    // Emptying the field withdraws the 1/2 from the preset row, so the result is nullopt and not
    // an empty string.
    ASSERT_TRUE(driver().type(field, ""));
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt) << "an empty field has no speed";
}

TEST_F(SpeedEditorTest, aCompactLayoutStacksTheFieldAndThePopUps) {
    editor->setShouldShrinkContent(true);
    EXPECT_EQ(editor->speedLayoutStackView()->orientation(), appkit::LayoutOrientation::vertical);
    // Switched back after the vertical layout, so horizontal is shown to be restored and not just
    // the starting state.
    editor->setShouldShrinkContent(false);
    EXPECT_EQ(editor->speedLayoutStackView()->orientation(), appkit::LayoutOrientation::horizontal);
}

} // namespace speed_edition_view_controller_tests
