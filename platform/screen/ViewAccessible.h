#pragma once

#include "AccessibleNode.h"

#include <appkit/Forward.h>

#include <memory>
#include <string>
#include <vector>

namespace screen {

// The node of a view: where it is, whether it shows, is enabled and has the focus, and its children
// from the view tree. The plain families (a named group, a scroll area, the title area's toolbar, a
// view that names itself) are this class with a role; the control families derive from it. Each family
// registers the view classes it stands for in its own file (AccessibleFamilies).
class ViewAccessible : public AccessibleNode {
public:
    // The node for a view of any class, made by the family it reads as; null when the view is a plain one
    // that only lays others out, or one that another node speaks for.
    static std::unique_ptr<ViewAccessible> make(AccessibleTree& tree, const Ref<appkit::View>& view);
    // Whether a view is in the tree at all: one that is not hidden, and a scroll view's scroll bar, which
    // hides while at rest or with nothing to scroll but is there to be read and set at any time.
    static bool isPresent(const appkit::View& view);

    ViewAccessible(AccessibleTree& tree, const Ref<appkit::View>& view, AtkRole role);

    Ref<appkit::View> view() const { return m_view.lock(); }
    bool isFor(const appkit::View& view) const { return m_view.lock().get() == &view; }

    AtkRole role() const override { return m_role; }
    std::string name() const override;
    std::string description() const override;
    void addStates(AccessibleStates& states) const override;
    std::vector<AccessibleNode*> children() override;
    std::optional<graphics::Rect> frameInWindow() const override;
    bool grabFocus() override;

    // Its children again from the view tree, telling the bridge which came and went; the nodes that
    // went are returned.
    std::vector<AccessibleNode*> updateChildren();
    // Whether its children come from the view tree (a table's are its rows).
    virtual bool hasViewChildren() const { return true; }
    // A person can act on it: it must have a name.
    virtual bool isInteractive() const { return false; }

protected:
    // A control's own name; the label beside it, its tool tip, what the control shows when empty (a
    // field's placeholder) and what the interface file gives stand in, in that order, where it has none.
    virtual std::string ownName() const { return {}; }
    virtual std::string fallbackName() const { return {}; }
    // Whether a label beside it names it (fields, pop-ups, sliders); a button's title is its own.
    virtual bool takesLabelBeside() const { return false; }

private:
    Weak<appkit::View> m_view;
    AtkRole m_role;
    std::vector<AccessibleNode*> m_children;
    bool m_childrenKnown{false};
};

} // namespace screen
