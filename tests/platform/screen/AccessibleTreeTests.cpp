#include <screen/AccessibleHost.h>
#include <screen/AccessibleTree.h>
#include <screen/ViewAccessible.h>

#include "platform/appkit/AppKitFixture.h"

#include <appkit/Box.h>
#include <appkit/Button.h>
#include <appkit/PopUpButton.h>
#include <appkit/TextField.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace accessible_tree_tests {

using foundation::make;
using foundation::Ref;
using graphics::Rect;

namespace {

// A window that is not on a screen: the tree reads the model window only.
class UnshownWindow final : public screen::AccessibleHost {
public:
    // Holds its own reference to the window, so the window lives at least as long as the host.
    explicit UnshownWindow(Ref<appkit::Window> window) : m_window(std::move(window)) {}

    Ref<appkit::Window> window() const override { return m_window; }
    // There is no GTK window behind the model, so this and the members below answer with null,
    // false or no value. The tree has to give its roles and names without them.
    GtkWindow* gtkWindow() const override { return nullptr; }
    GtkWidget* drawingArea() const override { return nullptr; }
    bool isMapped() const override { return false; }
    std::optional<graphics::Point> screenOrigin() const override { return std::nullopt; }

private:
    Ref<appkit::Window> m_window;
};

// The part of a node that the test compares. The defaulted comparison lets whole vectors be
// checked at once, so a missing, extra or misplaced node fails the test too.
struct Heard {
    AtkRole role;
    std::string name;
    bool operator==(const Heard&) const = default;
};

// Keeps the order of the nodes and does not descend into children, so each level of the tree is
// checked by a call of its own.
std::vector<Heard> heard(const std::vector<screen::AccessibleNode*>& nodes) {
    std::vector<Heard> said;
    for (auto* node : nodes)
        said.push_back({node->role(), node->name()});
    return said;
}

// GoogleTest finds this function by the argument's type and uses it in failure messages, which
// then show a role's name instead of raw bytes.
void PrintTo(const Heard& heard, std::ostream* out) {
    *out << atk_role_get_name(heard.role) << " \"" << heard.name << "\"";
}

} // namespace

using AccessibleTreeOffScreen = AppKitTest;

TEST_F(AccessibleTreeOffScreen, readsEachControlAsItsFamilyWithPlainAndHiddenViewsLeftOut) {
    // What a screen reader hears of a window: its controls by role and name, the views that only lay
    // others out passed over (their children stand in their place), and nothing hidden.
    auto window = make<appkit::Window>(Rect(0, 0, 400, 300), appkit::windowStyle::borderless);
    auto content = make<appkit::View>(Rect(0, 0, 400, 300));
    window->setContentView(content);
    auto box = make<appkit::Box>();
    box->setFrame({0, 150, 400, 150});
    box->setTitle("Options");
    content->addSubview(box);
    // A plain view between the box and the check box. It gets no node, so the check box is
    // expected directly among the box's children.
    auto row = make<appkit::View>(Rect(10, 10, 380, 30));
    box->addSubview(row);
    row->addSubview(appkit::Button::checkbox("Search subfolders too", nullptr, {}));
    auto hidden = appkit::Button::withTitle("Restore", nullptr, {});
    hidden->setHidden(true);
    row->addSubview(hidden);
    auto order = make<appkit::PopUpButton>(Rect(200, 100, 120, 24), false);
    order->addItems({"Name", "Date"});
    // No label lies beside or just above the pop-up button, so its name comes from the tool tip,
    // not from the selected item.
    order->setToolTip("Sort order");
    content->addSubview(order);
    auto label = appkit::TextField::labelWithString("Size:");
    label->setFrame({10, 20, 40, 20});
    content->addSubview(label);
    auto field = appkit::TextField::textFieldWithString("12");
    // The label ends at 10 + 40 = 50 and the field starts at 60 on the same line, so the field is
    // named "Size". The label itself keeps its colon and reads "Size:".
    field->setFrame({60, 20, 100, 20});
    content->addSubview(field);

    // Declared before the tree, which is given the host, so that the host is destroyed after it.
    UnshownWindow host(window);
    screen::AccessibleTree tree(host, nullptr);
    auto root = tree.rootChildren();
    EXPECT_EQ(heard(root), (std::vector<Heard>{{ATK_ROLE_PANEL, "Options"},
                                               {ATK_ROLE_COMBO_BOX, "Sort order"},
                                               {ATK_ROLE_LABEL, "Size:"},
                                               {ATK_ROLE_ENTRY, "Size"}}));
    // Stops the test here if the tree is empty, since front() on an empty vector is undefined.
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(heard(root.front()->children()),
              (std::vector<Heard>{{ATK_ROLE_CHECK_BOX, "Search subfolders too"}}));
    // Neither view has a node, for different reasons: the row only lays others out, and the button
    // is hidden.
    EXPECT_EQ(tree.nodeFor(row), nullptr);
    EXPECT_EQ(tree.nodeFor(hidden), nullptr);
    window->close();
}

} // namespace accessible_tree_tests
