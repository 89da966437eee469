/*
 * Holds the tables through which tag items are found, and the plain row from which each item is
 * built.
 */
#pragma once

#include <tagwright/TagItem.h>
#include <tagwright/TagStream.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tagwright {

struct TagItem::Row {
    TagName name;
    std::size_t index{0};
    std::string displayName{};
    TagType type{};
    bool writable{false};
    bool inSequence{false};
    // Parallel to choiceTitles: entry i of one belongs to entry i of the other.
    std::vector<std::string> choiceValues{};
    std::vector<std::string> choiceTitles{};
    std::vector<std::string> booleanSpellings{};
    std::vector<std::string> engineGroups{};
};

namespace detail {

// The generated catalogue, parsed once on first use and never changed afterwards.
class Catalogue {
public:
    static const Catalogue& shared();

    std::vector<TagStream> streams;
    std::unordered_map<std::string, std::size_t> streamIndexes;
    // Owns the items. The pointers in the three members below refer to them, so nothing may be
    // removed here while those are in use.
    std::vector<std::unique_ptr<TagItem>> storage;
    std::vector<const TagItem*> items;
    std::unordered_map<std::string, const TagItem*> itemsByRawValue;
    std::unordered_map<std::string, const TagItem*> itemsByEngineTag;

private:
    Catalogue();
};

} // namespace detail
} // namespace tagwright
