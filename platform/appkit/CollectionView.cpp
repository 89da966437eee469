#include <appkit/CollectionView.h>

#include <appkit/ClipView.h>
#include <appkit/CollectionViewFlowLayout.h>
#include <appkit/CollectionViewItem.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>
#include <appkit/Window.h>

#include <foundation/Fatal.h>

#include <algorithm>

namespace appkit {

void CollectionView::registerProperties(PropertyTable& table) {
    table.add("selectable", &CollectionView::setSelectable);
    table.add("allowsMultipleSelection", &CollectionView::setAllowsMultipleSelection);
    table.add("allowsEmptySelection", &CollectionView::setAllowsEmptySelection);
    table.add("collectionViewLayout", ValueKind::object,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  static_cast<CollectionView&>(object).setCollectionViewLayout(
                      context.buildAs<CollectionViewFlowLayout>(value, "collectionViewLayout"));
              });
    table.add("prototypes", ValueKind::objects,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  if (!value.is_array()) context.fail("prototypes must be a list of objects");
                  for (const auto& description : value)
                      static_cast<CollectionView&>(object).registerPrototype(
                          context.makePrototype(description));
              });
}

void CollectionView::registerOutlets(OutletTable& table) {
    table.addSetter<CollectionView>(
        "dataSource",
        std::function<void(CollectionView&, const Ref<foundation::Object>&)>(
            [](CollectionView& view, const Ref<foundation::Object>& value) { view.setDataSource(value); }));
    table.addSetter<CollectionView>(
        "delegate",
        std::function<void(CollectionView&, const Ref<foundation::Object>&)>(
            [](CollectionView& view, const Ref<foundation::Object>& value) { view.setDelegate(value); }));
}

void CollectionView::didInit() {
    View::didInit();
    m_layout = foundation::make<CollectionViewFlowLayout>();
}

CollectionViewDataSource* CollectionView::collectionDataSource() const {
    return dynamic_cast<CollectionViewDataSource*>(m_dataSource.lock().get());
}

CollectionViewDelegate* CollectionView::collectionDelegate() const {
    return dynamic_cast<CollectionViewDelegate*>(m_delegate.lock().get());
}

void CollectionView::setCollectionViewLayout(const Ref<CollectionViewFlowLayout>& layout) {
    if (!layout) return;
    m_layout = layout;
    m_tiled = false;
    if (!m_items.empty()) tile();
}

// MARK: Items and reuse

void CollectionView::registerItemFactory(const std::string& identifier, ItemFactory factory) {
    if (identifier.empty()) foundation::fatal("CollectionView: an item prototype needs an identifier");
    m_factories[identifier] = std::move(factory);
}

void CollectionView::registerPrototype(const Ref<Prototype>& prototype) {
    if (!prototype) return;
    registerItemFactory(prototype->identifier(), [prototype] {
        return foundation::dynamicCast<CollectionViewItem>(prototype->instantiate(nullptr));
    });
}

Ref<CollectionViewItem> CollectionView::makeItem(const std::string& identifier, const IndexPath&) {
    auto queued = m_reuseQueue.find(identifier);
    if (queued != m_reuseQueue.end() && !queued->second.empty()) {
        auto item = queued->second.back();
        queued->second.pop_back();
        item->prepareForReuse();
        return item;
    }
    auto factory = m_factories.find(identifier);
    if (factory == m_factories.end()) return nullptr;
    auto item = factory->second();
    if (item) {
        item->setIdentifier(identifier);
        item->setCollectionView({}, selfRef<CollectionView>());
    }
    return item;
}

void CollectionView::recycle(const IndexPath& indexPath) {
    auto it = m_items.find(indexPath);
    if (it == m_items.end()) return;
    auto item = it->second;
    m_items.erase(it);
    item->view()->removeFromSuperview();
    item->setSelected(false);
    if (!item->identifier().empty()) m_reuseQueue[item->identifier()].push_back(item);
}

// MARK: Content

int CollectionView::numberOfItemsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return m_counts[static_cast<std::size_t>(section)];
}

bool CollectionView::isValid(const IndexPath& indexPath) const {
    return indexPath.item >= 0 && indexPath.item < numberOfItemsInSection(indexPath.section);
}

void CollectionView::reloadData() {
    while (!m_items.empty())
        recycle(m_items.begin()->first);
    m_counts.clear();
    if (auto* source = collectionDataSource()) {
        int sections = std::max(0, source->numberOfSections(*this));
        for (int section = 0; section < sections; ++section)
            m_counts.push_back(std::max(0, source->numberOfItemsInSection(*this, section)));
    }
    std::set<IndexPath> kept;
    for (const auto& path : m_selection) {
        if (isValid(path)) kept.insert(path);
    }
    m_selection = std::move(kept);
    m_tiled = false;
    tile();
}

void CollectionView::tile() {
    if (m_tiling) return;
    m_tiling = true;
    double width = bounds().width();
    if (auto clip = foundation::dynamicCast<ClipView>(superview())) width = clip->bounds().width();
    m_layout->prepare(width, m_counts);
    auto size = m_layout->contentSize();
    if (auto clip = foundation::dynamicCast<ClipView>(superview()))
        size.height = std::max(size.height, clip->bounds().height());
    if (size != frame().size) setFrameSize(size);
    auto visible = visibleRect();
    m_tiledRect = visible;
    m_tiled = true;
    auto paths = m_layout->indexPathsInRect(visible);
    std::set<IndexPath> wanted(paths.begin(), paths.end());
    std::vector<IndexPath> gone;
    for (const auto& [path, item] : m_items) {
        if (!wanted.count(path)) gone.push_back(path);
    }
    for (const auto& path : gone)
        recycle(path);
    auto* source = collectionDataSource();
    for (const auto& path : paths) {
        auto it = m_items.find(path);
        if (it == m_items.end()) {
            auto item = source ? source->itemForRepresentedObjectAt(*this, path) : nullptr;
            if (!item) continue;
            item->setCollectionView({}, selfRef<CollectionView>());
            item->setSelected(m_selection.count(path) != 0);
            addSubview(item->view());
            it = m_items.emplace(path, item).first;
        }
        it->second->view()->setFrame(m_layout->frameForItem(path));
    }
    m_tiling = false;
}

