/*
 * Presents a collection view as a flat list whose nodes are addressed by index path. paths() fixes
 * the order, and child indices, selection indices and nodes all follow it. Nodes are made in
 * children() and replaced together when the paths differ from those they were made for. Item
 * stores only its path and asks the collection for the rest at each query. refresh() brings nodes
 * that were already made up to date and signals a changed selection.
 */
#include "CollectionAccessible.h"

#include "AccessibleFamilies.h"
#include "AccessibleLabels.h"
#include "AccessibleTree.h"

#include <appkit/Application.h>
#include <appkit/CollectionView.h>
#include <appkit/CollectionViewItem.h>
#include <appkit/Event.h>
#include <appkit/Window.h>

namespace screen {

namespace {

const AccessibleFamilies::ForClass<appkit::CollectionView>
    collectionFamily("collection", makeAccessible<CollectionAccessible>);

} // namespace

// One list entry. It refers to its owner without owning it, which holds because the owner's own
// vectors keep the items.
class CollectionAccessible::Item : public AccessibleNode {
public:
    Item(AccessibleTree& tree, CollectionAccessible& owner, appkit::IndexPath path)
        : AccessibleNode(tree), m_owner(owner), m_path(path) {
        setParent(&owner);
    }

    unsigned interfaces() const override { return accessible::action; }
    AtkRole role() const override { return ATK_ROLE_LIST_ITEM; }
    std::string name() const override {
        auto collection = m_owner.collection();
        // The collection may have no item made for this path, and then the name is empty.
        auto item = collection ? collection->itemAt(m_path) : nullptr;
        auto view = item ? item->view() : nullptr;
        return view ? textsWithin(*view) : std::string();
    }
    void addStates(AccessibleStates& states) const override {
        auto collection = m_owner.collection();
        // With the collection gone not even the base states are added.
        if (!collection) return;
        AccessibleNode::addStates(states);
        states.add(ATK_STATE_VISIBLE);
        states.add(ATK_STATE_SELECTABLE);
        states.add(ATK_STATE_FOCUSABLE);
        states.set(ATK_STATE_SELECTED, collection->selectionIndexPaths().count(m_path) != 0);
        // Partly visible is enough: with 0 to 100 visible, a frame from 90 to 130 is showing and
        // one from 120 to 160 is not.
        const auto shown = collection->visibleRect().intersection(collection->frameForItem(m_path));
        if (m_owner.tree().isShowing() && !shown.isNull() && !shown.isEmpty()) states.add(ATK_STATE_SHOWING);
    }
    std::optional<graphics::Rect> frameInWindow() const override {
        auto collection = m_owner.collection();
        if (!collection || !collection->window()) return std::nullopt;
        // A null target view means the window's base coordinates.
        return collection->convertRectTo(collection->frameForItem(m_path), nullptr);
    }
    std::vector<std::string> actionNames() const override { return {"activate"}; }
    void doAction(const std::string& name) override {
        auto collection = m_owner.collection();
        auto window = collection ? collection->window() : nullptr;
        if (name != "activate" || !window) return;
        // Scrolling comes first, so that an item out of view has a visible part to click.
        collection->scrollToItems({m_path});
        // The click goes to the middle of the visible part, not of the frame: with 0 to 100
        // visible, a frame from 80 to 140 is clicked at 90, as its own middle, 110, is out of
        // view. If nothing is visible, no event is sent.
        const auto rect = collection->frameForItem(m_path).intersection(collection->visibleRect());
        if (rect.isNull() || rect.isEmpty()) return;
        const auto point = collection->convertPointTo({rect.midX(), rect.midY()}, nullptr);
        // The loop uses only locals, since handling the click may change the collection and this
        // node with it. The held window reference lasts for both events.
        for (auto type : {appkit::EventType::leftMouseDown, appkit::EventType::leftMouseUp}) {
            auto event = appkit::Event::mouse(type, point);
            event.window = window;
            appkit::Application::shared()->sendEvent(event);
        }
    }

private:
    CollectionAccessible& m_owner;
    appkit::IndexPath m_path;
};

CollectionAccessible::CollectionAccessible(AccessibleTree& tree, const Ref<appkit::View>& view)
    : ViewAccessible(tree, view, ATK_ROLE_LIST) {}

// Defined here because destroying the vectors of Item needs the complete class, which the header
// only declares.
CollectionAccessible::~CollectionAccessible() = default;

Ref<appkit::CollectionView> CollectionAccessible::collection() const {
    return foundation::dynamicCast<appkit::CollectionView>(view());
}

// Section by section, so with 2 items in the first section, {1, 0} has index 2.
std::vector<appkit::IndexPath> CollectionAccessible::paths() const {
    std::vector<appkit::IndexPath> all;
    auto collection = this->collection();
    if (!collection) return all;
    for (int section = 0; section < collection->numberOfSections(); ++section)
        for (int item = 0; item < collection->numberOfItemsInSection(section); ++item)
            all.push_back({section, item});
    return all;
}

void CollectionAccessible::addStates(AccessibleStates& states) const {
    ViewAccessible::addStates(states);
    states.add(ATK_STATE_FOCUSABLE);
    // Its items are made as they are asked for, as a table's rows are.
    states.add(ATK_STATE_MANAGES_DESCENDANTS);
    if (auto collection = this->collection(); collection && collection->allowsMultipleSelection())
        states.add(ATK_STATE_MULTISELECTABLE);
}

std::vector<AccessibleNode*> CollectionAccessible::children() {
    auto now = paths();
    // Equal paths keep their nodes even if the content behind them changed, as each node looks its
    // item up by path.
    if (now != m_paths || m_items.size() != now.size()) {
        for (auto& item : m_items) {
            // A bridge may still hold the old objects, so they are detached and kept until this
            // node goes, not deleted.
            item->detach();
            m_retired.push_back(std::move(item));
        }
        m_items.clear();
        m_paths = now;
        for (const auto& path : m_paths)
            m_items.push_back(std::make_unique<Item>(tree(), *this, path));
    }
    std::vector<AccessibleNode*> nodes;
    for (auto& item : m_items)
        nodes.push_back(item.get());
    return nodes;
}

// Indices into paths(), and so the same numbers that children() uses.
std::vector<int> CollectionAccessible::selectedChildren() {
    std::vector<int> selected;
    auto collection = this->collection();
    if (!collection) return selected;
    const auto all = paths();
    for (std::size_t index = 0; index < all.size(); ++index)
        if (collection->selectionIndexPaths().count(all[index])) selected.push_back(static_cast<int>(index));
    return selected;
}

// True means the index was valid and the request was passed on, not that the selection changed.
bool CollectionAccessible::selectChild(int index, bool select) {
    auto collection = this->collection();
    const auto all = paths();
    if (!collection || index < 0 || static_cast<std::size_t>(index) >= all.size()) return false;
    if (select)
        collection->selectItems({all[static_cast<std::size_t>(index)]});
    else
        collection->deselectItems({all[static_cast<std::size_t>(index)]});
    return true;
}

void CollectionAccessible::refresh() {
    ViewAccessible::refresh();
    // Nodes nobody has asked for are not made here. Stale ones are replaced before the loop below
    // refreshes them.
    if (!m_items.empty() && paths() != m_paths) children();
    for (auto& item : m_items)
        item->refresh();
    auto selected = selectedChildren();
    // Indices are compared, so inserting an item ahead of a selected one, moving it from 2 to 3,
    // signals too. With no ATK object made there is nobody to tell, but the selection is still
    // remembered for the next comparison.
    if (selected != m_selected && objectIfMade()) g_signal_emit_by_name(objectIfMade(), "selection-changed");
    m_selected = std::move(selected);
}

} // namespace screen
