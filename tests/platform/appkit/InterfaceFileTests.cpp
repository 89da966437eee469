/*
 * Writes small JSON interface files into the fixture's folder, loads them through window and view
 * controllers, and checks what comes out connected, counted or refused. One constant text serves
 * as the base: tests write it whole or with one piece swapped by a helper, so each failure has a
 * single cause. The fixture registers the classes that text names and points the loader at the
 * folder, which has to happen before a controller first asks for its window or view. The last test
 * hands the same text to the checker, which reports problems as strings where a load would stop
 * the program or stay silent.
 */
#include "AppKitFixture.h"

#include <appkit/Button.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/InterfaceRegistry.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>
#include <appkit/TextField.h>
#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <fstream>
#include <string>
#include <vector>

namespace interface_file_tests {

using namespace appkit;
using foundation::ActionTable;
using foundation::make;
using foundation::Object;

namespace {

// Plays both parts the sample text gives to "owner": it holds the outlets and it is the window's
// delegate, hence the second base class.
class SampleWindowController : public WindowController, public WindowDelegate {
    VL_OBJECT(SampleWindowController, WindowController)
public:
    static void registerOutlets(OutletTable& t) {
        // With no third argument the outlet is required: the checker reports it when the file
        // leaves it out, and using it unconnected stops the program.
        t.add("nameField", &SampleWindowController::nameField);
        t.add("helpButton", &SampleWindowController::helpButton, OutletTable::Need::optional);
    }
    Outlet<TextField> nameField;
    Outlet<Button> helpButton;
    std::vector<std::string> calls;
    int windowDidLoadCount{0};

    // Reads the field when the action runs, so the recorded string shows both that the outlet is
    // connected and what the field held then: "Tags" gives "validate Tags".
    void validateSheet(const Ref<Object>&) { calls.push_back("validate " + nameField->stringValue()); }
    void cancelSheet(const Ref<Object>&) { calls.push_back("cancel"); }

protected:
    // The name is the file's stem: write("SampleWindow", ...) puts the text where this controller
    // looks for it.
    SampleWindowController() : WindowController(std::string("SampleWindow")) {}
    void windowDidLoad() override { ++windowDidLoadCount; }
    static void registerActions(ActionTable& t) {
        t.add<SampleWindowController>("validateSheet:", &SampleWindowController::validateSheet);
        t.add<SampleWindowController>("cancelSheet:", &SampleWindowController::cancelSheet);
    }
};

class AwakeView : public View {
    VL_OBJECT(AwakeView, View)
public:
    // Static because the loader makes the instances and the tests hold no reference to most of
    // them. It outlives a test, so SetUp sets it back to zero.
    static inline int awakened = 0;
    static void registerOutlets(OutletTable& t) {
        // In the file the value of "label" is the id of another object: "label": "name" connects
        // this outlet to the text field whose id is "name".
        t.add("label", &AwakeView::label, OutletTable::Need::optional);
    }
    Outlet<TextField> label;
    void awakeFromNib() override { ++awakened; }

protected:
    AwakeView() = default;
};

// Keeps prototypes, as a table does for its cells.
class PrototypeHolder : public View {
    VL_OBJECT(PrototypeHolder, View)
public:
    static void registerProperties(PropertyTable& t) {
        // The reader turns each element of the array into one Prototype and appends it. The cast
        // relies on the property being registered for this class, so the object passed in is a
        // PrototypeHolder. No view is built here; that waits for instantiate().
        t.add("prototypes", ValueKind::prototypes,
              [](Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  for (auto& description : value)
                      static_cast<PrototypeHolder&>(object).prototypes.push_back(
                          context.makePrototype(description));
              });
    }
    std::vector<Ref<Prototype>> prototypes;

protected:
    PrototypeHolder() = default;
};

// The tests edit this text by exact substring, spaces and commas included, so reformatting a line
// can break a replacement elsewhere. Two AwakeViews appear on purpose: one is built with the
// window, the other exists only as a prototype. Cancel is deliberately left without a target.
const char* kSampleWindow = R"({
  "format": 1,
  "ownerClass": "SampleWindowController",
  "objects": [
    { "class": "Window", "id": "window", "ownerOutlet": "window", "title": "Sample", "frame": [0, 0, 300, 120],
      "delegate": "owner",
      "contentView": { "class": "View", "subviews": [
        { "class": "TextField", "id": "name", "ownerOutlet": "nameField", "frame": [10, 80, 200, 22],
          "placeholderString": "Name" },
        { "class": "Button", "title": "OK", "frame": [200, 10, 80, 24], "action": "validateSheet:", "target": "owner",
          "keyEquivalent": "\r" },
        { "class": "Button", "title": "Cancel", "frame": [110, 10, 80, 24], "action": "cancelSheet:" },
        { "class": "AwakeView", "label": "name" },
        { "class": "PrototypeHolder", "prototypes": [
          { "class": "AwakeView", "identifier": "Cell", "label": "cellText",
            "subviews": [ { "class": "TextField", "id": "cellText", "stringValue": "cell" } ] } ] }
      ] } }
  ]
})";

