/*
 * Turns the counts and items of a weakly held data source into views placed by a flow layout.
 * reloadData and applyBatch refresh m_counts and then call tile, which recycles the items that
 * left the visible rectangle and asks for those that entered; lookups of live items call
 * ensureTiled first, so they answer for the current scroll position. m_items, m_selection and
 * m_prefetched are all keyed by index path, so a change of counts has to revise the three
 * together. Mouse events change the selection through userSelect, which consults the delegate; the
 * selection setters bypass it.
 */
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
    // The layout and the prototypes are objects that the context must build first, hence functions
    // instead of plain setters. Their unchecked casts rely on the table being applied to
    // collection views only.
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
    // A layout is in place from the start because tile and the frame queries use m_layout without
    // a null check. setCollectionViewLayout ignores null to keep that so.
    m_layout = foundation::make<CollectionViewFlowLayout>();
}

// Null both when the source is gone and when it does not implement the interface. The pointer owns
// nothing, so callers fetch it again for each operation instead of storing it.
CollectionViewDataSource* CollectionView::collectionDataSource() const {
    return dynamic_cast<CollectionViewDataSource*>(m_dataSource.lock().get());
}

CollectionViewDelegate* CollectionView::collectionDelegate() const {
    return dynamic_cast<CollectionViewDelegate*>(m_delegate.lock().get());
}

void CollectionView::setCollectionViewLayout(const Ref<CollectionViewFlowLayout>& layout) {
    if (!layout) return;
    m_layout = layout;
    // Marks the tiling stale, so the next ensureTiled lays out again even if the visible rectangle
    // has not moved. Tiling happens at once only when items are already showing in their old
    // places.
    m_tiled = false;
    if (!m_items.empty()) tile();
}

// MARK: Items and reuse

void CollectionView::registerItemFactory(const std::string& identifier, ItemFactory factory) {
    if (identifier.empty()) foundation::fatal("CollectionView: an item prototype needs an identifier");
    m_reuseQueue.registerFactory(identifier, std::move(factory));
}

void CollectionView::registerPrototype(const Ref<Prototype>& prototype) {
    if (!prototype) return;
    // The factory holds its own reference to the prototype, which therefore lives as long as the
    // factory does. An instantiated object that is not an item becomes null.
    registerItemFactory(prototype->identifier(), [prototype] {
        return foundation::dynamicCast<CollectionViewItem>(prototype->instantiate(nullptr));
    });
}

Ref<CollectionViewItem> CollectionView::makeItem(const std::string& identifier, const IndexPath&) {
    // A used item got its identifier and its collection view when it was first made below, so it
    // needs only a reset. The identifier has to be set on a new item because enqueue is later
    // given nothing but the item.
    if (auto item = m_reuseQueue.dequeue(identifier)) {
        item->prepareForReuse();
        return item;
    }
    auto item = m_reuseQueue.make(identifier);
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
    // The reference taken above keeps the item alive past the erase. indexPath may refer to the
    // key inside the erased entry, as it does when called from reloadData, so it must not be read
    // after this line.
    m_items.erase(it);
    recycleItem(item);
}

void CollectionView::recycleItem(const Ref<CollectionViewItem>& item) {
    item->view()->removeFromSuperview();
    item->noteDisappear();
    // Cleared before the item is queued, so that it does not come back under another index path
    // still marked as selected.
    item->setSelected(false);
    m_reuseQueue.enqueue(item);
}

// MARK: Content

int CollectionView::numberOfItemsInSection(int section) const {
    // Answers from the counts cached by the last reload or batch, not from the data source. An
    // unknown section has 0 items, which is what makes isValid reject its paths.
    if (section < 0 || section >= numberOfSections()) return 0;
    return m_counts[static_cast<std::size_t>(section)];
}

bool CollectionView::isValid(const IndexPath& indexPath) const {
    return indexPath.item >= 0 && indexPath.item < numberOfItemsInSection(indexPath.section);
}

CollectionViewPrefetching* CollectionView::prefetcher() const {
    return dynamic_cast<CollectionViewPrefetching*>(m_prefetchDataSource.lock().get());
}

