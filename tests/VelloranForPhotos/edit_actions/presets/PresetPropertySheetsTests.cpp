/*
 * Checks the sheets that edit a name or a description, and the property value that decides which
 * sheet or wizard is made. The value type is tested alone, without a window. The sheet tests go
 * through one helper that makes the sheet from its property, gives it an item, runs it on a host
 * window and records the response, so that a test can compare what was typed, how the sheet ended
 * and what the item then holds.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetEditDescriptionWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditEditionWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditNameWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetEditableProperty.h>

#include "PresetWindowTestSupport.h"

#include <VelloranForPhotos/kit/PlaceholderTextView.h>
#include <VelloranForPhotos/kit/SheetHelpers.h>

#include <quillet/ui/WindowHelpers.h>

#include <appkit/Button.h>
#include <appkit/TextField.h>

namespace preset_property_sheets_tests {

using namespace presets_test;
using velloran::PresetEditableProperty;
using velloran::PresetEditDescriptionWindowController;
using velloran::PresetEditNameWindowController;
using velloran::PresetEditPropertyWindowController;

namespace {

// Keeps the host window and the last response for the sheet in use. Each call of show replaces
// both, so a test can show one sheet after another.
class PresetPropertySheetTest : public PresetWindowTest {
protected:
    // The sheet on its own host window, as the manager shows it; the response it ended with.
    template <class Sheet> Ref<Sheet> show(const Ref<foundation::Object>& item) {
        host = make<appkit::WindowController>(
            make<appkit::Window>(graphics::Rect{0, 0, 600, 400}, appkit::windowStyle::standard));
        host->window()->makeKeyAndOrderFront();
        // The sheet type picks the property: the name sheet gets presetName, any other type
        // presetDescription. A type that matches neither sheet would make the cast give null.
        auto sheet = foundation::dynamicCast<Sheet>(
            (std::is_same_v<Sheet, PresetEditNameWindowController>
                 ? PresetEditableProperty(PresetEditableProperty::presetName)
                 : PresetEditableProperty(PresetEditableProperty::presetDescription))
                .makeEditPropertyWindowController());
        // The window is loaded before the item is set, so setItem meets text fields that already
        // exist.
        quillet::forceLoadIfNeeded(*sheet);
        sheet->setItem(item);
        // Cleared so that the response of an earlier sheet in the same test cannot pass for this
        // one's. The closure writes to the fixture once the sheet ends.
        response.reset();
        velloran::beginSheet(*host, sheet, [this](appkit::ModalResponse r) { response = r; });
        settle();
        return sheet;
    }
    // The host is hidden and released before the base class takes down the rest. It is null when a
    // test never showed a sheet.
    void TearDown() override {
        if (host) host->window()->orderOut();
        host = nullptr;
        PresetWindowTest::TearDown();
    }

    Ref<appkit::WindowController> host;
    // Empty until the sheet has ended.
    std::optional<appkit::ModalResponse> response;
};

} // namespace

TEST(PresetEditablePropertyTests, makesTheSheetOfItsCaseAndComparesEntries) {
    using P = PresetEditableProperty;
    const PresetItem::Entry artist{tagName("EXIF:Artist"), PresetEdition::keep()};
    EXPECT_EQ(P::entry(artist), P::entry(artist));
    EXPECT_NE(P::entry(artist), P::entry({tagName("EXIF:Make"), PresetEdition::keep()}));
    EXPECT_NE(P(P::groupName), P(P::presetName));
    // Only a property built from an entry can give one back; a name property gives nothing.
    EXPECT_EQ(P::entry(artist).fetchEditablePresetEntry(), artist);
    EXPECT_FALSE(P(P::presetName).fetchEditablePresetEntry());
    for (auto none : {P(P::groupHeader), P(P::presetHeader), P(P::editionHeader), P::entry(artist)}) {
        EXPECT_FALSE(none.makeEditPropertyWindowController());
        // Of these four, the three headers must say they are headers and the entry must not, which
        // the comparison with editionEntry covers in one line.
        EXPECT_EQ(none.isHeader(), none.value() != P::editionEntry);
    }
    // Group and preset share one sheet class for the name, and another one for the description
    // below.
    for (auto name : {P::groupName, P::presetName})
        EXPECT_TRUE(foundation::dynamicCast<PresetEditNameWindowController>(
            P(name).makeEditPropertyWindowController()));
    for (auto detail : {P::groupDescription, P::presetDescription})
        EXPECT_TRUE(foundation::dynamicCast<PresetEditDescriptionWindowController>(
            P(detail).makeEditPropertyWindowController()));
    // Only an entry row, with its entry or a new one, makes the entry wizard, and a fresh one each time.
    for (auto property : {P(P::groupHeader), P(P::groupName), P(P::groupDescription), P(P::presetHeader),
                          P(P::presetName), P(P::presetDescription), P(P::editionHeader)})
        EXPECT_FALSE(property.makeEditEditionWindowController()) << property.value();
    for (auto entry : {P::entry(artist), P(P::editionEntry)}) {
        auto wizard = entry.makeEditEditionWindowController();
        ASSERT_TRUE(wizard);
        EXPECT_NE(wizard, entry.makeEditEditionWindowController());
        // The wizard comes without a loaded window and without a preset in its cache, so whoever
        // asks for it has to supply the preset.
        EXPECT_FALSE(wizard->isWindowLoaded());
        EXPECT_FALSE(wizard->cache().presetItem);
    }
}

TEST_F(PresetPropertySheetTest, theNameSheetStoresOnOKOnlyAndABlankNameEmpty) {
    // A group, although show makes the sheet from presetName: the same sheet takes either kind of
    // item.
    auto item = group("Travel");
    auto sheet = show<PresetEditNameWindowController>(item);
    EXPECT_EQ(sheet->valueTextField()->stringValue(), "Travel");
    ASSERT_TRUE(driver().type(sheet->valueTextField(), "Trips"));
    ASSERT_TRUE(driver().click(Ref<appkit::View>(sheet->cancelButton())));
    settle();
    EXPECT_EQ(response, appkit::modalResponseCancel);
    EXPECT_EQ(item->name(), "Travel");

    sheet = show<PresetEditNameWindowController>(item);
    // Typed but not yet ended: OK still takes it.
    ASSERT_TRUE(driver().type(sheet->valueTextField(), "   ", testkit::Driver::Editing::keepEditing));
    ASSERT_TRUE(driver().click(Ref<appkit::View>(sheet->validateButton())));
    settle();
    EXPECT_EQ(response, appkit::modalResponseOK);
    // Three blanks are stored as an empty name, not as typed.
    EXPECT_EQ(item->name(), "");
}

TEST_F(PresetPropertySheetTest, theDescriptionSheetStoresAsTypedAndFollowsItsOwnItem) {
    auto item = preset("Paris");
    auto other = preset("Rome");
    item->setDetail("Old");
    auto sheet = show<PresetEditDescriptionWindowController>(item);
    const auto& text = sheet->valueTextView();
    EXPECT_EQ(text->string(), "Old");
    EXPECT_EQ(text->placeholderString(), "Description");
    EXPECT_EQ(text->undoManager(), sheet->localEditionUndoManager())
        << "typing is undone on the sheet's own stack";

    // Typed text is not yet in the item. A change of another preset must not replace it, but a
    // change of the sheet's own item does, and the typed text gives way.
    text->setString("typed");
    other->setDetail("elsewhere");
    EXPECT_EQ(text->string(), "typed") << "another preset's change leaves the sheet alone";
    item->setDetail("changed elsewhere");
    EXPECT_EQ(text->string(), "changed elsewhere");

    text->setString(" \n ");
    ASSERT_TRUE(driver().click(Ref<appkit::View>(sheet->validateButton())));
    settle();
    // Unlike a name, a description of nothing but white space is stored unchanged.
    EXPECT_EQ(item->detail(), " \n ");
}

} // namespace preset_property_sheets_tests
