/*
 * Builds keyword trees for tests and turns trees and index sets into short texts, so that a whole
 * structure can be compared as one string. The two describe() overloads call each other, one for
 * an item and one for a list, until they reach items without children.
 */
#pragma once

#include <ledgerine/keywords/KeywordItem.h>

#include <foundation/IndexSet.h>
#include <foundation/Joined.h>

#include <string>
#include <vector>

namespace ledgerine::testing {

// A keyword with its contents, for fixtures.
inline foundation::Ref<KeywordItem> keyword(std::string name,
                                            std::vector<foundation::Ref<KeywordItem>> children = {},
                                            bool isHeader = false, bool isPerson = false,
                                            std::vector<std::string> synonyms = {}) {
    return foundation::make<KeywordItem>(std::move(name), isHeader, isPerson, std::move(synonyms),
                                         std::move(children));
}

// Declared ahead because the item overload below calls it for the children, before its definition.
inline std::string describe(const std::vector<foundation::Ref<KeywordItem>>& items);

// A tree in one line: "name[hp]{synonym|synonym}(child,child)", the flags and lists only when set.
inline std::string describe(const KeywordItem& item) {
    // A header "A" with the synonym "B" and the child "C" reads "A[h]{B}(C)"; a bare keyword is
    // just its name.
    std::string text = item.name();
    if (item.isHeader() || item.isPerson())
        text += std::string("[") + (item.isHeader() ? "h" : "") + (item.isPerson() ? "p" : "") + "]";
    if (!item.synonyms().empty()) text += "{" + foundation::joined(item.synonyms(), "|") + "}";
    if (!item.children().empty()) text += "(" + describe(item.children()) + ")";
    return text;
}

inline std::string describe(const std::vector<foundation::Ref<KeywordItem>>& items) {
    return foundation::joined(items, ",", [](const auto& item) { return describe(*item); });
}

// Follows the set's own iteration order; an empty set gives an empty text.
inline std::string indexes(const foundation::IndexSet& set) {
    return foundation::joined(set, ",", [](auto index) { return std::to_string(index); });
}

// A straight line of keywords, `levels` deep, named by their level.
inline foundation::Ref<KeywordItem> chain(std::size_t levels) {
    foundation::Ref<KeywordItem> item;
    // Built from the deepest level up, since a keyword takes its children when it is made: for 3
    // levels, L3 first, then L2 around it, then L1, which is returned. With 0 levels the loop
    // never runs and the reference stays empty.
    for (std::size_t level = levels; level >= 1; --level)
        item = keyword("L" + std::to_string(level), item ? std::vector<foundation::Ref<KeywordItem>>{item}
                                                         : std::vector<foundation::Ref<KeywordItem>>{});
    return item;
}

} // namespace ledgerine::testing
