/*
 * Runs a small dialog as a sheet, from its interface text to the answer it returns, with the
 * driver acting as the user. The controller loads the window from the JSON with itself as owner,
 * and outlets and actions are joined to it by the names in its two tables. OK, Cancel and the
 * alert's first button lead to endSheet on the parent window, whose completion stores the
 * response, name and kind in the fixture. The tests queue answers for alerts and panels before the
 * click that opens them, and call settle() before reading results.
 */
#include <testkit/UITest.h>

#include <appkit/Alert.h>
#include <appkit/Button.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/InterfaceRegistry.h>
#include <appkit/OutletTable.h>
#include <appkit/PopUpButton.h>
#include <appkit/SavePanel.h>
#include <appkit/TextField.h>
#include <appkit/View.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sample_sheet_tests {

using namespace appkit;
using foundation::make;

namespace {

// A small sheet in the system's manner: a name field, an album folder picked in an open panel, OK and
// Cancel. OK first ends editing and acts only when its predicate allows; a name that is taken asks
// before going on.
constexpr const char* sampleSheetInterface = R"({
  "format": 1,
  "ownerClass": "SampleSheetController",
  "objects": [
    { "class": "Window", "ownerOutlet": "window", "title": "New Album", "frame": [0, 0, 360, 140],
      "contentView": { "class": "View", "frame": [0, 0, 360, 140], "subviews": [
        { "class": "TextField", "ownerOutlet": "nameField", "identifier": "name", "frame": [20, 90, 320, 24],
          "placeholderString": "Album name", "delegate": "owner" },
        { "class": "PopUpButton", "identifier": "kind", "frame": [180, 56, 160, 28],
          "itemTitles": ["Regular", "Smart"], "selectedIndex": 0 },
        { "class": "Button", "title": "Choose Folder…", "frame": [20, 56, 140, 28],
          "action": "chooseFolder:", "target": "owner" },
        { "class": "Button", "ownerOutlet": "okButton", "title": "OK", "frame": [260, 12, 80, 28],
          "action": "validateSheet:", "target": "owner", "keyEquivalent": "\r" },
        { "class": "Button", "title": "Cancel", "frame": [170, 12, 80, 28],
          "action": "cancelSheet:", "target": "owner", "keyEquivalent": "\u001b" } ] } }
  ]
})";

// Strips spaces and tabs only, at both ends. For "  Summer 2026 " the first kept index is 2 and
// the last 12, so substr(2, 11) gives "Summer 2026". Blank text returns early, as there would be
// no valid start for substr.
std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

class SampleSheetController : public WindowController, public TextFieldDelegate {
    VL_OBJECT(SampleSheetController, WindowController)
public:
    // These strings must match the "ownerOutlet" values in the interface text.
    static void registerOutlets(OutletTable& table) {
        table.add("nameField", &SampleSheetController::m_nameField);
        table.add("okButton", &SampleSheetController::m_okButton);
    }
    // The names must match the "action" values in the interface text. Only validateSheet: is
    // paired with a predicate; Cancel and the folder button can be used whatever the name field
    // holds.
    static void registerActions(foundation::ActionTable& table) {
        table.add("validateSheet:", &SampleSheetController::validateSheet,
                  &SampleSheetController::canValidateSheet);
        table.add("cancelSheet:", &SampleSheetController::cancelSheet);
        table.add("chooseFolder:", &SampleSheetController::chooseFolder);
    }

    std::string albumName() const { return trimmed(m_nameField->stringValue()); }
    const std::optional<std::string>& folder() const { return m_folder; }
    Ref<Button> okButton() const { return m_okButton.get(); }
    Ref<TextField> nameField() const { return m_nameField.get(); }
    // Compared exactly with the trimmed name, so "untitled" counts as free while " Untitled " is
    // taken.
    std::vector<std::string> takenNames{"Untitled"};