void CollectionView::reloadData() {
    // recycle erases the entry it is given, so the loop takes the first one until none is left;
    // tile then has to ask the data source for each item afresh.
    while (!m_items.empty())
        recycle(m_items.begin()->first);
    if (auto* source = prefetcher(); source && !m_prefetched.empty())
        source->cancelPrefetchingForItemsAt(*this, {m_prefetched.begin(), m_prefetched.end()});
    m_prefetched.clear();
    m_counts.clear();
    if (auto* source = collectionDataSource()) {
        // Negative counts from the data source are taken as 0.
        int sections = std::max(0, source->numberOfSections(*this));
        for (int section = 0; section < sections; ++section)
            m_counts.push_back(std::max(0, source->numberOfItemsInSection(*this, section)));
    }
    // The selection is kept by position, not by what the item represents. If section 0 shrinks
    // from 10 items to 4, {0, 7} is dropped and {0, 2} stays selected, whatever is now there. The
    // delegate is not told.
    std::set<IndexPath> kept;
    for (const auto& path : m_selection) {
        if (isValid(path)) kept.insert(path);
    }
    m_selection = std::move(kept);
    m_tiled = false;
    tile();
}

void CollectionView::tile() {
    // Resizing the frame or asking the data source can lead back here, for example through
    // layout(). The nested call returns at once and the outer pass finishes the work.
    if (m_tiling) return;
    m_tiling = true;
    double width = bounds().width();
    // The clip view's width is preferred because this view's own size is itself set from the
    // layout's result below.
    if (auto clip = foundation::dynamicCast<ClipView>(superview())) width = clip->bounds().width();
    m_layout->prepare(width, m_counts);
    auto size = m_layout->contentSize();
    // Filling at least the clip view's height lets clicks below the last item still land on this
    // view, where they clear the selection or start a rubber band.
    if (auto clip = foundation::dynamicCast<ClipView>(superview()))
        size.height = std::max(size.height, clip->bounds().height());
    if (size != frame().size) setFrameSize(size);
    // Read only after the resize, since a clip view may move its scroll position when its document
    // changes size.
    auto visible = visibleRect();
    m_tiledRect = visible;
    m_tiled = true;
    auto paths = m_layout->indexPathsInRect(visible);
    std::set<IndexPath> wanted(paths.begin(), paths.end());
    // Collected first, because recycle erases from the map being iterated.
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
            // Without a source or an item the place stays empty and is not recorded in m_items, so
            // the next tile asks again.
            if (!item) continue;
            item->setCollectionView({}, selfRef<CollectionView>());
            item->setSelected(m_selection.count(path) != 0);
            addSubview(item->view());
            it = m_items.emplace(path, item).first;
            // The frame is set before noteAppear, so the item already has its place when it is
            // told that it shows.
            item->view()->setFrame(m_layout->frameForItem(path));
            item->noteAppear();
        }
        // Items that were already showing are placed again too, as a new width, layout or batch
        // may have moved them.
        it->second->view()->setFrame(m_layout->frameForItem(path));
    }
    updatePrefetching(visible);
    m_tiling = false;
}

// Items within one visible height above and below are prepared ahead; those that leave that band
// (and are not shown) are let go.
void CollectionView::updatePrefetching(const graphics::Rect& visible) {
    auto* source = prefetcher();
    if (!source || visible.isNull() || visible.isEmpty()) return;
    // With a visible rectangle from y 200 to 300, this band runs from 100 to 400.
    graphics::Rect near{visible.x(), visible.y() - visible.height(), visible.width(), visible.height() * 3};
    std::set<IndexPath> wanted;
    for (const auto& path : m_layout->indexPathsInRect(near))
        if (!m_items.count(path)) wanted.insert(path);
    std::vector<IndexPath> start, stop;
    for (const auto& path : wanted)
        if (!m_prefetched.count(path)) start.push_back(path);
    // A prefetched path that is now showing is not cancelled. It merely drops out of m_prefetched,
    // since wanted leaves out the shown items.
    for (const auto& path : m_prefetched)
        if (!wanted.count(path) && !m_items.count(path)) stop.push_back(path);
    std::set<IndexPath> kept;
    for (const auto& path : m_prefetched)
        if (wanted.count(path)) kept.insert(path);
    kept.insert(start.begin(), start.end());
    // Stored before the source is called, so a call back into this view finds the new set.
    m_prefetched = std::move(kept);
    if (!stop.empty()) source->cancelPrefetchingForItemsAt(*this, stop);
    if (!start.empty()) source->prefetchItemsAt(*this, start);
}

