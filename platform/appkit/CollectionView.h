#pragma once

#include <appkit/ReuseQueue.h>
#include <appkit/View.h>

#include <foundation/IndexSet.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace appkit {

class CollectionView;
class CollectionViewFlowLayout;
class CollectionViewItem;

struct IndexPath {
    int section{0};
    int item{0};

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;
};

// What a collection view asks of the object that holds its items.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView& view) { return 1; }
    virtual int numberOfItemsInSection(CollectionView& view, int section) { return 0; }
    // Usually makeItem() with a registered identifier, then filled in.
    virtual Ref<CollectionViewItem> itemForRepresentedObjectAt(CollectionView& view,
                                                               const IndexPath& indexPath) {
        return nullptr;
    }
};

// What a collection view asks of, and tells, its delegate about the user's selection.
class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    // The part of the proposed index paths that may become selected.
    virtual std::set<IndexPath> shouldSelectItemsAt(CollectionView& view,
                                                    const std::set<IndexPath>& proposed) {
        return proposed;
    }
    virtual std::set<IndexPath> shouldDeselectItemsAt(CollectionView& view,
                                                      const std::set<IndexPath>& proposed) {
        return proposed;
    }
    virtual void didSelectItemsAt(CollectionView& view, const std::set<IndexPath>& indexPaths) {}
    virtual void didDeselectItemsAt(CollectionView& view, const std::set<IndexPath>& indexPaths) {}
};

// What a collection view tells the object that prepares items ahead of scrolling: the index paths
// that come near the visible rectangle, and those that have left its neighbourhood again.
class CollectionViewPrefetching {
public:
    virtual ~CollectionViewPrefetching() = default;
    virtual void prefetchItemsAt(CollectionView& view, const std::vector<IndexPath>& indexPaths) {}
    virtual void cancelPrefetchingForItemsAt(CollectionView& view, const std::vector<IndexPath>& indexPaths) {
    }
};

// Where scrollToItems() puts the items, as bits with the platform's values.
using CollectionViewScrollPosition = unsigned;
namespace collectionViewScrollPosition {
inline constexpr CollectionViewScrollPosition none = 0;
inline constexpr CollectionViewScrollPosition top = 1 << 0;
inline constexpr CollectionViewScrollPosition centeredVertically = 1 << 1;
inline constexpr CollectionViewScrollPosition bottom = 1 << 2;
inline constexpr CollectionViewScrollPosition nearestHorizontalEdge = 1 << 9;
} // namespace collectionViewScrollPosition

