#pragma once

#include "Forward.h"

#include <appkit/Forward.h>

#include <graphics/Geometry.h>

#include <atk/atk.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace screen {

class AccessibleNode;
class ViewAccessible;

// The accessible objects of one window on the screen, below its drawing area's own (the root): one
// node for each view that a person can see or use, made when an assistive technology first asks for it.
// Plain views that only lay others out are left out, their children standing in their place. The
// tree follows the model through appkit's accessibility notices: what changed is noted, and told to the
// bridge once the main loop is idle (a burst of changes is one round of events).
class AccessibleTree {
public:
    AccessibleTree(AccessibleHost& window, AtkObject* root);
    ~AccessibleTree();
    AccessibleTree(const AccessibleTree&) = delete;
    AccessibleTree& operator=(const AccessibleTree&) = delete;

    Ref<appkit::Window> window() const;
    AtkObject* rootObject() const { return m_root; }
    std::vector<AccessibleNode*> rootChildren();

    // The node of a view, made when the view is one a person sees or uses; null for a plain view, a
    // hidden one and one outside the window.
    ViewAccessible* nodeFor(const Ref<appkit::View>& view);
    // The children of a view: its subviews' nodes, those of plain subviews' subviews in their place.
    std::vector<AccessibleNode*> childrenOf(const appkit::View& view);
    // The nearest node that stands for the view or holds it.
    ViewAccessible* nearestNode(const appkit::View& view);
    bool isFocused(const appkit::View& view) const;
    bool isShowing() const;

    // A rectangle of the window's base coordinates on the screen, or in the toplevel, as ATK asks; none
    // before the window maps. And a point back.
    std::optional<graphics::Rect> toScreen(const graphics::Rect& baseRect, AtkCoordType type) const;
    std::optional<graphics::Point> fromScreen(graphics::Point point, AtkCoordType type) const;

    // Notices.
    void subviewsChanged(const appkit::View& view);
    void viewChanged(const appkit::View& view);
    void focusChanged();
    // Tells the bridge what changed since the last time.
    void flush();

private:
    void scheduleFlush();
    static int onIdle(void* self);
    static void onActiveChanged(void* toplevel, void* property, void* self);
    void updateRootChildren();
    void updateFocus();
    std::optional<graphics::Point> origin(AtkCoordType type) const;

    AccessibleHost& m_screenWindow;
    AtkObject* m_root{nullptr};
    std::map<const appkit::View*, std::unique_ptr<ViewAccessible>> m_nodes;
    // Nodes whose view went: defunct, kept until the window goes, since the bridge may still hold them.
    std::vector<std::unique_ptr<ViewAccessible>> m_retired;
    std::vector<AccessibleNode*> m_rootChildren;
    bool m_rootChildrenKnown{false};
    std::set<ViewAccessible*> m_dirty;
    std::set<ViewAccessible*> m_childrenDirty;
    bool m_rootDirty{false};
    bool m_focusDirty{false};
    AccessibleNode* m_focused{nullptr};
    unsigned m_idle{0};
    bool m_flushing{false};
    // The toplevel whose activeness is watched (weakly held: it may go first) and the handler.
    GWeakRef m_toplevel;
    unsigned long m_activeHandler{0};
};

} // namespace screen