// MARK: Batch updates

void CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                         const std::function<void(bool)>& completion) {
    // Nested calls add to the same batch: only the outermost one clears it at the start and
    // applies it at the end. The completion runs before this method returns and always receives
    // true.
    if (m_batchDepth++ == 0) m_batch = {};
    if (updates) updates();
    if (--m_batchDepth == 0) applyBatch();
    if (completion) completion(true);
}

void CollectionView::deleteItems(const std::set<IndexPath>& indexPaths) {
    // Outside a batch the call repeats itself inside one. The depth is then 1, so the second pass
    // records the paths and the batch is applied on return. insertItems and reloadItems work the
    // same way.
    if (m_batchDepth == 0) return performBatchUpdates([&] { deleteItems(indexPaths); });
    m_batch.deleted.insert(indexPaths.begin(), indexPaths.end());
}

void CollectionView::insertItems(const std::set<IndexPath>& indexPaths) {
    if (m_batchDepth == 0) return performBatchUpdates([&] { insertItems(indexPaths); });
    m_batch.inserted.insert(indexPaths.begin(), indexPaths.end());
}

void CollectionView::reloadItems(const std::set<IndexPath>& indexPaths) {
    if (m_batchDepth == 0) return performBatchUpdates([&] { reloadItems(indexPaths); });
    m_batch.reloaded.insert(indexPaths.begin(), indexPaths.end());
}

void CollectionView::applyBatch() {
    // Worked on as a local, because a callback below that starts another batch resets m_batch.
    auto batch = std::move(m_batch);
    m_batch = {};
    auto* source = collectionDataSource();
    std::vector<int> counts;
    if (source) {
        int sections = std::max(0, source->numberOfSections(*this));
        for (int section = 0; section < sections; ++section)
            counts.push_back(std::max(0, source->numberOfItemsInSection(*this, section)));
    }
    // Sections cannot be added or removed in a batch. This check also makes m_counts[s] valid for
    // each s in the loop below.
    if (counts.size() != m_counts.size())
        foundation::fatal("CollectionView: a batch update changed the number of sections from " +
                          std::to_string(m_counts.size()) + " to " + std::to_string(counts.size()));
    // Old index path to new, section by section: the items that stay keep their order and fill the
    // places that no insertion takes.
    std::map<IndexPath, IndexPath> moved;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        int section = static_cast<int>(s);
        // Paths outside the section's range are left out here and so do not enter the sum below.
        // Deletions are tested against the old count, insertions against the new one.
        auto inSection = [&](const std::set<IndexPath>& paths, int count) {
            std::vector<int> items;
            for (const auto& path : paths)
                if (path.section == section && path.item >= 0 && path.item < count)
                    items.push_back(path.item);
            return items;
        };
        auto deleted = inSection(batch.deleted, m_counts[s]);
        auto inserted = inSection(batch.inserted, counts[s]);
        // Five items with 1 and 3 deleted and 0 inserted must now count 5 - 2 + 1 = 4.
        int expected = m_counts[s] - static_cast<int>(deleted.size()) + static_cast<int>(inserted.size());
        if (counts[s] != expected)
            foundation::fatal("CollectionView: section " + std::to_string(s) + " has " +
                              std::to_string(counts[s]) + " items after the batch update, but " +
                              std::to_string(m_counts[s]) + " before, " + std::to_string(deleted.size()) +
                              " deleted and " + std::to_string(inserted.size()) + " inserted");
        std::set<int> gone(deleted.begin(), deleted.end()), taken(inserted.begin(), inserted.end());
        // In that example place 0 is taken by the insertion, so old 0 moves to 1, old 2 stays at 2
        // and old 4 moves to 3.
        int next = 0;
        for (int old = 0; old < m_counts[s]; ++old) {
            if (gone.count(old)) continue;
            while (taken.count(next))
                ++next;
            moved[{section, old}] = {section, next++};
        }
    }

    // The map is rebuilt, not edited in place, because a new path can equal the old path of an
    // item not yet moved. The clear is needed since a moved-from map has no specified content.
    auto shown = std::move(m_items);
    m_items.clear();
    for (auto& [path, item] : shown) {
        auto target = moved.find(path);
        // Deleted items have no target. Reloaded ones are looked up by their new path and recycled
        // as well, so that tile asks the data source for them again; the others keep their views
        // and are only moved.
        if (target == moved.end() || batch.reloaded.count(target->second)) {
            recycleItem(item);
            continue;
        }
        m_items.emplace(target->second, item);
    }
    // The selection follows the items: in the example above, selected {0, 4} becomes {0, 3}, and a
    // deleted path drops out. A reloaded item stays selected, as it still has a target.
    std::set<IndexPath> selection;
    for (const auto& path : m_selection)
        if (auto target = moved.find(path); target != moved.end()) selection.insert(target->second);
    m_selection = std::move(selection);
    std::set<IndexPath> prefetched;
    for (const auto& path : m_prefetched)
        if (auto target = moved.find(path); target != moved.end()) prefetched.insert(target->second);
    m_prefetched = std::move(prefetched);
    m_counts = std::move(counts);
    m_tiled = false;
    tile();
    updateSelectionStates();
}

