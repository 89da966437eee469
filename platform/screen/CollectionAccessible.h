#pragma once

#include "ViewAccessible.h"

#include <appkit/CollectionView.h>

#include <memory>

namespace screen {

// A collection view as a list, one item for each of its items (through every section): named by what
// the item's view reads while it is made, selected while it is, with "activate", which clicks it.
class CollectionAccessible : public ViewAccessible {
public:
    CollectionAccessible(AccessibleTree& tree, const Ref<appkit::View>& view);
    ~CollectionAccessible() override;

    unsigned interfaces() const override { return accessible::selection; }
    void addStates(AccessibleStates& states) const override;
    std::vector<AccessibleNode*> children() override;
    bool hasViewChildren() const override { return false; }
    bool isInteractive() const override { return true; }
    std::vector<int> selectedChildren() override;
    bool selectChild(int index, bool select) override;
    void refresh() override;

    class Item;
    Ref<appkit::CollectionView> collection() const;

protected:
    bool takesLabelBeside() const override { return true; }

private:
    std::vector<appkit::IndexPath> paths() const;

    std::vector<appkit::IndexPath> m_paths;
    std::vector<std::unique_ptr<Item>> m_items;
    std::vector<std::unique_ptr<Item>> m_retired;
    std::vector<int> m_selected;
};

} // namespace screen
