#pragma once

#include <ledgerine/editions/PresetItemEntry.h>

#include <tagwright/TagName.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ledgerine {

// The in-application pasteboard of tags. It holds nothing, a string (a copied value; "" is a value), or
// tag values copied from a file with a text of them. Setting one replaces the other; clearing leaves
// nothing. Safe from any thread.
//
// So that other programs can paste a copy, each string or text set also goes on the general pasteboard
// (the desktop's clipboard on a screen), on the main thread: the value, or the text of the items. An
// empty one leaves the general pasteboard as it was; when sets from several threads cross, the last one
// set is what the general pasteboard keeps.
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
    // The write of the text on the general pasteboard, made with the mutex held; none for no text.
    std::function<void()> handingOn(std::string text);
    static void handOn(std::function<void()> write);

    mutable std::mutex m_mutex;
    // Counts the texts handed on; only the newest is written when it arrives on the main thread.
    std::uint64_t m_handedOn{0};
    std::optional<std::string> m_string;
    std::vector<Item> m_items;
    std::optional<std::string> m_itemsText;
};

} // namespace ledgerine