void CollectionView::ensureTiled() {
    // Tiles only when something marked the tiling stale or the view has scrolled since; within
    // tile itself it does nothing, so a data source may look up items while it is being asked for
    // one.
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

void CollectionView::scrollToItems(const std::set<IndexPath>& indexPaths,
                                   CollectionViewScrollPosition position) {
    namespace scroll = collectionViewScrollPosition;
    // With no vertical bit set, as with none or nearestHorizontalEdge alone, the overload that
    // scrolls least takes over. If several are set, top wins over bottom and bottom over centred.
    if ((position & (scroll::top | scroll::centeredVertically | scroll::bottom)) == 0)
        return scrollToItems(indexPaths);
    auto clip = foundation::dynamicCast<ClipView>(superview());
    if (!clip || indexPaths.empty()) return;
    ensureTiled();
    // Grows to enclose the frames of all the given items. For a target from 500 to 600 and a
    // visible height of 300, top gives 500, bottom 300 and centred 400, before the origin is
    // constrained.
    auto target = graphics::Rect::null();
    for (const auto& path : indexPaths) {
        auto frame = frameForItem(path);
        if (!frame.isNull()) target = target.isNull() ? frame : target.unionWith(frame);
    }
    if (target.isNull()) return;
    auto visible = clip->bounds();
    auto origin = visible.origin;
    if (position & scroll::top)
        origin.y = target.minY();
    else if (position & scroll::bottom)
        origin.y = target.maxY() - visible.height();
    else
        origin.y = target.midY() - visible.height() / 2;
    clip->scrollToPoint(clip->constrainBoundsOrigin(origin));
    ensureTiled();
}

void CollectionView::scrollToItems(const std::set<IndexPath>& indexPaths) {
    if (indexPaths.empty()) return;
    auto clip = foundation::dynamicCast<ClipView>(superview());
    if (!clip) return;
    // The first path in sorted order decides. With 100 to 400 visible, an item from 380 to 450
    // moves the origin to 150, and one lying fully inside moves nothing.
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

// Replaces the whole selection without asking the delegate or looking at the selection flags;
// paths that do not exist are dropped. selectItems, deselectItems and deselectAll end here too.
void CollectionView::setSelectionIndexPaths(const std::set<IndexPath>& indexPaths) {
    std::set<IndexPath> valid;
    for (const auto& path : indexPaths) {
        if (isValid(path)) valid.insert(path);
    }
    m_selection = std::move(valid);
    updateSelectionStates();
}

foundation::IndexSet CollectionView::selectionIndexes() const {
    foundation::IndexSet indexes;
    for (const auto& path : m_selection)
        if (path.section == 0) indexes.insert(static_cast<std::size_t>(path.item));
    return indexes;
}

void CollectionView::setSelectionIndexes(const foundation::IndexSet& indexes) {
    std::set<IndexPath> paths;
    for (auto index : indexes)
        paths.insert({0, static_cast<int>(index)});
    setSelectionIndexPaths(paths);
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

// The items that leave go first, so that the delegate asked about the new ones sees the selection
// they join: a click that replaces the selection is not undone by a delegate that adds to it.
void CollectionView::userSelect(const std::set<IndexPath>& select, const std::set<IndexPath>& deselect) {
    auto* delegate = collectionDelegate();
    // A copy is essential: mouseDown passes m_selection itself as deselect, and the loop below
    // erases from m_selection.
    std::set<IndexPath> leaving;
    for (const auto& path : deselect)
        if (m_selection.count(path)) leaving.insert(path);
    if (delegate && !leaving.empty()) leaving = delegate->shouldDeselectItemsAt(*this, leaving);
    std::set<IndexPath> removed;
    for (const auto& path : leaving)
        if (m_selection.erase(path)) removed.insert(path);
    if (!removed.empty()) {
        updateSelectionStates();
        if (delegate) delegate->didDeselectItemsAt(*this, removed);
    }
    auto entering = select;
    if (delegate && !entering.empty()) entering = delegate->shouldSelectItemsAt(*this, entering);
    std::set<IndexPath> added;
    for (const auto& path : entering) {
        // The delegate may answer with paths that were not proposed, so each is checked for
        // validity, and only those not yet selected are reported as added.
        if (isValid(path) && m_selection.insert(path).second) added.insert(path);
    }
    if (added.empty()) return;
    updateSelectionStates();
    if (delegate) delegate->didSelectItemsAt(*this, added);
}

void CollectionView::mouseDown(const Event& event) {
    if (auto owner = window(); owner && owner->firstResponder().get() != this)
        owner->makeFirstResponder(selfRef<Responder>());
    m_bandActive = false;
    if (!m_selectable) return;
    auto point = convertPointFrom(event.locationInWindow, nullptr);
    IndexPath path;
    bool onItem = indexPathForItemAt(point, path);
    // Without multiple selection the modifier keys are ignored and each click is a plain one.
    bool extend = m_allowsMultipleSelection && (event.has(modifier::command) || event.has(modifier::shift));
    if (!onItem) {
        if (m_allowsEmptySelection && !extend) userSelect({}, m_selection);
        if (m_allowsMultipleSelection) {
            m_bandActive = true;
            m_bandStart = point;
            m_bandRect = graphics::Rect{point.x, point.y, 0, 0};
            // Taken after the selection may have been cleared above. This is what the band adds to
            // for as long as the drag lasts.
            m_bandBase = extend ? m_selection : std::set<IndexPath>{};
        }
        return;
    }
    if (event.clickCount >= 2) {
        // The first click of the pair has selected the item already.
        if (!m_selection.count(path)) userSelect({path}, extend ? std::set<IndexPath>{} : m_selection);
        if (auto item = itemAt(path)) item->doubleClicked(event);
        return;
    }
    if (extend && event.has(modifier::command) && m_selection.count(path)) {
        // Command on a selected item takes it out again, unless it is the last one and the
        // selection may not be empty.
        if (m_selection.size() > 1 || m_allowsEmptySelection) userSelect({}, {path});
        return;
    }
    if (extend) {
        userSelect({path}, {});
        return;
    }
    auto others = m_selection;
    // The clicked path is left out, so clicking one of several selected items drops the others
    // without deselecting and selecting this one again.
    others.erase(path);
    userSelect({path}, others);
}

void CollectionView::mouseDragged(const Event& event) {
    if (!m_bandActive) return;
    auto point = convertPointFrom(event.locationInWindow, nullptr);
    m_bandRect = graphics::Rect::spanning(m_bandStart, point);
    // Starts from the base on each move, not from the last result, so items the band has left are
    // given up again. If it covered 2 and 3 and now covers only 2, item 3 is deselected unless it
    // is in the base.
    auto wanted = m_bandBase;
    for (const auto& path : m_layout->indexPathsInRect(m_bandRect))
        wanted.insert(path);
    std::set<IndexPath> select, deselect;
    for (const auto& path : wanted)
        if (!m_selection.count(path)) select.insert(path);
    for (const auto& path : m_selection)
        if (!wanted.count(path)) deselect.insert(path);
    // Moves that change nothing do not trouble the delegate.
    if (!select.empty() || !deselect.empty()) userSelect(select, deselect);
}

void CollectionView::mouseUp(const Event& event) {
    // The selection was already updated during the drag, so only the band has to go.
    m_bandActive = false;
}

} // namespace appkit
