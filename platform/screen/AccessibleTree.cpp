/*
 * Keeps the accessible nodes for the views of one window, turns their places into screen
 * coordinates and back, and tells assistive technologies what changed. nodeFor makes a node when
 * it is first asked for and keeps it under the view's address; a view without a node is passed
 * over in favour of those below it. Notices about changes just mark what is dirty and schedule one
 * idle callback. From there flush brings the root's children, the nodes' children, the nodes
 * themselves and the focus up to date, in that order.
 */
#include "AccessibleTree.h"

#include "AccessibleHost.h"
#include "ScreenAccessibility.h"
#include "ScreenCoordinates.h"
#include "ViewAccessible.h"

#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

namespace screen {

namespace {

// The view that stands for a responder: the field a field editor edits.
Ref<appkit::View> standingFor(const Ref<appkit::Responder>& responder) {
    // Gives null if the responder is not a view, or if a field editor has no client.
    auto view = foundation::dynamicCast<appkit::View>(responder);
    if (auto editor = foundation::dynamicCast<appkit::TextView>(view); editor && editor->isFieldEditor())
        return editor->fieldEditorClient();
    return view;
}

} // namespace

AccessibleTree::AccessibleTree(AccessibleHost& window, AtkObject* root)
    : m_screenWindow(window), m_root(root) {
    ScreenAccessibility::shared().add(*this);
    // The focus is told once the tree is asked for, and again each time the window gains or loses the
    // keys, since the first responder may have been chosen before anyone listened.
    g_weak_ref_init(&m_toplevel, window.gtkWindow());
    // The handler gets this tree as a plain pointer, so the destructor has to disconnect it.
    if (auto* toplevel = window.gtkWindow())
        m_activeHandler = g_signal_connect(toplevel, "notify::is-active",
                                           G_CALLBACK(AccessibleTree::onActiveChanged), this);
    focusChanged();
}

AccessibleTree::~AccessibleTree() {
    // A callback still waiting would run with a pointer to the destroyed tree.
    if (m_idle) g_source_remove(m_idle);
    // The weak reference gives null if the toplevel went first, and its handlers went with it.
    // Otherwise it gives a new reference, which is dropped again below.
    if (auto* toplevel = g_weak_ref_get(&m_toplevel)) {
        if (m_activeHandler) g_signal_handler_disconnect(toplevel, m_activeHandler);
        g_object_unref(toplevel);
    }
    g_weak_ref_clear(&m_toplevel);
    ScreenAccessibility::shared().remove(*this);
    // The objects are counted by reference and may outlive the nodes, so they are cut loose before
    // the map destroys the nodes.
    for (auto& [view, node] : m_nodes)
        node->detach();
}

Ref<appkit::Window> AccessibleTree::window() const {
    return m_screenWindow.window();
}

bool AccessibleTree::isShowing() const {
    return m_screenWindow.isMapped();
}

// Null has several reasons: the view is in another window or none, it is not present to
// accessibility, or ViewAccessible::make gives no node for it.
ViewAccessible* AccessibleTree::nodeFor(const Ref<appkit::View>& view) {
    auto window = this->window();
    if (!view || !window || view->window() != window || !ViewAccessible::isPresent(*view)) return nullptr;
    auto it = m_nodes.find(view.get());
    if (it != m_nodes.end()) {
        if (it->second->isFor(*view) && it->second->view()) return it->second.get();
        // Another view at the address of one that went.
        it->second->detach();
        // Kept and not destroyed, since plain pointers to the node may still be around, in
        // m_focused for one.
        m_retired.push_back(std::move(it->second));
        m_nodes.erase(it);
    }
    auto made = ViewAccessible::make(*this, view);
    if (!made) return nullptr;
    auto* node = made.get();
    m_nodes.emplace(view.get(), std::move(made));
    return node;
}

// A subview without a node is replaced, in its place, by the nodes below it: A, a plain view
// holding B and C, and then D give A, B, C, D. One that is not present takes everything below it
// out of the list.
std::vector<AccessibleNode*> AccessibleTree::childrenOf(const appkit::View& view) {
    std::vector<AccessibleNode*> children;
    for (const auto& subview : view.subviews()) {
        if (!ViewAccessible::isPresent(*subview)) continue;
        if (auto* node = nodeFor(subview)) {
            children.push_back(node);
            continue;
        }
        auto below = childrenOf(*subview);
        children.insert(children.end(), below.begin(), below.end());
    }
    return children;
}

std::vector<AccessibleNode*> AccessibleTree::rootChildren() {
    // The list is kept until updateRootChildren clears the flag.
    if (m_rootChildrenKnown) return m_rootChildren;
    m_rootChildren.clear();
    if (auto window = this->window()) {
        for (const auto& top : {window->titlebarView(), window->contentView()}) {
            if (!top || top->isHidden()) continue;
            if (auto* node = nodeFor(top)) {
                m_rootChildren.push_back(node);
                continue;
            }
            auto below = childrenOf(*top);
            m_rootChildren.insert(m_rootChildren.end(), below.begin(), below.end());
        }
    }
    // A null parent marks the nodes directly below the root, for which the object names the tree's
    // root as its parent.
    for (auto* child : m_rootChildren)
        child->setParent(nullptr);
    m_rootChildrenKnown = true;
    return m_rootChildren;
}

// Searches the nodes that exist and makes none, unlike nodeFor, so a notice about views nobody has
// asked for creates nothing. A field editor is taken for the field it edits.
ViewAccessible* AccessibleTree::nearestNode(const appkit::View& view) {
    const appkit::View* at = &view;
    if (auto* editor = dynamic_cast<const appkit::TextView*>(at); editor && editor->isFieldEditor()) {
        auto client = editor->fieldEditorClient();
        if (!client) return nullptr;
        return nearestNode(*client);
    }
    for (; at; at = at->superview().get()) {
        auto it = m_nodes.find(at);
        if (it != m_nodes.end() && it->second->isFor(*at)) return it->second.get();
    }
    return nullptr;
}

bool AccessibleTree::isFocused(const appkit::View& view) const {
    auto window = this->window();
    if (!window || !window->isKeyWindow()) return false;
    return standingFor(window->firstResponder()).get() == &view;
}

// The place of the drawing area's corner in the coordinates asked for. There is none until the
// window is mapped.
std::optional<graphics::Point> AccessibleTree::origin(AtkCoordType type) const {
    auto* area = m_screenWindow.drawingArea();
    if (!area || !m_screenWindow.isMapped()) return std::nullopt;
    if (type == ATK_XY_SCREEN) return m_screenWindow.screenOrigin();
    // Within the toplevel (or, for the parent's coordinates, the drawing area, the tree's root).
    if (type == ATK_XY_PARENT) return graphics::Point{0, 0};
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(area, gtk_widget_get_toplevel(area), 0, 0, &x, &y);
    return graphics::Point{static_cast<double>(x), static_cast<double>(y)};
}

std::optional<graphics::Rect> AccessibleTree::toScreen(const graphics::Rect& baseRect,
                                                       AtkCoordType type) const {
    auto window = this->window();
    auto at = origin(type);
    if (!window || !at) return std::nullopt;
    // The height of the window is needed to convert between its base coordinates and those of the
    // drawing area. The origin is then added: with an origin of 100, 50, a rectangle at 10, 20 in
    // the area lands at 110, 70.
    auto rect = areaFromBase(window->displaySize().height, baseRect);
    return graphics::Rect{at->x + rect.minX(), at->y + rect.minY(), rect.width(), rect.height()};
}

std::optional<graphics::Point> AccessibleTree::fromScreen(graphics::Point point, AtkCoordType type) const {
    auto window = this->window();
    auto at = origin(type);
    if (!window || !at) return std::nullopt;
    // Undoes toScreen in the opposite order: with an origin of 100, 50, the point 110, 70 becomes
    // 10, 20 in the area and is then converted to base coordinates.
    return baseFromArea(window->displaySize().height, point.x - at->x, point.y - at->y);
}

// Notices

void AccessibleTree::subviewsChanged(const appkit::View& view) {
    // With no node at or above the view, the change can show just in the root's own list.
    if (auto* node = nearestNode(view))
        m_childrenDirty.insert(node);
    else
        m_rootDirty = true;
    scheduleFlush();
}

void AccessibleTree::viewChanged(const appkit::View& view) {
    if (auto* node = nearestNode(view)) {
        m_dirty.insert(node);
        scheduleFlush();
    }
}

void AccessibleTree::focusChanged() {
    m_focusDirty = true;
    scheduleFlush();
}

void AccessibleTree::onActiveChanged(void*, void*, void* self) {
    static_cast<AccessibleTree*>(self)->focusChanged();
}

void AccessibleTree::scheduleFlush() {
    // Notices that come while a callback is waiting are handled by that one, so many changes cost
    // a single flush.
    if (m_idle || m_flushing) return;
    m_idle = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, reinterpret_cast<GSourceFunc>(onIdle), this, nullptr);
}

