// A row of controls that keeps each one whole: what has no room leaves the row from its trailing end
// for a pull-down that offers it as a menu item, and comes back when there is room again.
#include "AppKitFixture.h"

#include <appkit/Button.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/OverflowRowView.h>
#include <appkit/PopUpButton.h>

#include <foundation/ActionTable.h>

#include <string>
#include <vector>

namespace overflow_row_tests {

using namespace appkit;
using foundation::make;
using graphics::Rect;

namespace {

using OverflowRowViews = AppKitTest;

// Writes down the actions it is sent.
class Recorder : public foundation::Object {
    VL_OBJECT(Recorder, foundation::Object)
public:
    std::vector<std::string> sent;
    void jump(const Ref<foundation::Object>&) { sent.push_back("jump"); }
    void select(const Ref<foundation::Object>&) { sent.push_back("select"); }
    void filter(const Ref<foundation::Object>&) { sent.push_back("filter"); }
    void help(const Ref<foundation::Object>&) { sent.push_back("help"); }
    void copyValue(const Ref<foundation::Object>&) { sent.push_back("copyValue"); }
    void chose(const Ref<foundation::Object>&) { sent.push_back("chose"); }

protected:
    Recorder() = default;
    static void registerActions(foundation::ActionTable& table) {
        table.add<Recorder>("jump:", &Recorder::jump);
        table.add<Recorder>("select:", &Recorder::select);
        table.add<Recorder>("filter:", &Recorder::filter);
        // As a help button's: a menu that validates its items never enables it.
        table.add<Recorder>("help:", &Recorder::help, foundation::ActionTable::Validation::alwaysOff);
        table.add<Recorder>("copyValue:", &Recorder::copyValue);
        table.add<Recorder>("chose:", &Recorder::chose);
    }
};

struct Row {
    Ref<Recorder> target;
    Ref<OverflowRowView> view;
    Ref<PopUpButton> jump;
    Ref<Button> select;
    Ref<Button> filter;
    Ref<PopUpButton> actions;
    Ref<PopUpButton> size;
    Ref<Button> help;
};

// A pull-down first (never leaves), two buttons, a pull-down of actions, a pop-up of choices and a
// sign-titled button: 100 + 60 + 60 + 80 + 70 + 30 points and five spaces of 4, 420 in all.
Row makeRow() {
    Row row;
    row.target = make<Recorder>();
    row.view = make<OverflowRowView>(Rect(0, 0, 420, 26));
    row.jump = make<PopUpButton>(Rect(0, 0, 100, 26), true);
    row.jump->addItem("Jump to Section");
    row.select = Button::withTitle("Select", row.target, "select:");
    row.select->setFrame(Rect(0, 0, 60, 26));
    row.filter = Button::withTitle("Filter", row.target, "filter:");
    row.filter->setFrame(Rect(0, 0, 60, 26));
    row.actions = make<PopUpButton>(Rect(0, 0, 80, 26), true);
    row.actions->addItem("Actions");
    row.actions->addItem("Copy Value");
    row.actions->item(1)->setAction("copyValue:");
    row.actions->item(1)->setTarget(row.target);
    row.size = make<PopUpButton>(Rect(0, 0, 70, 26), false);
    row.size->addItems({"Small", "Large"});
    row.size->selectItemAt(0);
    row.size->setTarget(row.target);
    row.size->setAction("chose:");
    row.size->setToolTip("Size");
    row.help = Button::withTitle("?", row.target, "help:");
    row.help->setToolTip("Help");
    row.help->setFrame(Rect(0, 0, 30, 26));
    for (const Ref<View>& control :
         std::vector<Ref<View>>{row.jump, row.select, row.filter, row.actions, row.size, row.help})
        row.view->addSubview(control);
    // As its window lays it out before its first frame.
    row.view->layoutSubtreeIfNeeded();
    return row;
}

std::vector<std::string> titles(const Ref<Menu>& menu) {
    std::vector<std::string> listed;
    for (const auto& item : menu->items())
        listed.push_back(item->title());
    return listed;
}

bool inRow(const Row& row, const Ref<View>& control) {
    return control->superview() == row.view && row.view->bounds().contains(control->frame());
}

} // namespace

TEST_F(OverflowRowViews, keepEachControlWholeAndOfferThoseWithoutRoomInAPullDown) {
    struct Case {
        const char* name;
        double width;
        std::size_t inRow;
        std::vector<std::string> offered;
    } cases[] = {
        {"room for all", 420, 6, {}},
        {"a point short: the last two make room for the pull-down", 419, 4, {"\u00bb", "Size", "Help"}},
        {"only the first", 150, 1, {"\u00bb", "Select", "Filter", "Actions", "Size", "Help"}},
        {"not even the first: it stays", 60, 1, {"\u00bb", "Select", "Filter", "Actions", "Size", "Help"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto row = makeRow();
        row.view->setFrameSize({each.width, 26});
        const std::vector<Ref<View>> controls{row.jump,    row.select, row.filter,
                                              row.actions, row.size,   row.help};
        for (std::size_t index = 0; index < controls.size(); ++index)
            EXPECT_EQ(controls[index]->superview() == row.view, index < each.inRow) << index;
        for (std::size_t index = 1; index < each.inRow; ++index) {
            EXPECT_TRUE(inRow(row, controls[index])) << index;
            EXPECT_GE(controls[index]->frame().minX(), controls[index - 1]->frame().maxX() + 4) << index;
        }
        auto more = row.view->overflowButton();
        EXPECT_EQ(more->superview() == row.view, !each.offered.empty());
        if (each.offered.empty()) {
            // Lined up from the trailing edge.
            EXPECT_EQ(row.help->frame().maxX(), 420);
            continue;
        }
        if (each.width >= 150) {
            EXPECT_TRUE(inRow(row, more));
        }
        EXPECT_GE(more->frame().minX(), controls[each.inRow - 1]->frame().maxX());
        EXPECT_EQ(titles(more->menu()), each.offered);
    }
}

TEST_F(OverflowRowViews, anOfferedControlDoesWhatItWouldInTheRow) {
    auto row = makeRow();
    row.view->setFrameSize({150, 26});
    const auto menu = row.view->overflowButton()->menu();
    auto send = [&](const Ref<MenuItem>& item) {
        Application::shared()->sendAction(item->action(), item->target(), item);
    };
    // Offered as the controls are: enabled where they are, whatever the target says of menus.
    menu->update();
    EXPECT_TRUE(menu->itemWithTitle("Help")->isEnabled()) << "the help is offered greyed";
    send(menu->itemWithTitle("Select"));
    send(menu->itemWithTitle("Help"));
    row.filter->setEnabled(false);
    menu->update();
    EXPECT_FALSE(menu->itemWithTitle("Filter")->isEnabled());
    send(menu->itemWithTitle("Filter"));
    const auto actions = menu->itemWithTitle("Actions")->submenu();
    ASSERT_TRUE(actions);
    EXPECT_EQ(titles(actions), std::vector<std::string>{"Copy Value"});
    send(actions->item(0));
    // A pop-up's choice selects its item there and sends the pop-up's action.
    const auto sizes = menu->itemWithTitle("Size")->submenu();
    ASSERT_TRUE(sizes);
    EXPECT_EQ(titles(sizes), (std::vector<std::string>{"Small", "Large"}));
    send(sizes->item(1));
    EXPECT_EQ(row.size->indexOfSelectedItem(), 1);
    EXPECT_EQ(row.target->sent, (std::vector<std::string>{"select", "help", "copyValue", "chose"}));
}

TEST_F(OverflowRowViews, aHiddenControlTakesNoRoomAndControlsComeBackWithRoom) {
    auto row = makeRow();
    row.help->setHidden(true);
    row.size->setHidden(true);
    // 100 + 60 + 60 + 80 and three spaces: no more.
    row.view->setFrameSize({312, 26});
    EXPECT_FALSE(row.view->overflowButton()->superview());
    EXPECT_TRUE(inRow(row, row.actions));
    row.help->setHidden(false);
    row.size->setHidden(false);
    row.view->setFrameSize({200, 26});
    EXPECT_FALSE(row.actions->superview());
    row.view->setFrameSize({420, 26});
    for (const Ref<View>& control :
         std::vector<Ref<View>>{row.jump, row.select, row.filter, row.actions, row.size, row.help})
        EXPECT_TRUE(inRow(row, control));
    EXPECT_FALSE(row.view->overflowButton()->superview());
}

TEST_F(OverflowRowViews, aControlHiddenAndShownAgainTakesItsPlaceBesideTheOthers) {
    // Regression: the jump pop-up, hidden while the table had no sections and shown once it had, kept
    // the place it had before, over the buttons the row had moved meanwhile.
    auto row = makeRow();
    row.jump->setHidden(true);
    row.view->setFrameSize({500, 26});
    row.jump->setHidden(false);
    EXPECT_EQ(row.jump->frame().maxX() + row.view->spacing(), row.select->frame().minX());
    EXPECT_EQ(row.help->frame().maxX(), 500);
    // Hidden, it leaves its room to the others.
    row.help->setHidden(true);
    EXPECT_EQ(row.size->frame().maxX(), 500);
}

} // namespace overflow_row_tests
