#pragma once

#include <appkit/Forward.h>

#include <foundation/Object.h>

#include <graphics/Geometry.h>

#include <vector>

namespace appkit {

struct IndexPath;

// A grid: items of one size in rows that fill the width, sections one after another, each with its
// insets. Frames are computed from the item counts and the width; the layout keeps no views.
class CollectionViewFlowLayout : public foundation::Object {
    VL_OBJECT(CollectionViewFlowLayout, foundation::Object)
public:
    static void registerProperties(PropertyTable& table);

    graphics::Size itemSize() const { return m_itemSize; }
    void setItemSize(graphics::Size size) { m_itemSize = size; }
    double minimumLineSpacing() const { return m_lineSpacing; }
    void setMinimumLineSpacing(double spacing) { m_lineSpacing = spacing; }
    double minimumInteritemSpacing() const { return m_interitemSpacing; }
    void setMinimumInteritemSpacing(double spacing) { m_interitemSpacing = spacing; }
    graphics::EdgeInsets sectionInset() const { return m_sectionInset; }
    void setSectionInset(graphics::EdgeInsets insets) { m_sectionInset = insets; }

    // Lays the sections out for the width; counts[s] items in section s.
    void prepare(double width, const std::vector<int>& counts);
    // Null for an index path outside the prepared items.
    graphics::Rect frameForItem(const IndexPath& indexPath) const;
    graphics::Size contentSize() const { return m_contentSize; }
    std::vector<IndexPath> indexPathsInRect(const graphics::Rect& rect) const;
    // The item whose frame holds the point, if any.
    bool indexPathAt(graphics::Point point, IndexPath& result) const;
    int columns() const { return m_columns; }

protected:
    CollectionViewFlowLayout() = default;

private:
    graphics::Size m_itemSize{50, 50};
    double m_lineSpacing{10};
    double m_interitemSpacing{10};
    graphics::EdgeInsets m_sectionInset;

    int m_columns{1};
    std::vector<int> m_counts;
    std::vector<double> m_sectionTops;
    graphics::Size m_contentSize;
};

} // namespace appkit