int AccessibleTree::onIdle(void* self) {
    auto* tree = static_cast<AccessibleTree*>(self);
    // Cleared first, since returning G_SOURCE_REMOVE ends this source; a stale id would block
    // later callbacks and make the destructor remove a source that is gone.
    tree->m_idle = 0;
    tree->flush();
    return G_SOURCE_REMOVE;
}

void AccessibleTree::updateRootChildren() {
    // If nobody has asked for the root's children, there is no earlier list to compare with.
    if (!m_rootChildrenKnown) return;
    auto was = m_rootChildren;
    m_rootChildrenKnown = false;
    auto now = rootChildren();
    // Goes from the last to the first so that the indices still to be told stay right: from A, B,
    // C to B alone, 2 is removed and then 0. A node whose object was not made has been seen by
    // nobody and is passed over.
    for (std::size_t index = was.size(); index-- > 0;)
        if (std::find(now.begin(), now.end(), was[index]) == now.end() && was[index]->objectIfMade())
            g_signal_emit_by_name(m_root, "children-changed::remove", static_cast<gint>(index),
                                  was[index]->objectIfMade());
    // Additions are told in rising order, with their places in the new list.
    for (std::size_t index = 0; index < now.size(); ++index)
        if (std::find(was.begin(), was.end(), now[index]) == was.end())
            g_signal_emit_by_name(m_root, "children-changed::add", static_cast<gint>(index),
                                  now[index]->object());
}