void CollectionView::ensureTiled() {
    if (!m_tiling && (!m_tiled || visibleRect() != m_tiledRect)) tile();
}

void CollectionView::layout() {
    View::layout();
    tile();
}

Ref<CollectionViewItem> CollectionView::itemAt(const IndexPath& indexPath) {
    ensureTiled();
    auto it = m_items.find(indexPath);
    return it == m_items.end() ? nullptr : it->second;
}

bool CollectionView::indexPathFor(const Ref<CollectionViewItem>& item, IndexPath& result) {
    ensureTiled();
    for (const auto& [path, shown] : m_items) {
        if (shown == item) {
            result = path;
            return true;
        }
    }
    return false;
}

std::vector<Ref<CollectionViewItem>> CollectionView::visibleItems() {
    ensureTiled();
    std::vector<Ref<CollectionViewItem>> items;
    for (const auto& [path, item] : m_items)
        items.push_back(item);
    return items;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    ensureTiled();
    std::vector<IndexPath> paths;
    for (const auto& [path, item] : m_items)
        paths.push_back(path);
    return paths;
}

graphics::Rect CollectionView::frameForItem(const IndexPath& indexPath) const {
    return m_layout->frameForItem(indexPath);
}

bool CollectionView::indexPathForItemAt(graphics::Point point, IndexPath& result) const {
    return m_layout->indexPathAt(point, result);
}

void CollectionView::scrollToItems(const std::set<IndexPath>& indexPaths) {
    if (indexPaths.empty()) return;
    auto clip = foundation::dynamicCast<ClipView>(superview());
    if (!clip) return;
    auto target = frameForItem(*indexPaths.begin());
    if (target.isNull()) return;
    auto visible = clip->bounds();
    auto origin = visible.origin;
    if (target.minY() < visible.minY())
        origin.y = target.minY();
    else if (target.maxY() > visible.maxY())
        origin.y = target.maxY() - visible.height();
    else
        return;
    clip->scrollToPoint(clip->constrainBoundsOrigin(origin));
    ensureTiled();
}

// MARK: Selection

void CollectionView::updateSelectionStates() {
    for (const auto& [path, item] : m_items) {
        bool selected = m_selection.count(path) != 0;
        if (item->isSelected() != selected) item->setSelected(selected);
    }
}

void CollectionView::setSelectionIndexPaths(const std::set<IndexPath>& indexPaths) {
    std::set<IndexPath> valid;
    for (const auto& path : indexPaths) {
        if (isValid(path)) valid.insert(path);
    }
    m_selection = std::move(valid);
    updateSelectionStates();
}

void CollectionView::selectItems(const std::set<IndexPath>& indexPaths) {
    auto selection = m_selection;
    selection.insert(indexPaths.begin(), indexPaths.end());
    setSelectionIndexPaths(selection);
}

void CollectionView::deselectItems(const std::set<IndexPath>& indexPaths) {
    auto selection = m_selection;
    for (const auto& path : indexPaths)
        selection.erase(path);
    setSelectionIndexPaths(selection);
}

void CollectionView::deselectAll(const Ref<foundation::Object>&) {
    setSelectionIndexPaths({});
}

void CollectionView::userSelect(const std::set<IndexPath>& select, const std::set<IndexPath>& deselect) {
    auto* delegate = collectionDelegate();
    auto leaving = deselect;
    if (delegate && !leaving.empty()) leaving = delegate->shouldDeselectItemsAt(*this, leaving);
    auto entering = select;
    if (delegate && !entering.empty()) entering = delegate->shouldSelectItemsAt(*this, entering);
    std::set<IndexPath> removed;
    for (const auto& path : leaving) {
        if (m_selection.erase(path)) removed.insert(path);
    }
    std::set<IndexPath> added;
    for (const auto& path : entering) {
        if (isValid(path) && m_selection.insert(path).second) added.insert(path);
    }
    updateSelectionStates();
    if (delegate && !removed.empty()) delegate->didDeselectItemsAt(*this, removed);
    if (delegate && !added.empty()) delegate->didSelectItemsAt(*this, added);
}

void CollectionView::mouseDown(const Event& event) {
    if (auto owner = window(); owner && owner->firstResponder().get() != this)
        owner->makeFirstResponder(selfRef<Responder>());
    if (!m_selectable) return;
    IndexPath path;
    bool onItem = indexPathForItemAt(convertPointFrom(event.locationInWindow, nullptr), path);
    bool extend = m_allowsMultipleSelection && (event.has(modifier::command) || event.has(modifier::shift));
    if (!onItem) {
        if (m_allowsEmptySelection && !extend) userSelect({}, m_selection);
        return;
    }
    if (extend && event.has(modifier::command) && m_selection.count(path)) {
        if (m_selection.size() > 1 || m_allowsEmptySelection) userSelect({}, {path});
        return;
    }
    if (extend) {
        userSelect({path}, {});
        return;
    }
    auto others = m_selection;
    others.erase(path);
    userSelect({path}, others);
}

} // namespace appkit
