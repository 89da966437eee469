#pragma once

#include <ledgerine/editions/PresetItemEntry.h>

#include <tagwright/TagName.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ledgerine {

// The in-application pasteboard of tags. It holds nothing, a string (a copied value; "" is a value), or
// tag values copied from a file with a text of them. Setting one replaces the other; clearing leaves
// nothing. Safe from any thread.
class TagPasteboard {
public:
    using Item = std::pair<tagwright::TagName, std::optional<std::string>>;

    static TagPasteboard& shared();

    // The copied value; none when the pasteboard holds none (cleared, or holding copied tags, whose text
    // is no value to paste).
    std::optional<std::string> string() const;
    void setString(std::string string);

    bool hasItems() const;
    std::vector<Item> items() const;
    // The text that came with the items ("name<TAB>value" lines for copied tags); none without items.
    std::optional<std::string> itemsText() const;
    void setItems(std::vector<Item> items, std::string text);
    // The items as preset entries that set each tag to its copied value: a custom value, or for a date
    // tag the date edit that selects the copied date, or removal for an item without value. Items an edit
    // may not write (outside the catalogue, read-only in it), binary data and dates that do not read are
    // left out.
    std::vector<PresetItemEntry> presetEntries() const;
    void clear();

private:
    TagPasteboard() = default;

    mutable std::mutex m_mutex;
    std::optional<std::string> m_string;
    std::vector<Item> m_items;
    std::optional<std::string> m_itemsText;
};

} // namespace ledgerine
