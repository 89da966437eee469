/*
 * Checks beginSheet() with window controllers and view controllers, both as the host and as the
 * sheet. The fixture shows a host window, passes recorder() as the completion and closes sheets
 * through end(). A completion does not run inside the end-of-sheet call but on a later pump(), so
 * a test begins the sheet, ends it, pumps, and only then reads the responses. The controllers make
 * their windows and views on demand, which lets the tests see what beginning a sheet loads.
 */
#include <VelloranForPhotos/kit/SheetHelpers.h>

#include <testkit/UITest.h>

#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using foundation::make;
using foundation::Ref;
using velloran::beginSheet;

namespace {

// A window controller whose window is made on first use, as loading an interface file would.
class LazySheetController : public appkit::WindowController {
    VL_OBJECT(LazySheetController, appkit::WindowController)
public:
    // Set to false before the first window() call, it leaves the controller without a window even
    // after loading.
    bool makesWindow{true};
    int loads{0};

protected:
    LazySheetController() = default;
    void loadWindow() override {
        ++loads;
        if (makesWindow)
            setWindow(make<appkit::Window>(graphics::Rect{0, 0, 200, 100}, appkit::windowStyle::titled));
    }
};

class PaneController : public appkit::ViewController {
    VL_OBJECT(PaneController, appkit::ViewController)
protected:
    PaneController() = default;
    void loadView() override { setView(make<appkit::View>(graphics::Rect{0, 0, 160, 90})); }
};

class SheetHelpersTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        host = make<LazySheetController>();
        // Asking for window() is what makes the host load it.
        host->window()->makeKeyAndOrderFront();
    }

    // Records each response; `ending` says whether the end-of-sheet call is still on the stack.
    velloran::SheetCompletion recorder() {
        // The closure refers to the fixture, so it must not outlive the test. calledInsideEnd is
        // sticky: one call made too early keeps it true, whatever later calls do.
        return [this](appkit::ModalResponse response) {
            responses.push_back(response);
            calledInsideEnd = calledInsideEnd || ending;
        };
    }
    // The sheet must be attached, since its parent is used without a check. `ending` is true just
    // while endSheet() runs, so a completion called directly from there would be caught.
    void end(const Ref<appkit::Window>& sheet, appkit::ModalResponse response) {
        ending = true;
        sheet->sheetParent()->endSheet(sheet, response);
        ending = false;
    }

    Ref<LazySheetController> host;
    std::vector<appkit::ModalResponse> responses;
    bool ending{false};
    bool calledInsideEnd{false};
};

} // namespace

TEST_F(SheetHelpersTest, aWindowControllersSheetLoadsItsWindowAndAnswersLater) {
    // The sheet's window is not loaded yet: beginning the sheet loads it and shows it on the host.
    auto sheet = make<LazySheetController>();
    // Making the controller loads nothing, so the load seen further down comes from beginSheet().
    ASSERT_FALSE(sheet->isWindowLoaded());
    beginSheet(*host, sheet, recorder());
    ASSERT_TRUE(sheet->isWindowLoaded());
    EXPECT_EQ(host->window()->attachedSheet(), sheet->window());
    EXPECT_EQ(sheet->window()->sheetParent(), host->window());

    end(sheet->window(), appkit::modalResponseOK);
    EXPECT_TRUE(responses.empty()) << "never inside the end-of-sheet call";
    pump();
    EXPECT_EQ(responses, std::vector<appkit::ModalResponse>{appkit::modalResponseOK});
    EXPECT_FALSE(calledInsideEnd);
    // A second pump shows that the completion runs once and is not queued again.
    pump();
    EXPECT_EQ(responses.size(), 1u);
}

