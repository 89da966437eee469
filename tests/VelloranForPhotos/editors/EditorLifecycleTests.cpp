/*
 * Drives the value editors through their life: making, view loading, loading of values, editing,
 * and continuing or cancelling from a host sheet. A spy editor with its own class object and
 * interface file is built on the generic base, so what the base does shows up as counted calls and
 * as the text it returns. The fixture writes that interface file and points the loader at it
 * before a test body runs. Host behaviour is checked with small window controllers that record
 * what reaches them, on sheets, on ordinary windows and with no window.
 */
#include "EditorTestSupport.h"

#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/ValueEditorHost.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/InterfaceRegistry.h>
#include <appkit/WindowController.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace editor_lifecycle_tests {

using namespace editors_test;
using velloran::EditorClass;
using velloran::GenericEditionViewController;
namespace EditorClasses = velloran::EditorClasses;

namespace {

// Counts what the base calls, so that a test sees when and how often.
struct Calls {
    int setup{0};
    int reload{0};
    int reset{0};
    int start{0};
    int stop{0};
};
// Global rather than a member of the spy, so that a call made while an editor is being released
// can still be counted after the editor is gone. SetUp zeroes it, which keeps the counts of one
// test out of the next.
Calls calls;

class SpyEditor : public GenericEditionViewController {
    VL_OBJECT(SpyEditor, GenericEditionViewController)
public:
    void setupComponents() override { ++calls.setup; }
    void reloadComponents() override { ++calls.reload; }
    void resetComponents() override { ++calls.reset; }
    void startObservations() override { ++calls.start; }
    void stopObservations() override { ++calls.stop; }
    using GenericEditionViewController::userDidEditValue;
    // What the editor holds, as the person left it.
    std::string value{"shown"};

protected:
    SpyEditor();
    // Returns the raw text of the spy. The base's getEditedStringValue() decides whether a caller
    // gets this text or nullopt, and the tests compare the two.
    std::optional<std::string> editedStringValue() const override { return value; }
};

// The name given here must match the ownerClass in the interface file that SetUp writes, and the
// nib name must match that file's name without ".ui.json".
class SpyClass : public EditorClass {
public:
    SpyClass() : EditorClass("SpyEditor", &EditorClasses::GenericEditionViewController()) {}
    std::string_view defaultNibName() const override { return "SpyEditionView"; }
    Ref<GenericEditionViewController> make() const override { return foundation::make<SpyEditor>(); }
};

// Built on first use and kept as one object, so every spy editor is constructed with the same
// class object.
const SpyClass& spyClass() {
    static const SpyClass editorClass;
    return editorClass;
}

// Defined only here because the two classes need each other: SpyClass::make() needs SpyEditor
// complete, and this constructor needs spyClass().
SpyEditor::SpyEditor() : GenericEditionViewController(spyClass()) {}

// Stand-ins for the two host sheets, which come with the edit-values sheet and the preset wizard.
template <class Interface> class StandInHost : public appkit::WindowController, public Interface {
    VL_OBJECT(StandInHost, appkit::WindowController)
public:
    // Each call adds an entry, even with a null sender, so the size counts the calls and the
    // entries show which sender came through.
    std::vector<Ref<foundation::Object>> continued;
    void continueEdition(const Ref<foundation::Object>& sender) override { continued.push_back(sender); }

protected:
    explicit StandInHost(const Ref<appkit::Window>& window) : appkit::WindowController(window) {}
};
using EditValuesHost = StandInHost<velloran::EditorEditValuesHost>;
using PresetHost = StandInHost<velloran::PresetEditEditionHost>;

// A window controller that implements neither host interface, to show that having a controller is
// not enough to be a host.
class OtherController : public appkit::WindowController {
    VL_OBJECT(OtherController, appkit::WindowController)
protected:
    explicit OtherController(const Ref<appkit::Window>& window) : appkit::WindowController(window) {}
};

class EditorLifecycleTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        calls = {};
        appkit::InterfaceRegistry::registerAbstractClass<SpyEditor>();
        auto folder = testFolder() / "interfaces";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader is told of the folder.
        std::ofstream(folder / "SpyEditionView.ui.json")
            << R"({"format": 1, "ownerClass": "SpyEditor", "objects": [)"
            << R"({"class": "View", "ownerOutlet": "view", "frame": [0, 0, 100, 40]}]})";
        appkit::InterfaceLoader::setSearchFolderForTesting(folder.string());
    }
    void TearDown() override {
        // The search folder is set through a static call and outlives the fixture, so it is taken
        // back here before the base tears down.
        appkit::InterfaceLoader::setSearchFolderForTesting({});
        EditorTest::TearDown();
    }

    // The editor's view as the content of a sheet of `host`, on a parent window; the response the
    // sheet ended with is recorded.
    template <class Host> Ref<Host> embedInSheet(const Ref<GenericEditionViewController>& editor) {
        // The order matters: the window is made around the editor, the host then becomes that
        // window's controller, and only then is the window begun as a sheet on the parent.
        auto sheet = appkit::Window::withContentViewController(editor);
        auto host = make<Host>(sheet);
        parent = make<appkit::Window>(graphics::Rect{0, 0, 600, 400}, appkit::windowStyle::standard);
        parent->makeKeyAndOrderFront();
        parent->beginSheet(sheet, [this](appkit::ModalResponse response) { ended = response; });
        return host;
    }

    // Held by the fixture so that the parent window is still there after embedInSheet returns.
    Ref<appkit::Window> parent;
    // Empty until the sheet ends, which lets a test tell a sheet still open from one that ended
    // with some response.
    std::optional<appkit::ModalResponse> ended;
};

} // namespace

