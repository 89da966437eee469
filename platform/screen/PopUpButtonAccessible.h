#pragma once

#include "ViewAccessible.h"

#include <memory>

namespace screen {

// A pop-up button as a combo box (a pull-down as a button that opens a menu): named by the label beside
// it, with the chosen item's title as its text, and its menu below it, one item for each of the menu's,
// so that a person can read the choices and press one without opening the menu. "press" on the button
// opens the menu, "press" on an item chooses it as a click in the open menu does.
class PopUpButtonAccessible : public ViewAccessible {
public:
    PopUpButtonAccessible(AccessibleTree& tree, const Ref<appkit::View>& view);
    ~PopUpButtonAccessible() override;

    unsigned interfaces() const override { return accessible::action; }
    AtkRole role() const override;
    std::string description() const override;
    void addStates(AccessibleStates& states) const override;
    std::vector<AccessibleNode*> children() override;
    bool hasViewChildren() const override { return false; }
    std::vector<std::string> actionNames() const override { return {"press"}; }
    void doAction(const std::string& name) override;
    bool isInteractive() const override { return true; }
    void refresh() override;

    // The menu and its items.
    class Menu;
    class Item;

protected:
    std::string ownName() const override;
    // Without a label, what it shows.
    std::string fallbackName() const override;
    bool takesLabelBeside() const override { return true; }

private:
    std::vector<std::string> itemTitles() const;
    void rebuildMenu();

    std::unique_ptr<Menu> m_menu;
    std::vector<std::unique_ptr<Menu>> m_retired;
    std::vector<std::string> m_titles;
};

} // namespace screen