TEST_F(SheetHelpersTest, theSheetControllerLivesUntilTheSheetEnds) {
    auto sheet = make<LazySheetController>();
    foundation::Weak<LazySheetController> weak = sheet;
    beginSheet(*host, sheet, recorder());
    // end() needs the window, and after the reset below the test can no longer reach it through
    // the controller.
    auto sheetWindow = sheet->window();
    // Drops the test's own reference; from here to the end of the sheet, only what beginSheet()
    // set up keeps the controller alive.
    sheet.reset();
    EXPECT_FALSE(weak.expired()) << "the sheet's handler keeps its controller";
    end(sheetWindow, appkit::modalResponseCancel);
    pump();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(responses, std::vector<appkit::ModalResponse>{appkit::modalResponseCancel});
}

TEST_F(SheetHelpersTest, aViewControllerSheetGetsAWindowOfItsOwn) {
    auto pane = make<PaneController>();
    beginSheet(*host, pane, recorder());
    // The test never made a window for the pane, so it reads the sheet's window from the host.
    auto sheetWindow = host->window()->attachedSheet();
    ASSERT_NE(sheetWindow, nullptr);
    EXPECT_EQ(sheetWindow->contentViewController(), pane);
    end(sheetWindow, appkit::modalResponseOK);
    EXPECT_TRUE(responses.empty());
    pump();
    EXPECT_EQ(responses, std::vector<appkit::ModalResponse>{appkit::modalResponseOK});
}

TEST_F(SheetHelpersTest, aViewControllerInAWindowHostsBothKindsOfSheet) {
    auto pane = make<PaneController>();
    // Puts the pane into the host's window, so sheets begun on the pane attach to that window.
    host->window()->setContentViewController(pane);
    auto sheet = make<LazySheetController>();
    beginSheet(*pane, sheet, recorder());
    ASSERT_EQ(sheet->window()->sheetParent(), host->window());
    // 7 is none of the named responses used here; it must reach the completion unchanged.
    end(sheet->window(), 7);
    auto inner = make<PaneController>();
    // The second sheet begins before the first one's completion has run. The single pump below
    // delivers both, in the order the sheets ended: 7, then OK.
    beginSheet(*pane, inner, recorder());
    ASSERT_NE(host->window()->attachedSheet(), nullptr);
    end(host->window()->attachedSheet(), appkit::modalResponseOK);
    pump();
    EXPECT_EQ(responses, (std::vector<appkit::ModalResponse>{7, appkit::modalResponseOK}));
}

// In each case one side lacks a window: the host, the sheet or the view controller's view.
// beginSheet() must then do nothing, and the completion is dropped rather than called with some
// response.
TEST_F(SheetHelpersTest, withoutAHostOrASheetWindowNothingShowsAndNoCompletionRuns) {
    struct Case {
        const char* what;
        std::function<void()> begin;
    };
    auto windowless = make<LazySheetController>();
    windowless->makesWindow = false;
    auto noSheetWindow = make<LazySheetController>();
    noSheetWindow->makesWindow = false;
    auto paneInNoWindow = make<PaneController>();
    // Loads the view but puts it in no window, which sets this host apart from the unloaded one in
    // the last case.
    paneInNoWindow->view();
    const Case cases[] = {
        {"a window controller host without a window",
         [&] { beginSheet(*windowless, make<LazySheetController>(), recorder()); }},
        {"a host whose view controller sheet has no host window",
         [&] { beginSheet(*windowless, make<PaneController>(), recorder()); }},
        {"a sheet controller that makes no window", [&] { beginSheet(*host, noSheetWindow, recorder()); }},
        {"a view controller host in no window",
         [&] { beginSheet(*paneInNoWindow, make<LazySheetController>(), recorder()); }},
        {"a view controller host in no window, view controller sheet",
         [&] { beginSheet(*paneInNoWindow, make<PaneController>(), recorder()); }},
        {"an unloaded view controller host",
         [&] { beginSheet(*make<PaneController>(), make<PaneController>(), recorder()); }},
    };
    for (const auto& c : cases) {
        c.begin();
        EXPECT_EQ(host->window()->attachedSheet(), nullptr) << c.what;
    }
    // Gives a completion that was wrongly put off the time to arrive before the check that none
    // did.
    advance(1);
    EXPECT_TRUE(responses.empty());
}