class InterfaceFiles : public AppKitTest {
protected:
    void SetUp() override {
        AppKitTest::SetUp();
        InterfaceRegistry::registerClass<SampleWindowController>();
        InterfaceRegistry::registerClass<AwakeView>();
        InterfaceRegistry::registerClass<PrototypeHolder>();
        InterfaceLoader::setSearchFolderForTesting(folder().string());
        AwakeView::awakened = 0;
    }
    void TearDown() override {
        // Takes back the loader's static setting, so that the folder of this test does not carry
        // over to tests outside this fixture.
        InterfaceLoader::setSearchFolderForTesting({});
        AppKitTest::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a load right after sees the whole text. Writing a name again replaces the earlier file.
        std::ofstream(folder() / (name + ".ui.json")) << text;
    }
};

// Swaps the first occurrence only. If the piece is not found, the test is marked failed but goes
// on with the text unchanged, so a stale search string shows up by name instead of passing as a
// sound file.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST_F(InterfaceFiles, aWindowControllerLoadsItsWindowLazilyWithEverythingConnected) {
    // The controller's window comes from its interface file on first use, connected to the controller.
    write("SampleWindow", kSampleWindow);
    auto controller = make<SampleWindowController>();
    // Constructing the controller reads no file; the first call of window() below does.
    EXPECT_FALSE(controller->isWindowLoaded());
    auto window = controller->window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(controller->isWindowLoaded());
    EXPECT_EQ(controller->window(), window);
    // Still one after two calls of window(): the second returned the window already loaded.
    EXPECT_EQ(controller->windowDidLoadCount, 1);
    EXPECT_EQ(window->title(), "Sample");
    EXPECT_EQ(window->frame(), graphics::Rect(0, 0, 300, 120));
    EXPECT_EQ(window->windowController(), controller);
    EXPECT_EQ(window->delegate(), controller);
    EXPECT_EQ(controller->nameField->placeholderString(), "Name");
    // ifConnected() gives null for an empty outlet, where plain use of the outlet would stop the
    // program.
    EXPECT_EQ(controller->helpButton.ifConnected(), nullptr);
    // Only the AwakeView in the content view has been built; the one inside the prototype is not
    // counted until it is instantiated.
    EXPECT_EQ(AwakeView::awakened, 1);
    // A view knows the owner's outlet that holds it, which names it in the screen's view dump.
    EXPECT_EQ(controller->nameField->outletName(), "nameField");

    controller->showWindow();
    controller->nameField->setStringValue("Tags");
    // The OK button targets the owner; Cancel has no target and finds the controller up the chain.
    window->sendEvent(Event::mouse(EventType::leftMouseDown, {240, 20}));
    // Cancel covers x 110 to 190 and y 10 to 34, so (150, 20) hits it, as (240, 20) hits OK, which
    // covers x 200 to 280.
    window->sendEvent(Event::mouse(EventType::leftMouseDown, {150, 20}));
    // Return is the key equivalent of OK, so the third entry repeats the first.
    window->sendEvent(Event::key(keycode::returnKey, "\r"));
    EXPECT_EQ(controller->calls, (std::vector<std::string>{"validate Tags", "cancel", "validate Tags"}));
}

TEST_F(InterfaceFiles, prototypesMakeFreshConnectedCopiesEachTime) {
    write("SampleWindow", kSampleWindow);
    auto controller = make<SampleWindowController>();
    auto window = controller->window();
    Ref<PrototypeHolder> holder;
    // The holder has neither an id nor an owner outlet in the file, so it is found by its type
    // among the subviews.
    for (auto& view : window->contentView()->subviews()) {
        if (auto h = std::dynamic_pointer_cast<PrototypeHolder>(view)) holder = h;
    }
    ASSERT_TRUE(holder);
    ASSERT_EQ(holder->prototypes.size(), 1u);
    EXPECT_EQ(holder->prototypes[0]->identifier(), "Cell");
    auto first = std::dynamic_pointer_cast<AwakeView>(holder->prototypes[0]->instantiate(controller));
    auto second = std::dynamic_pointer_cast<AwakeView>(holder->prototypes[0]->instantiate(controller));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // The id "cellText" is resolved within each copy, so the two labels are different fields.
    EXPECT_NE(first->label.get(), second->label.get());
    EXPECT_EQ(first->label->stringValue(), "cell");
    EXPECT_EQ(first->label->superview(), first);
    // One from loading the window and one for each of the two copies.
    EXPECT_EQ(AwakeView::awakened, 3);
}

