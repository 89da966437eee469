#pragma once

#include "ViewAccessible.h"

namespace screen {

// Push buttons, toggles, check boxes and radio buttons, the toolbar's items among them: the role by
// the button's type, its title (or, for an image-only one, its tool tip) as the name, on or mixed as
// checked, and "click", which does what a click does.
class ButtonAccessible : public ViewAccessible {
public:
    ButtonAccessible(AccessibleTree& tree, const Ref<appkit::View>& view);

    unsigned interfaces() const override { return accessible::action; }
    AtkRole role() const override;
    void addStates(AccessibleStates& states) const override;
    std::vector<std::string> actionNames() const override { return {"click"}; }
    void doAction(const std::string& name) override;
    bool isInteractive() const override { return true; }

protected:
    std::string ownName() const override;
};

} // namespace screen
