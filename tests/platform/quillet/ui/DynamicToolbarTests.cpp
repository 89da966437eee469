/*
 * Builds a toolbar from item sets, each guarded by a condition, and follows one item from disabled
 * to enabled to clicked. Items are only described when they are added; reloadDisplayedItems fills
 * the toolbar and runs the update functions. State that an update reads, such as selected here,
 * therefore needs a reload after it changes.
 */
#include <quillet/ui/DynamicToolbar.h>

#include <testkit/UITest.h>

#include <appkit/Menu.h>
#include <appkit/Toolbar.h>
#include <appkit/ToolbarItem.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;

namespace {

class Keywords : public foundation::Object {
    VL_OBJECT(Keywords, foundation::Object)
public:
    std::vector<std::string> log;
    void create(const Ref<foundation::Object>&) { log.push_back("create"); }
    void remove(const Ref<foundation::Object>&) { log.push_back("delete"); }
    static void registerActions(foundation::ActionTable& table) {
        table.add("createKeyword:", &Keywords::create);
        table.add("deleteKeywords:", &Keywords::remove);
    }

protected:
    Keywords() = default;
};

class DynamicToolbarTest : public testkit::UITest {};

// Turns the toolbar into plain strings so that a test can compare order, label and state at once:
// a disabled Delete reads "Delete (off)", and a space reads "space" whatever its label.
std::vector<std::string> shown(const appkit::Toolbar& toolbar) {
    std::vector<std::string> result;
    for (auto& item : toolbar.items())
        result.push_back(item->isSpace() ? "space" : item->label() + (item->isEnabled() ? "" : " (off)"));
    return result;
}

} // namespace

TEST_F(DynamicToolbarTest, buildsTheItemsOfTheEnabledSetsAndRunsTheirUpdates) {
    auto target = make<Keywords>();
    auto builder = make<quillet::DynamicToolbar>();
    // Captured by reference in the update function of Delete, so each run sees the current value.
    bool selected = false;
    auto& set = builder->addItemSet([] { return true; });
    set.addItem({.title = "Create", .symbolName = "plus", .target = target, .action = "createKeyword:"});
    // The returned item is kept so that it can be clicked further down, after the second reload.
    auto remove =
        set.addItem({.title = "Delete", .symbolName = "minus", .target = target, .action = "deleteKeywords:"},
                    [&](appkit::ToolbarItem& item) { item.setEnabled(selected); });
    set.addItem(appkit::toolbarFlexibleSpaceItemIdentifier);
    auto files = make<appkit::Menu>("Files");
    set.addItem({.title = "Files", .symbolName = "doc.badge.ellipsis"}, files);
    builder->reloadDisplayedItems();

    auto toolbar = builder->toolbar();
    EXPECT_FALSE(toolbar->allowsUserCustomization());
    EXPECT_FALSE(toolbar->autosavesConfiguration());
    EXPECT_EQ(shown(*toolbar), (std::vector<std::string>{"Create", "Delete (off)", "space", "Files"}));
    EXPECT_EQ(toolbar->items()[3]->menu(), files);
    EXPECT_TRUE(toolbar->items()[0]->image().has_value());

    selected = true;
    builder->reloadDisplayedItems();
    // The toolbar was fetched before this reload, so the change has to appear in that same object
    // and not in a replacement.
    EXPECT_EQ(shown(*toolbar)[1], "Delete");
    ASSERT_TRUE(remove->performClick());
    // A lone "delete" shows that the click ran this item's action once and that neither reload
    // sent any action.
    EXPECT_EQ(target->log, std::vector<std::string>{"delete"});
}