    bool canValidateSheet() const { return !trimmed(m_nameField->stringValue()).empty(); }
    // Ends the sheet at once for a free name, and asks first for a taken one. The name is checked
    // again here because ending the editing can change the field's text after the button was
    // enabled.
    void validateSheet(const Ref<foundation::Object>&) {
        auto sheet = window();
        // Has to come before the checks, so that they see the text still being typed.
        sheet->endEditingFor(nullptr);
        if (!canValidateSheet() || !sheet->sheetParent()) return;
        if (std::find(takenNames.begin(), takenNames.end(), albumName()) == takenNames.end()) {
            sheet->sheetParent()->endSheet(sheet, modalResponseOK);
            return;
        }
        auto alert = make<Alert>();
        alert->setMessageText("An album named \"" + albumName() + "\" exists.");
        // The order of adding decides the response: "Use Anyway" comes first and so answers
        // alertFirstButtonReturn, the one response the handler acts on.
        alert->addButton("Use Anyway");
        alert->addButton("Rename");
        // The handler holds the controller weakly, so an open alert does not keep it alive; if the
        // controller is gone by the time of the answer, nothing happens.
        Weak<SampleSheetController> weak = weakSelf<SampleSheetController>();
        alert->beginSheetModal(sheet, [weak](ModalResponse response) {
            auto self = weak.lock();
            if (!self || response != alertFirstButtonReturn) return;
            // The parent is looked up again when the answer comes, since the sheet may have ended
            // while the alert was up.
            if (auto parent = self->window()->sheetParent())
                parent->endSheet(self->window(), modalResponseOK);
        });
    }
    void cancelSheet(const Ref<foundation::Object>&) {
        if (auto parent = window()->sheetParent()) parent->endSheet(window(), modalResponseCancel);
    }
    void chooseFolder(const Ref<foundation::Object>&) {
        auto panel = OpenPanel::openPanel();
        panel->setCanChooseFiles(false);
        panel->setCanChooseDirectories(true);
        Weak<SampleSheetController> weak = weakSelf<SampleSheetController>();
        // Capturing panel keeps it alive until the handler has read its URL. After a cancel, or
        // with no URL, m_folder keeps its earlier value.
        panel->beginSheetModal(window(), [weak, panel](ModalResponse response) {
            auto self = weak.lock();
            if (self && response == modalResponseOK && panel->url()) self->m_folder = panel->url()->path();
        });
    }

    void controlTextDidChange(TextField&) override { m_okButton->setEnabled(canValidateSheet()); }

protected:
    SampleSheetController() = default;
    // Passing selfRef() as owner lets the loader fill the outlets and aim the "owner" targets at
    // this controller. The returned top-level objects are kept in m_objects for as long as the
    // controller lives.
    void loadWindow() override {
        m_objects =
            InterfaceLoader::loadString(sampleSheetInterface, "SampleSheet", selfRef()).topLevelObjects;
    }
    // Sets the first state of OK, since controlTextDidChange only runs once the text changes. The
    // name field starts empty, so OK starts disabled.
    void windowDidLoad() override { m_okButton->setEnabled(canValidateSheet()); }

private:
    Outlet<TextField> m_nameField;
    Outlet<Button> m_okButton;
    std::vector<Ref<foundation::Object>> m_objects;
    // Empty until a folder has been picked, which is different from an empty path.
    std::optional<std::string> m_folder;
};

class SampleSheetTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        // The class is registered before a controller is made, so its outlet and action names are
        // known when the interface is loaded.
        InterfaceRegistry::registerClass<SampleSheetController>();
        host = make<Window>(graphics::Rect{0, 0, 600, 400}, windowStyle::standard);
        host->setContentView(make<View>(graphics::Rect{0, 0, 600, 400}));
        host->makeKeyAndOrderFront();
        controller = make<SampleSheetController>();
        sheet = controller->window();
        // Values are read inside the completion, so the tests see what a caller would get at the
        // moment the sheet ends. The controller has no outlet for the pop-up, hence the search by
        // identifier; if it is not found, the kind is recorded as empty.
        host->beginSheet(sheet, [this](ModalResponse response) {
            result = response;
            nameInCompletion = controller->albumName();
            auto kind = std::dynamic_pointer_cast<PopUpButton>(
                testkit::ViewQuery::withIdentifier(sheet->contentView(), "kind"));
            kindInCompletion = kind ? kind->titleOfSelectedItem() : "";
        });
    }

    Ref<Window> host;
    Ref<Window> sheet;
    Ref<SampleSheetController> controller;
    // No value means the sheet has not ended, which the tests tell apart from a sheet that was
    // cancelled.
    std::optional<ModalResponse> result;
    std::string nameInCompletion;
    std::string kindInCompletion;
};

} // namespace