TEST_F(InterfaceFiles, everyLoadBuildsFreshObjectsFromWhatTheFileHoldsThen) {
    // A second window of one file is a window of its own; a file changed since, even to text of the same
    // length, is read as it is now.
    write("SampleWindow", kSampleWindow);
    auto first = make<SampleWindowController>();
    auto second = make<SampleWindowController>();
    // Both windows are asked for here because nothing is loaded, and no outlet is filled, until
    // then.
    ASSERT_TRUE(first->window() && second->window());
    EXPECT_NE(first->window(), second->window());
    second->nameField->setStringValue("Tags");
    EXPECT_EQ(first->nameField->stringValue(), "");
    EXPECT_EQ(AwakeView::awakened, 2);

    // "Simple" has six letters like "Sample", so a reader that compared only lengths would miss
    // the change; the second title changes the length too.
    for (const std::string title : {"Simple", "Edited title"}) {
        write("SampleWindow",
              replaced(kSampleWindow, "\"title\": \"Sample\"", "\"title\": \"" + title + "\""));
        // A new controller each time, as one that has loaded keeps its window.
        auto changed = make<SampleWindowController>();
        ASSERT_TRUE(changed->window());
        EXPECT_EQ(changed->window()->title(), title);
    }
}

namespace {

class PaneViewController : public ViewController {
    VL_OBJECT(PaneViewController, ViewController)
public:
    static void registerOutlets(OutletTable& t) { t.add("titleField", &PaneViewController::titleField); }
    Outlet<TextField> titleField;
    std::vector<std::string> calls;

protected:
    PaneViewController() : ViewController(std::string("PaneView")) {}
    // Reads an outlet, so the outlets have to be filled before viewDidLoad() runs; "load Groups"
    // proves that order.
    void viewDidLoad() override { calls.push_back("load " + titleField->stringValue()); }
    void viewDidAppear() override { calls.push_back("appear"); }
    void viewDidDisappear() override { calls.push_back("disappear"); }
};

} // namespace

TEST_F(InterfaceFiles, aViewControllerLoadsItsViewOnFirstUseAndFollowsItsWindow) {
    // SetUp registers only the classes of the sample window, and this file names another owner
    // class.
    InterfaceRegistry::registerClass<PaneViewController>();
    write("PaneView", R"({ "format": 1, "ownerClass": "PaneViewController", "objects": [
        { "class": "View", "ownerOutlet": "view", "frame": [0, 0, 240, 80], "subviews": [
          { "class": "TextField", "ownerOutlet": "titleField", "stringValue": "Groups" } ] } ] })");
    EXPECT_TRUE(checkInterfaceFolder(folder().string()).empty());
    auto controller = make<PaneViewController>();
    EXPECT_FALSE(controller->isViewLoaded());
    auto view = controller->view();
    EXPECT_TRUE(controller->isViewLoaded());
    EXPECT_EQ(view->viewController(), controller);
    // Together with the check after the window is made, this gives the chain: view, then
    // controller, then window.
    EXPECT_EQ(view->nextResponder(), controller);

    auto window = Window::withContentViewController(controller);
    // The window takes its size from the 240 by 80 frame of the view in the file.
    EXPECT_EQ(window->frame().size, (graphics::Size{240, 80}));
    EXPECT_EQ(controller->nextResponder(), window);
    window->makeKeyAndOrderFront();
    window->close();
    EXPECT_EQ(controller->calls, (std::vector<std::string>{"load Groups", "appear", "disappear"}));
}

using InterfaceFilesDeathTest = InterfaceFiles;

