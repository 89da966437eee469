/*
 * Drives a touch bar built from sets of items, where each set has a rule that decides whether its
 * items show. The rules and the per-item update closure capture local booleans by reference, so
 * the test steers the bar by changing those locals and then calling reloadDisplayedItems. Until
 * that call the bar keeps the items and enabled states of the previous reload.
 */
#include <quillet/ui/DynamicTouchBar.h>

#include <testkit/UITest.h>

#include <appkit/Button.h>
#include <appkit/TouchBar.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;

namespace {

class Target : public foundation::Object {
    VL_OBJECT(Target, foundation::Object)
public:
    int runs{0};
    void run(const Ref<foundation::Object>&) { ++runs; }
    static void registerActions(foundation::ActionTable& table) { table.add("run:", &Target::run); }

protected:
    Target() = default;
};

class DynamicTouchBarTest : public testkit::UITest {};

std::vector<std::string> touchBarShown(appkit::TouchBar& bar) {
    std::vector<std::string> result;
    for (auto& item : bar.items()) {
        // A space is recognised before the button is touched, so the result of the cast matters
        // only for items that are not spaces.
        auto button = foundation::dynamicCast<appkit::Button>(item->view());
        result.push_back(item->isSpace() ? "space" : button->title() + (button->isEnabled() ? "" : " (off)"));
    }
    return result;
}

} // namespace

TEST_F(DynamicTouchBarTest, setsShowWhileTheirRulesAllowAndUpdatesRunOnReload) {
    auto target = make<Target>();
    auto builder = make<quillet::DynamicTouchBar>();
    bool editing = false;
    bool canRun = false;
    auto& always = builder->addItemSet([] { return true; });
    always.addItem(appkit::touchBarItemIdentifierFlexibleSpace);
    // The closure runs on reload and copies canRun into the button, so the first reload, with
    // canRun false, gives "Run (off)".
    auto run = always.addItem({.title = "Run", .target = target, .action = "run:", .width = 120},
                              [&](appkit::Button& button) { button.setEnabled(canRun); });
    auto& whileEditing = builder->addItemSet([&] { return editing; });
    whileEditing.addItem({.title = "Done", .target = target, .action = "run:"});
    builder->reloadDisplayedItems();

    auto bar = builder->touchBar();
    EXPECT_EQ(touchBarShown(*bar), (std::vector<std::string>{"space", "Run (off)"}));
    EXPECT_EQ(run->frame().width(), 120);
    editing = true;
    canRun = true;
    EXPECT_EQ(touchBarShown(*bar), (std::vector<std::string>{"space", "Run (off)"}))
        << "nothing changes before a reload";
    builder->reloadDisplayedItems();
    EXPECT_EQ(touchBarShown(*bar), (std::vector<std::string>{"space", "Run", "Done"}));

    // A press reaches the target, held weakly.
    ASSERT_TRUE(bar->items()[1]->press());
    EXPECT_EQ(target->runs, 1);
    foundation::Weak<Target> weak = target;
    // The builder and the bar are still alive here, so an owning reference in either would keep
    // the target from expiring.
    target.reset();
    EXPECT_TRUE(weak.expired());
}
