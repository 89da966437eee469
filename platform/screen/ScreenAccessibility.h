#pragma once

#include <appkit/AccessibilityObserver.h>

#include <vector>

namespace screen {

class AccessibleTree;

// Hands appkit's accessibility notices to the tree of the window they are about. Installed while at
// least one window's tree exists, that is once an assistive technology has asked for one.
class ScreenAccessibility final : public appkit::AccessibilityObserver {
public:
    static ScreenAccessibility& shared();

    void add(AccessibleTree& tree);
    void remove(AccessibleTree& tree);

    void viewDidChangeSubviews(appkit::View& view) override;
    void viewDidChangeHidden(appkit::View& view) override;
    void viewDidMove(appkit::View& view) override;
    void viewNeedsUpdate(appkit::View& view) override;
    void firstResponderDidChange(appkit::Window& window) override;

private:
    AccessibleTree* treeFor(const appkit::View& view) const;
    AccessibleTree* treeFor(const appkit::Window& window) const;

    std::vector<AccessibleTree*> m_trees;
};

} // namespace screen