TEST_F(SampleSheetTest, typingANameAndPressingOKEndsTheSheetWithTheName) {
    ASSERT_EQ(host->attachedSheet(), sheet);
    EXPECT_FALSE(controller->okButton()->isEnabled());
    auto field = std::dynamic_pointer_cast<TextField>(driver().view(sheet->contentView(), "name"));
    // The identifier and the outlet must lead to the same field object.
    ASSERT_EQ(field, controller->nameField());
    // The padding is deliberate: the completion must receive the trimmed name.
    ASSERT_TRUE(driver().type(field, "  Summer 2026 "));
    EXPECT_TRUE(controller->okButton()->isEnabled());
    auto kind = testkit::ViewQuery::withIdentifier(sheet->contentView(), "kind");
    ASSERT_TRUE(driver().choosePopUpItem(std::dynamic_pointer_cast<PopUpButton>(kind), "Smart"));
    ASSERT_TRUE(driver().clickControl(sheet, "validateSheet:"));
    settle();
    EXPECT_EQ(result, modalResponseOK);
    EXPECT_EQ(nameInCompletion, "Summer 2026");
    EXPECT_EQ(kindInCompletion, "Smart");
    EXPECT_EQ(host->attachedSheet(), nullptr);
}

TEST_F(SampleSheetTest, aBlankNameCannotBeValidatedAndEscapeCancels) {
    // Editing is kept open so that Return arrives while the blanks are still in the field's
    // editor. Three spaces trim to nothing, so the predicate says no.
    ASSERT_TRUE(driver().type(controller->nameField(), "   ", testkit::Driver::Editing::keepEditing));
    EXPECT_FALSE(controller->okButton()->isEnabled());
    ASSERT_TRUE(driver().pressReturn(sheet));
    settle();
    EXPECT_FALSE(result) << "Return with a blank name does nothing";
    ASSERT_TRUE(driver().pressEscape(sheet));
    settle();
    EXPECT_EQ(result, modalResponseCancel);
}

TEST_F(SampleSheetTest, aTakenNameAsksFirstAndTheAnswerDecides) {
    ASSERT_TRUE(driver().type(controller->nameField(), "Untitled"));
    // The index counts the alert's buttons from 0, so 1 is the second one added. Its response is
    // not alertFirstButtonReturn, and the handler returns without ending the sheet.
    driver().answerNextAlert(1); // "Rename": the sheet stays
    ASSERT_TRUE(driver().clickControlTitled(sheet, "OK"));
    settle();
    EXPECT_FALSE(result);
    EXPECT_EQ(host->attachedSheet(), sheet);

    driver().answerNextAlert(0); // "Use Anyway"
    ASSERT_TRUE(driver().clickControlTitled(sheet, "OK"));
    settle();
    EXPECT_EQ(result, modalResponseOK);
    EXPECT_EQ(nameInCompletion, "Untitled");
}

TEST_F(SampleSheetTest, theFolderComesFromTheOpenPanel) {
    auto folder = (testFolder() / "data").string();
    driver().chooseInNextPanel(folder);
    ASSERT_TRUE(driver().clickControlTitled(sheet, "Choose Folder…"));
    settle();
    EXPECT_EQ(controller->folder(), folder);

    // The second panel is cancelled to show that the folder from the first one survives, and that
    // neither panel ends the sheet itself.
    driver().cancelNextPanel();
    ASSERT_TRUE(driver().clickControlTitled(sheet, "Choose Folder…"));
    settle();
    EXPECT_EQ(controller->folder(), folder);
    EXPECT_FALSE(result);
}

// The window under the sheet is out of the user's reach until the sheet ends, so a test cannot drive it.
TEST_F(SampleSheetTest, theDriverRefusesTheWindowUnderTheSheet) {
    auto button = make<Button>(graphics::Rect{20, 20, 100, 28});
    button->setTitle("Behind");
    host->contentView()->addSubview(button);
    // Statics again carry the fixture and the button into EXPECT_NONFATAL_FAILURE, whose statement
    // cannot use this or locals.
    static SampleSheetTest* test;
    test = this;
    static Ref<Button> behind;
    behind = button;
    EXPECT_NONFATAL_FAILURE(test->driver().click(behind), "shows a sheet");
    EXPECT_NONFATAL_FAILURE(test->driver().rightClick(behind), "shows a sheet");
    EXPECT_NONFATAL_FAILURE(test->driver().pressReturn(test->host), "shows a sheet");
    // Drops the static's hold on the button, which would otherwise last beyond the test.
    behind = nullptr;

    ASSERT_TRUE(driver().pressEscape(sheet));
    settle();
    EXPECT_EQ(result, modalResponseCancel);
    // The same button can be clicked once the sheet is gone, so the refusals above came from the
    // sheet and not from the button.
    EXPECT_TRUE(driver().click(button));
}

} // namespace sample_sheet_tests