TEST_F(EditorLifecycleTest, everyEditorLoadsTheInterfaceFileItsClassNames) {
    const EditorClass* classes[] = {
        &EditorClasses::TextEditionViewController(),     &EditorClasses::BooleanEditionViewController(),
        &EditorClasses::UnknownEditionViewController(),  &EditorClasses::NotWritableEditionViewController(),
        &EditorClasses::NumberEditionViewController(),   &EditorClasses::EnumEditionViewController(),
        &EditorClasses::CountryEditionViewController(),  &EditorClasses::SpeedEditionViewController(),
        &EditorClasses::DateTimeEditionViewController(), &EditorClasses::DateTimeActionViewController(),
        &EditorClasses::ImageB64EditionViewController(), &EditorClasses::KeywordEditionViewController(),
    };
    for (const auto* editorClass : classes) {
        SCOPED_TRACE(std::string(editorClass->name()));
        auto editor = editorClass->make();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->className(), editorClass->name());
        EXPECT_EQ(&editor->editorClass(), editorClass);
        EXPECT_EQ(editor->nibName(), editorClass->defaultNibName());
        // Must come before the call to view() below, which itself triggers the load.
        EXPECT_FALSE(editor->isViewLoaded()) << "the view loads when it is first needed";
        EXPECT_TRUE(editor->view());
    }
    // The loop only compares an editor with its own class object; this pins the literal name,
    // which is "NoWritable" although the class says "NotWritable".
    EXPECT_EQ(EditorClasses::NotWritableEditionViewController().make()->nibName(), "NoWritableEditionView");
}

TEST_F(EditorLifecycleTest, aViewLoadSetsUpOnceAndAReleaseStopsObservations) {
    auto editor = spyClass().make();
    EXPECT_EQ(calls.setup, 0);
    editor->view();
    editor->view();
    EXPECT_EQ(calls.setup, 1);
    EXPECT_EQ(calls.reload, 0) << "the host reloads, not the base";
    EXPECT_EQ(calls.start, 0);
    // Drops the test's reference to the editor; the stop call is expected from the release itself,
    // with no explicit call before it.
    editor = nullptr;
    EXPECT_EQ(calls.stop, 1);
}

TEST_F(EditorLifecycleTest, theBaseLoadsResetTheSubclass) {
    auto editor = spyClass().make();
    editor->view();
    auto set = oneValue(catalogueItem("EXIF:ImageDescription"), "a");
    editor->setTagValueSet(&set);
    auto row = customValueRow(catalogueItem("EXIF:ImageDescription"), "b");
    editor->setPresetRowValue(&row);
    // Loading null counts as a load too: the value set, the preset row and this null make the
    // three resets expected below.
    editor->setTagValueSet(nullptr);
    EXPECT_EQ(calls.reset, 3);
}

