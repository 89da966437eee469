/*
 * Tests a view that shows two boolean import settings as two pairs of buttons: unfold or keep
 * folders, and recursive or top level only. The standard user defaults hold the state; a click
 * writes to them and the view follows any change of its keys. The tests therefore write settings
 * and read buttons, or click buttons and read settings. The last test covers how the defaults of
 * an application group are chosen.
 */
#include <VelloranForPhotos/files/FileImportOptionsViewController.h>

#include "FileSheetTestSupport.h"

#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include <quillet/TypedUserDefaults.h>

#include <appkit/Button.h>

#include <foundation/UserDefaults.h>

using foundation::make;
using foundation::Ref;
using velloran::FileImportOptionsViewController;
namespace Keys = quillet::UserDefaultsKeys;

namespace {

constexpr auto on = appkit::ControlStateValue::on;
constexpr auto off = appkit::ControlStateValue::off;

class FileImportOptionsTest : public filesheets_test::FileSheetTest {
protected:
    // Settings that a test wants shown from the start are written before this call. The buttons
    // are looked up anew each time and belong to the latest view.
    void open() {
        controller = make<FileImportOptionsViewController>();
        present(appkit::Window::withContentViewController(controller));
        unfold = viewIn<appkit::Button>("unfoldFolders");
        keep = viewIn<appkit::Button>("keepFolders");
        recursive = viewIn<appkit::Button>("useRecursive");
        topLevel = viewIn<appkit::Button>("notRecursive");
    }
    // Sets both keys, so no value from an earlier case or step remains.
    static void write(bool unfoldFolders, bool recurse) {
        auto defaults = quillet::standardUserDefaults();
        defaults.set(Keys::useUnfoldFoldersImport(), unfoldFolders);
        defaults.set(Keys::useRecursiveUnfoldImport(), recurse);
    }
    static bool stored(const quillet::UserDefaultsKeys::BoolKey& key) {
        return quillet::standardUserDefaults().get(key);
    }

    Ref<FileImportOptionsViewController> controller;
    Ref<appkit::Button> unfold, keep, recursive, topLevel;
};

TEST_F(FileImportOptionsTest, theSettingsShowAsStatesAndTheRecursiveChoiceOnlyWhileUnfolding) {
    struct Case {
        bool unfold;
        bool recursive;
    };
    // All four combinations. With {false, true}, for example, keep and recursive are on, while
    // recursive and top level are both disabled.
    for (const auto& c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "unfold " << c.unfold << " recursive " << c.recursive);
        write(c.unfold, c.recursive);
        open();
        EXPECT_EQ(unfold->state(), c.unfold ? on : off);
        EXPECT_EQ(keep->state(), c.unfold ? off : on);
        EXPECT_EQ(recursive->state(), c.recursive ? on : off) << "shown also while disabled";
        EXPECT_EQ(topLevel->state(), c.recursive ? off : on);
        EXPECT_TRUE(unfold->isEnabled());
        EXPECT_EQ(recursive->isEnabled(), c.unfold);
        EXPECT_EQ(topLevel->isEnabled(), c.unfold);
    }
}

TEST_F(FileImportOptionsTest, clicksWriteTheSettingsAndTheViewFollowsThem) {
    write(false, true);
    open();
    ASSERT_TRUE(driver().click(unfold));
    EXPECT_TRUE(stored(Keys::useUnfoldFoldersImport()));
    EXPECT_TRUE(recursive->isEnabled()) << "enabled without changing its state";
    EXPECT_EQ(recursive->state(), on);

    ASSERT_TRUE(driver().click(topLevel));
    EXPECT_FALSE(stored(Keys::useRecursiveUnfoldImport()));
    EXPECT_EQ(recursive->state(), off);

    ASSERT_TRUE(driver().click(keep));
    EXPECT_FALSE(stored(Keys::useUnfoldFoldersImport()));
    EXPECT_FALSE(recursive->isEnabled());
    EXPECT_FALSE(stored(Keys::useRecursiveUnfoldImport())) << "left as it was";

    // The next view shows the settings as they stand.
    controller.reset();
    open();
    EXPECT_EQ(keep->state(), on);
    // The top level click stored false for the recursive key and the later click on keep did not
    // touch it, so the new view starts from false, false.
    EXPECT_EQ(topLevel->state(), on);
}

TEST_F(FileImportOptionsTest, aWriteFromElsewhereUpdatesTheViewAndAnUnrelatedKeyDoesNot) {
    write(true, false);
    open();
    // Nothing pumps the run loop before the check, so the view has to follow within the write
    // itself.
    quillet::standardUserDefaults().set(Keys::useRecursiveUnfoldImport(), true);
    EXPECT_EQ(recursive->state(), on);

    // A state the settings do not hold survives a write of another key: nothing reloaded.
    recursive->setState(off);
    quillet::standardUserDefaults().set(Keys::quickLookIsPinned(), true);
    EXPECT_EQ(recursive->state(), off);
    // Another suite's write of the same key is not the standard defaults'.
    auto other = foundation::UserDefaults::suite("other");
    ASSERT_TRUE(other);
    quillet::TypedUserDefaults(other).set(Keys::useRecursiveUnfoldImport(), true);
    EXPECT_EQ(recursive->state(), off);
}

TEST_F(FileImportOptionsTest, continueEndsOnlyASheet) {
    write(false, false);
    open();
    ASSERT_TRUE(click("continueSheetView:"));
    EXPECT_EQ(result, appkit::modalResponseOK);

    // The same action in a window that is nobody's sheet must leave that window open.
    auto loose = make<FileImportOptionsViewController>();
    auto window = appkit::Window::withContentViewController(loose);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(driver().clickControl(window, "continueSheetView:"));
    settle();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FileImportOptionsTest, anApplicationGroupSuiteThatCannotOpenGivesTheStandardDefaults) {
    // A name that cannot be opened as a suite falls back to the very object the standard defaults
    // use.
    EXPECT_EQ(velloran::applicationGroupUserDefaults("../escape"), foundation::UserDefaults::standard());
    EXPECT_EQ(velloran::applicationGroupUserDefaults("")->suiteName(),
              foundation::UserDefaults::standardSuiteName);
    // Without an argument the application's own group suite is opened, and it is an object apart
    // from the standard defaults.
    auto group = velloran::applicationGroupUserDefaults();
    EXPECT_EQ(group->suiteName(), velloran::applicationGroupSuiteName);
    EXPECT_NE(group, foundation::UserDefaults::standard());
}

} // namespace
