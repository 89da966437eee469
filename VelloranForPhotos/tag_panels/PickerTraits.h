#pragma once

#include <VelloranForPhotos/tag_panels/TagItemSearchEngine.h>
#include <VelloranForPhotos/tag_panels/TagStreamSearchEngine.h>

#include <tagwright/TagItem.h>
#include <tagwright/TagStream.h>

#include <string>
#include <vector>

// What the pickers need to know of what they pick: the pickers over tags and over streams share one
// design each (one element, an ordered list of elements) and differ only in these facts.
namespace velloran {

struct TagItemPickerTraits {
    // Catalogue items live as long as the program; two are the same item when their names are.
    using Element = const tagwright::TagItem*;
    using Engine = TagItemSearchEngine;

    static const std::vector<Element>& results(const Engine& engine) { return engine.tagItems(); }
    static bool equal(Element a, Element b) { return a == b || (a && b && *a == *b); }
    static std::string title(Element element) { return element ? element->displayName() : std::string(); }

    // The several-tags picker.
    static constexpr const char* addButtonOutlet = "addItemsButton";
    static constexpr const char* removeButtonOutlet = "removeItemsButton";
    static constexpr const char* availableTableOutlet = "availableItemsTableView";
    static constexpr const char* chosenTableOutlet = "chosenItemsTableView";
    static constexpr const char* addAction = "addSelectedItems:";
    static constexpr const char* removeAction = "removeSelectedItems:";
    static constexpr const char* availableDragBase = "private.availableItemsTableViewRow";
    static constexpr const char* chosenDragBase = "private.chosenItemsTableViewRow";
};

struct TagStreamPickerTraits {
    using Element = tagwright::TagStream;
    using Engine = TagStreamSearchEngine;

    static const std::vector<Element>& results(const Engine& engine) { return engine.tagStreams(); }
    static bool equal(const Element& a, const Element& b) { return a == b; }
    static std::string title(const Element& element) { return element.rawValue(); }

    static constexpr const char* addButtonOutlet = "addStreamsButton";
    static constexpr const char* removeButtonOutlet = "removeStreamsButton";
    static constexpr const char* availableTableOutlet = "availableStreamsTableView";
    static constexpr const char* chosenTableOutlet = "chosenStreamsTableView";
    static constexpr const char* addAction = "addSelectedStreams:";
    static constexpr const char* removeAction = "removeSelectedStreams:";
    static constexpr const char* availableDragBase = "private.availableStreamsTableViewRow";
    static constexpr const char* chosenDragBase = "private.chosenStreamsTableViewRow";
};

} // namespace velloran