TEST_F(EditorLifecycleTest, anEditorGivesNothingToStoreUntilTheUserChangesTheValueSetItLoaded) {
    // An untouched Apply must not write what the editor merely shows: the empty text of several values,
    // or a re-encoded, rounded or re-zoned single value.
    auto editor = foundation::dynamicCast<SpyEditor>(spyClass().make());
    editor->view();
    const auto& item = catalogueItem("EXIF:ImageDescription");
    EXPECT_EQ(editor->getEditedStringValue(), "shown") << "nothing loaded yet";
    for (const auto& set : {oneValue(item, "a"), severalValues(item, "a", "b"), noValue(item)}) {
        // Set before the load, because the text the editor shows then is what later edits are
        // measured against. Each round goes "shown" (nothing to store), "typed" (edited, gives
        // "typed"), then "shown" again (nothing to store).
        editor->value = "shown";
        editor->setTagValueSet(&set);
        EXPECT_EQ(editor->getEditedStringValue(), std::nullopt);
        EXPECT_FALSE(editor->isEdited());
        // A control's action with the value it showed (a click into a field and out, Return there) is
        // no edit; a changed value is, until the person puts the shown one back.
        editor->userDidEditValue();
        EXPECT_FALSE(editor->isEdited());
        EXPECT_EQ(editor->getEditedStringValue(), std::nullopt);
        editor->value = "typed";
        editor->userDidEditValue();
        EXPECT_TRUE(editor->isEdited());
        EXPECT_EQ(editor->getEditedStringValue(), "typed");
        editor->value = "shown";
        editor->userDidEditValue();
        EXPECT_EQ(editor->getEditedStringValue(), std::nullopt);
    }
    // A preset row keeps what the editor shows; a set without tags has nothing to lose.
    auto row = customValueRow(item, "c");
    editor->setPresetRowValue(&row);
    EXPECT_EQ(editor->getEditedStringValue(), "shown");
    // Reporting an unchanged value is no edit for a preset row either, although the row already
    // gives its text without one.
    editor->userDidEditValue();
    EXPECT_FALSE(editor->isEdited());
    ledgerine::ValueSet empty;
    editor->setTagValueSet(&empty);
    EXPECT_EQ(editor->getEditedStringValue(), "shown");
}

TEST_F(EditorLifecycleTest, theHostIsTheSheetWindowControllerOfItsKind) {
    {
        auto editor = spyClass().make();
        auto host = embedInSheet<EditValuesHost>(editor);
        EXPECT_EQ(editor->editorEditValuesWindowController(), host);
        EXPECT_EQ(editor->presetEditEditionWindowController(), nullptr);
        auto sender = make<foundation::Object>();
        // Continuing only hands the sender on to the host. The sheet stays open, as the check on
        // the response shows; cancelling is what ends it.
        editor->validateEdition(sender);
        EXPECT_EQ(host->continued, std::vector<Ref<foundation::Object>>{sender});
        EXPECT_FALSE(ended);
        editor->cancelEdition(nullptr);
        EXPECT_EQ(ended, appkit::modalResponseCancel);
    }
    {
        // Clears the response left by the first block, or the cancel check at the end would pass
        // without this sheet ending.
        ended.reset();
        auto editor = spyClass().make();
        auto host = embedInSheet<PresetHost>(editor);
        EXPECT_EQ(editor->presetEditEditionWindowController(), host);
        EXPECT_EQ(editor->editorEditValuesWindowController(), nullptr);
        // A null sender is still passed on, so the host records one call.
        editor->validateEdition(nullptr);
        EXPECT_EQ(host->continued.size(), 1u);
        editor->cancelEdition(nullptr);
        EXPECT_EQ(ended, appkit::modalResponseCancel);
    }
}

TEST_F(EditorLifecycleTest, outsideAHostSheetCancelAndContinueDoNothing) {
    // No window, a plain window, a window whose controller is no host: no host.
    auto unloaded = spyClass().make();
    EXPECT_EQ(unloaded->editorEditValuesWindowController(), nullptr);
    // Nothing is asserted for these two calls: the test passes if they return normally with no
    // window to act on.
    unloaded->cancelEdition(nullptr);
    unloaded->validateEdition(nullptr);

    auto plain = spyClass().make();
    auto plainWindow = appkit::Window::withContentViewController(plain);
    EXPECT_EQ(plain->editorEditValuesWindowController(), nullptr);
    EXPECT_EQ(plain->presetEditEditionWindowController(), nullptr);

    auto other = spyClass().make();
    auto otherWindow = appkit::Window::withContentViewController(other);
    auto controller = make<OtherController>(otherWindow);
    EXPECT_EQ(other->editorEditValuesWindowController(), nullptr);

    // A host window that is no sheet continues, but has nothing to end.
    auto editor = spyClass().make();
    auto hostWindow = appkit::Window::withContentViewController(editor);
    auto host = make<EditValuesHost>(hostWindow);
    editor->cancelEdition(nullptr);
    // Cancelling leaves the window and its controller joined, so the validateEdition call that
    // follows still finds the host.
    EXPECT_TRUE(hostWindow->windowController() == host);
    editor->validateEdition(nullptr);
    EXPECT_EQ(host->continued.size(), 1u);
}

using EditorLifecycleDeathTest = EditorLifecycleTest;

TEST_F(EditorLifecycleDeathTest, theBaseClassCannotBeMade) {
    // In this style the child process runs the test again from the start instead of carrying on
    // from a fork, which suits a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The call runs in the child process, and its error output must contain this message. Making
    // the editor is enough to fail; no view is asked for.
    EXPECT_DEATH(EditorClasses::GenericEditionViewController().make(), "defaultNibName should be overridden");
}

} // namespace editor_lifecycle_tests