// Items in sections laid out by a flow layout (a grid). Like a table, only the items that the clip
// view shows exist; items scrolled out wait in a reuse queue by identifier, and get their appear and
// disappear calls as they come and go. A click selects (Shift and Command extend) through the
// delegate, a drag from empty space selects with a rubber band, a double click reaches the item; code
// sets the selection without asking. Batch updates delete by old index and insert and reload by new
// index, keeping the items and the selection that survive.
class CollectionView : public View {
    VL_OBJECT(CollectionView, View)
public:
    using ItemFactory = std::function<Ref<CollectionViewItem>()>;

    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);

    Ref<foundation::Object> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const Ref<foundation::Object>& dataSource) { m_dataSource = dataSource; }
    Ref<foundation::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<foundation::Object>& delegate) { m_delegate = delegate; }
    // Held weakly; asked when it derives from CollectionViewPrefetching.
    Ref<foundation::Object> prefetchDataSource() const { return m_prefetchDataSource.lock(); }
    void setPrefetchDataSource(const Ref<foundation::Object>& source) { m_prefetchDataSource = source; }
    const Ref<CollectionViewFlowLayout>& collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(const Ref<CollectionViewFlowLayout>& layout);

    void registerItemFactory(const std::string& identifier, ItemFactory factory);
    void registerPrototype(const Ref<Prototype>& prototype);
    // A used item (after prepareForReuse) or a new one; null for an identifier nobody registered.
    Ref<CollectionViewItem> makeItem(const std::string& identifier, const IndexPath& indexPath);

    void reloadData();
    // Runs the updates, then applies every delete, insert and reload they made at once. The data source
    // must then count the items before less the deleted plus the inserted; otherwise the program stops.
    void performBatchUpdates(const std::function<void()>& updates,
                             const std::function<void(bool)>& completion = {});
    // Outside a batch each of these is a batch of its own.
    void deleteItems(const std::set<IndexPath>& indexPaths);
    void insertItems(const std::set<IndexPath>& indexPaths);
    void reloadItems(const std::set<IndexPath>& indexPaths);
    int numberOfSections() const { return static_cast<int>(m_counts.size()); }
    int numberOfItemsInSection(int section) const;
    // Only items that are showing; null otherwise.
    Ref<CollectionViewItem> itemAt(const IndexPath& indexPath);
    // The index path of a showing item; false when it is not one.
    bool indexPathFor(const Ref<CollectionViewItem>& item, IndexPath& result);
    std::vector<Ref<CollectionViewItem>> visibleItems();
    std::vector<IndexPath> indexPathsForVisibleItems();
    graphics::Rect frameForItem(const IndexPath& indexPath) const;
    virtual bool indexPathForItemAt(graphics::Point point, IndexPath& result) const;
    // Scrolls as little as shows the items.
    void scrollToItems(const std::set<IndexPath>& indexPaths);
    void scrollToItems(const std::set<IndexPath>& indexPaths, CollectionViewScrollPosition position);

    // Selection
    const std::set<IndexPath>& selectionIndexPaths() const { return m_selection; }
    void setSelectionIndexPaths(const std::set<IndexPath>& indexPaths);
    // The selected items of section 0.
    foundation::IndexSet selectionIndexes() const;
    void setSelectionIndexes(const foundation::IndexSet& indexes);
    void selectItems(const std::set<IndexPath>& indexPaths);
    void deselectItems(const std::set<IndexPath>& indexPaths);
    void deselectAll(const Ref<foundation::Object>& sender = nullptr);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool flag) { m_selectable = flag; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool flag) { m_allowsMultipleSelection = flag; }
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool flag) { m_allowsEmptySelection = flag; }

    bool acceptsFirstResponder() const override { return true; }
    bool isFlipped() const override { return true; }
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    // The rubber band being dragged, in the view's coordinates; null when there is none.
    graphics::Rect rubberBandRect() const { return m_bandActive ? m_bandRect : graphics::Rect::null(); }
    void layout() override;
    void tile();

protected:
    CollectionView() = default;
    explicit CollectionView(const graphics::Rect& frame) : View(frame) {}
    void didInit() override;

private:
    CollectionViewDataSource* collectionDataSource() const;
    CollectionViewDelegate* collectionDelegate() const;
    bool isValid(const IndexPath& indexPath) const;
    void ensureTiled();
    void recycle(const IndexPath& indexPath);
    void recycleItem(const Ref<CollectionViewItem>& item);
    void updateSelectionStates();
    void userSelect(const std::set<IndexPath>& select, const std::set<IndexPath>& deselect);
    CollectionViewPrefetching* prefetcher() const;
    void updatePrefetching(const graphics::Rect& visible);
    void applyBatch();

    struct Batch {
        std::set<IndexPath> deleted;  // old index paths
        std::set<IndexPath> inserted; // new index paths
        std::set<IndexPath> reloaded; // new index paths
    };

    Weak<foundation::Object> m_dataSource;
    Weak<foundation::Object> m_delegate;
    Weak<foundation::Object> m_prefetchDataSource;
    Ref<CollectionViewFlowLayout> m_layout;
    std::set<IndexPath> m_prefetched;
    int m_batchDepth{0};
    Batch m_batch;
    bool m_bandActive{false};
    graphics::Point m_bandStart;
    graphics::Rect m_bandRect;
    std::set<IndexPath> m_bandBase;
    std::vector<int> m_counts;
    std::map<IndexPath, Ref<CollectionViewItem>> m_items;
    ReuseQueue<CollectionViewItem, ItemFactory> m_reuseQueue;
    std::set<IndexPath> m_selection;
    bool m_selectable{false};
    bool m_allowsMultipleSelection{false};
    bool m_allowsEmptySelection{true};
    bool m_tiled{false};
    bool m_tiling{false};
    graphics::Rect m_tiledRect;
    IndexPath m_anchor{-1, -1};
};

} // namespace appkit