void AccessibleTree::flush() {
    // The signals sent below can lead to calls back into the tree, and a second flush must not
    // start inside the first.
    if (m_flushing) return;
    m_flushing = true;
    if (std::exchange(m_rootDirty, false)) updateRootChildren();
    std::vector<std::pair<AccessibleNode*, ViewAccessible*>> gone;
    // The set is read afresh on each turn, so nodes that are marked during updateChildren are
    // handled as well.
    while (!m_childrenDirty.empty()) {
        auto* node = *m_childrenDirty.begin();
        m_childrenDirty.erase(m_childrenDirty.begin());
        for (auto* child : node->updateChildren())
            gone.emplace_back(child, node);
    }
    // What no other node took in is defunct; a new node stands for its view if the view comes back.
    for (auto [child, dropper] : gone) {
        // A view that moved has been taken in by another node, which is now the parent, so its
        // node is kept. This can be told just after all the lists are up to date, hence the
        // separate loop.
        if (child->parent() != dropper) continue;
        auto it = std::find_if(m_nodes.begin(), m_nodes.end(),
                               [&](const auto& entry) { return entry.second.get() == child; });
        if (it == m_nodes.end()) continue;
        it->second->detach();
        // A detached node must not be refreshed below.
        m_dirty.erase(it->second.get());
        m_retired.push_back(std::move(it->second));
        m_nodes.erase(it);
    }
    // Taken out of the member first, so that a refresh which marks a node does not change the set
    // being walked.
    auto dirty = std::exchange(m_dirty, {});
    for (auto* node : dirty)
        node->refresh();
    if (std::exchange(m_focusDirty, false)) updateFocus();
    m_flushing = false;
}

void AccessibleTree::updateFocus() {
    auto window = this->window();
    AccessibleNode* focused = nullptr;
    if (window && window->isKeyWindow()) {
        // Climbs from the first responder to the nearest view that has a node, making the node if
        // needed. If the window does not have the keys, nothing is focused.
        for (auto view = standingFor(window->firstResponder()); view && !focused; view = view->superview())
            focused = nodeFor(view);
    }
    if (focused == m_focused) return;
    if (focused) {
        // Its parents know it, so that the assistive technology can read where it is.
        std::vector<AccessibleNode*> chain;
        // The ancestors are gathered from the inside out and walked in reverse, after the root's
        // children, so each level is known before the one below it.
        auto* view = static_cast<ViewAccessible*>(focused);
        for (auto at = view->view() ? view->view()->superview() : nullptr; at; at = at->superview())
            if (auto* node = nodeFor(at)) chain.push_back(node);
        rootChildren();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            (*it)->children();
    }
    // m_focused is changed before the signals go out, so a call back during them finds the new
    // node. The old node is told first, and just if it has an object.
    auto* was = std::exchange(m_focused, focused);
    if (was && was->objectIfMade())
        atk_object_notify_state_change(was->objectIfMade(), ATK_STATE_FOCUSED, FALSE);
    if (focused) {
        auto* object = focused->object();
        atk_object_notify_state_change(object, ATK_STATE_FOCUSED, TRUE);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        atk_focus_tracker_notify(object);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
}

} // namespace screen