TEST_F(InterfaceFilesDeathTest, anUnconnectedOutletStopsTheProgramWhenCodeUsesIt) {
    // In this style googletest runs the test again in a fresh child process up to the dying
    // statement, so the file and the controller are set up there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write("SampleWindow", replaced(kSampleWindow, R"("ownerOutlet": "nameField", )", ""));
    auto controller = make<SampleWindowController>();
    // Loading succeeds although a required outlet is missing; the stop comes only when the outlet
    // is used.
    controller->window();
    EXPECT_EQ(controller->helpButton.ifConnected(), nullptr); // optional: read with a check
    EXPECT_DEATH(
        controller->nameField->stringValue(),
        "The outlet \"nameField\" \\(TextField\\) is not connected in the interface file \"SampleWindow\"");
}

TEST_F(InterfaceFilesDeathTest, aMalformedFileStopsTheProgramNamingTheFileAndTheKey) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write("SampleWindow", replaced(kSampleWindow, R"("placeholderString")", R"("placeholderStrin")"));
    // Made outside EXPECT_DEATH, so the stop can be pinned on window(), which reads the file.
    auto controller = make<SampleWindowController>();
    EXPECT_DEATH(controller->window(),
                 "Interface file \"SampleWindow\".*no property or outlet \"placeholderStrin\"");
}

// Each case but the first makes one edit or gives a text of its own, and names a part of the
// message it must cause. The unknown class edit hits the AwakeView followed directly by "label";
// the prototype's has "identifier" in between and stays. The case on prototype ids points the
// outer label at "cellText", an id that exists only inside the prototype.
TEST_F(InterfaceFiles, theCheckerCatchesWhatWouldOtherwiseFailSilently) {
    struct Case {
        const char* name;
        std::string text;
        const char* problem; // empty: sound
    } cases[] = {
        {"sound file", kSampleWindow, ""},
        {"misspelt selector for the owner",
         replaced(kSampleWindow, "\"validateSheet:\"", "\"validateShet:\""),
         "SampleWindowController does not answer \"validateShet:\""},
        {"misspelt selector for the chain", replaced(kSampleWindow, "\"cancelSheet:\"", "\"cancelShet:\""),
         "no registered class answers \"cancelShet:\""},
        {"unknown key", replaced(kSampleWindow, "\"placeholderString\"", "\"placeholder_string\""),
         "has no property or outlet \"placeholder_string\""},
        {"wrong shape", replaced(kSampleWindow, "[10, 80, 200, 22]", "[10, 80]"), "wrong shape"},
        {"outlet of the wrong class",
         replaced(kSampleWindow, R"("title": "Cancel",)",
                  R"("title": "Cancel", "ownerOutlet": "nameField",)"),
         "needs a TextField, not a Button"},
        {"required outlet missing", replaced(kSampleWindow, R"("ownerOutlet": "nameField", )", ""),
         "the required outlet \"nameField\" of SampleWindowController is not connected"},
        {"unknown class",
         replaced(kSampleWindow, "\"class\": \"AwakeView\", \"label\"",
                  "\"class\": \"SleepyView\", \"label\""),
         "the class SleepyView is not registered"},
        {"unknown id", replaced(kSampleWindow, "\"label\": \"name\"", "\"label\": \"nome\""),
         "no object has that id"},
        {"prototype ids stay inside the prototype",
         replaced(kSampleWindow, "\"label\": \"name\"", "\"label\": \"cellText\""), "no object has that id"},
        {"not JSON", "{ \"objects\": [", "not valid JSON"},
    };
    for (auto& c : cases) {
        // The text goes in directly and the name is only passed along; nothing has been written to
        // the folder yet.
        auto problems = checkInterfaceText(c.text, "Sample.ui.json");
        if (std::string(c.problem).empty()) {
            EXPECT_TRUE(problems.empty()) << c.name << ": " << (problems.empty() ? "" : problems.front());
            continue;
        }
        // One edit may cause several problems, so the expected one may stand anywhere in the list.
        bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
            return p.find(c.problem) != std::string::npos;
        });
        EXPECT_TRUE(found) << c.name << ": got " << (problems.empty() ? "nothing" : problems.front());
    }

    write("SampleWindow", kSampleWindow);
    write("Broken", replaced(kSampleWindow, "\"validateSheet:\"", "\"validateShet:\""));
    auto problems = checkInterfaceFolder(folder().string());
    // Two files are in the folder, and the sound one must add nothing.
    ASSERT_EQ(problems.size(), 1u);
    // rfind from position 0 can match only at the start, so this tests a prefix: the problem
    // begins with the name of its file.
    EXPECT_EQ(problems[0].rfind("Broken.ui.json: ", 0), 0u);
}

} // namespace interface_file_tests
