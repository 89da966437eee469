/*
 * Checks the editor that shows a Boolean tag as a pop-up button with Yes and No. Values are loaded
 * into it either from files, as a value set, or from a preset row; the tests then compare the
 * selected item with the text the editor would write. That text uses the tag's own spellings, and
 * it is absent as long as nothing was edited.
 */
#include "EditorTestSupport.h"

#include <VelloranForPhotos/editors/BooleanEditionViewController.h>
#include <VelloranForPhotos/editors/EditorClasses.h>

#include <appkit/PopUpButton.h>

#include <string>

namespace boolean_edition_view_controller_tests {

using namespace editors_test;
using velloran::BooleanEditionViewController;

namespace {

class BooleanEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        editor = open<BooleanEditionViewController>(velloran::EditorClasses::BooleanEditionViewController());
        popUp = editor->valuePopUpButton();
    }
    // Bound when the fixture is constructed, before SetUp runs. The last test compares its address
    // with the editor's tag.
    const tagwright::TagItem& flash = catalogueItem("XMP-exif:FlashFired");
    Ref<BooleanEditionViewController> editor;
    Ref<appkit::PopUpButton> popUp;
};

} // namespace

TEST_F(BooleanEditorTest, aLoadSelectsTheItemOfTheValueInTheTagsOwnSpelling) {
    // The pair holds the text for false first and the text for true second, while the pop-up has
    // true at index 0 and false at 1.
    auto spellings = flash.booleanSpellings();
    ASSERT_TRUE(spellings);
    struct Row {
        const char* name;
        ledgerine::ValueSet set;
        long selected;
        bool enabled;
    };
    const Row rows[] = {
        {"true", oneValue(flash, spellings->second), 0, true},
        {"false", oneValue(flash, spellings->first), 1, true},
        {"no Boolean", oneValue(flash, "maybe"), -1, true},
        {"several values", severalValues(flash, spellings->first, spellings->second), -1, true},
        {"no value", noValue(flash), -1, true},
        {"not editable: shown, disabled", oneValue(flash, spellings->second, false), 0, false},
    };
    for (const auto& row : rows) {
        // The editor gets a pointer, so the set has to stay alive while it is loaded; rows lasts
        // for the whole loop.
        editor->setTagValueSet(&row.set);
        EXPECT_EQ(popUp->indexOfSelectedItem(), row.selected) << row.name;
        EXPECT_EQ(popUp->isEnabled(), row.enabled) << row.name;
        EXPECT_EQ(editor->getEditedStringValue(), std::nullopt) << row.name << ": untouched";
    }
}

TEST_F(BooleanEditorTest, theChosenItemGivesTheConvertersTextForItsValue) {
    EXPECT_EQ(editor->getEditedStringValue(), "") << "before a load there is no tag";
    // Two different values select no item, so choosing either one is an edit.
    auto set = severalValues(flash, "True", "False");
    editor->setTagValueSet(&set);
    ASSERT_TRUE(driver().choosePopUpItem(popUp, "Yes"));
    EXPECT_EQ(editor->getEditedStringValue(), flash.booleanSpellings()->second);
    ASSERT_TRUE(driver().choosePopUpItem(popUp, "No"));
    EXPECT_EQ(editor->getEditedStringValue(), flash.booleanSpellings()->first);

    // The item of the value shown, chosen again, is no edit: nothing is rewritten.
    auto shown = oneValue(flash, flash.booleanSpellings()->second);
    editor->setTagValueSet(&shown);
    ASSERT_TRUE(driver().choosePopUpItem(popUp, "Yes"));
    EXPECT_FALSE(editor->isEdited());
    EXPECT_EQ(editor->getEditedStringValue(), std::nullopt);
}

TEST_F(BooleanEditorTest, aPresetRowSelectsItsValueAndAnotherEditionOnlyResets) {
    auto row = customValueRow(flash, flash.booleanSpellings()->second);
    // A value from a preset row counts as edited at once, unlike one loaded from files, which
    // gives no text until it is changed.
    editor->setPresetRowValue(&row);
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
    EXPECT_EQ(editor->getEditedStringValue(), flash.booleanSpellings()->second);
    auto copy = copyTagRow(catalogueItem("EXIF:ImageDescription"));
    editor->setPresetRowValue(&copy);
    EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
    // The copy row names another tag, yet only the selection is reset to -1; the editor keeps its
    // own tag.
    EXPECT_EQ(editor->tagItem(), &flash);
}

} // namespace boolean_edition_view_controller_tests
