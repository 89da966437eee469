/*
 * Opens the folder settings sheet through the shared sheet fixture and checks how its two controls
 * and the controller's values follow each other. Setters fill the controls, edits stay in the
 * controls until Apply copies them into the controller, and Cancel drops them. Each loop turn
 * opens a new controller, so no value carries over from the turn before. The last tests press the
 * touch bar's buttons and use a controller whose window isn't a sheet.
 */
#include <VelloranForPhotos/files/FolderSettingsWindowController.h>

#include "FileSheetTestSupport.h"

#include <appkit/Button.h>
#include <appkit/TokenField.h>

using foundation::make;
using foundation::Ref;
using tagwright::TagFilePathFilter;
using velloran::FolderSettingsWindowController;

namespace {

class FolderSettingsSheetTest : public filesheets_test::FileSheetTest {
protected:
    // Both values are set before the sheet is presented, so the controls must show them on
    // opening. The views are looked up only afterwards, and a second call replaces all three
    // references.
    void open(bool recurse, const std::optional<TagFilePathFilter>& filter) {
        controller = make<FolderSettingsWindowController>();
        controller->setRecurseSubfolders(recurse);
        controller->setFilePathFilter(filter);
        present(controller);
        recurseButton = viewIn<appkit::Button>("recurseSearch");
        pathsField = viewIn<appkit::TokenField>("filePaths");
    }

    Ref<FolderSettingsWindowController> controller;
    Ref<appkit::Button> recurseButton;
    Ref<appkit::TokenField> pathsField;
};

TEST_F(FolderSettingsSheetTest, theValuesShowInTheControlsAndComeBackOnApply) {
    struct Case {
        const char* name;
        bool recurse;
        std::optional<TagFilePathFilter> seed;
        std::string text;
        std::vector<std::string> tokens;
        // What applying without a change gives back.
        TagFilePathFilter applied;
    };
    const Case cases[] = {
        {"twoPaths",
         true,
         TagFilePathFilter{{"Photos", "Raw"}},
         "Photos,Raw",
         {"Photos", "Raw"},
         {{"Photos", "Raw"}}},
        {"leadingSpace",
         false,
         TagFilePathFilter{{" Photos", "Raw "}},
         " Photos,Raw ",
         {" Photos", "Raw "},
         {{" Photos", "Raw "}}},
        // An empty field is one empty path, never no filter.
        {"none", false, std::nullopt, "", {}, {{""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.recurse, c.seed);
        EXPECT_EQ(recurseButton->state(),
                  c.recurse ? appkit::ControlStateValue::on : appkit::ControlStateValue::off);
        EXPECT_EQ(pathsField->stringValue(), c.text);
        // The empty field shows no tokens, yet applying it gives one empty path; the two counts
        // differ only in that case.
        EXPECT_EQ(pathsField->tokens(), c.tokens);
        ASSERT_TRUE(click("applySheet:"));
        EXPECT_EQ(result, appkit::modalResponseOK);
        EXPECT_EQ(controller->recurseSubfolders(), c.recurse);
        EXPECT_EQ(controller->filePathFilter(), std::optional(c.applied));
    }
}

TEST_F(FolderSettingsSheetTest, editedControlsAreTakenOnApplyAndLeftOnCancel) {
    const std::optional<TagFilePathFilter> seed = TagFilePathFilter{{"Photos"}};
    for (const char* action : {"cancelSheet:", "applySheet:"}) {
        SCOPED_TRACE(action);
        open(false, seed);
        ASSERT_TRUE(driver().click(recurseButton));
        // Still typing when the user applies: the text is committed first.
        ASSERT_TRUE(driver().type(pathsField, "Raw, Scans,", testkit::Driver::Editing::keepEditing));
        ASSERT_TRUE(click(action));
        if (std::string(action) == "applySheet:") {
            EXPECT_EQ(result, appkit::modalResponseOK);
            EXPECT_TRUE(controller->recurseSubfolders());
            // The text is cut at each comma and nothing is trimmed: "Raw, Scans," gives "Raw",
            // then " Scans" with its space, then an empty path after the last comma.
            EXPECT_EQ(controller->filePathFilter(), (TagFilePathFilter{{"Raw", " Scans", ""}}));
        } else {
            EXPECT_EQ(result, appkit::modalResponseCancel);
            EXPECT_FALSE(controller->recurseSubfolders());
            EXPECT_EQ(controller->filePathFilter(), seed);
        }
    }
}

TEST_F(FolderSettingsSheetTest, equalValuesDoNotReloadTheControls) {
    open(true, TagFilePathFilter{{"A"}});
    // The click turns the button off and the field is retyped, but without Apply the controller
    // still holds true and "A".
    ASSERT_TRUE(driver().click(recurseButton));
    ASSERT_TRUE(driver().type(pathsField, "typed"));
    // Both setters get the value already held and leave the controls alone; a reload here would
    // wipe out what the user is editing.
    controller->setRecurseSubfolders(true);
    controller->setFilePathFilter(TagFilePathFilter{{"A"}});
    EXPECT_EQ(recurseButton->state(), appkit::ControlStateValue::off);
    EXPECT_EQ(pathsField->stringValue(), "typed");
    // A filter that differs reloads both controls, not just the field: the button goes back to on,
    // from the held true, although only the filter changed.
    controller->setFilePathFilter(std::nullopt);
    EXPECT_EQ(pathsField->stringValue(), "");
    EXPECT_EQ(recurseButton->state(), appkit::ControlStateValue::on);
}

TEST_F(FolderSettingsSheetTest, theTouchBarSaysCancelAndApply) {
    for (const auto& [title, response] :
         {std::pair{"Cancel", appkit::modalResponseCancel}, std::pair{"Apply", appkit::modalResponseOK}}) {
        SCOPED_TRACE(title);
        open(false, std::nullopt);
        EXPECT_EQ(controller->touchBar(), controller->dynamicTouchBar()->touchBar());
        auto button = touchButton(*controller->dynamicTouchBar(), title);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isEnabled());
        button->performClick();
        settle();
        EXPECT_EQ(result, response);
    }
    // The last turn's controller is still held by the fixture, so its touch bar can be searched
    // after the sheet has ended.
    EXPECT_FALSE(touchButton(*controller->dynamicTouchBar(), "Sort"));
}

// The window is shown on its own, with no sheet to end. Both buttons must still take the click,
// and afterwards the filter is unchanged and the window stays open.
TEST_F(FolderSettingsSheetTest, withoutASheetParentApplyAndCancelDoNothing) {
    auto loose = make<FolderSettingsWindowController>();
    loose->setFilePathFilter(TagFilePathFilter{{"seed"}});
    auto window = loose->window();
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(driver().clickControl(window, "applySheet:"));
    ASSERT_TRUE(driver().clickControl(window, "cancelSheet:"));
    settle();
    EXPECT_EQ(loose->filePathFilter(), (TagFilePathFilter{{"seed"}}));
    EXPECT_TRUE(window->isVisible());
}

} // namespace
