#pragma once

#include <tagwright/TagName.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ledgerine {

// The in-application pasteboard of tags: a string, and tag values copied from a file. Setting one
// replaces both. Safe from any thread.
class TagPasteboard {
public:
    using Item = std::pair<tagwright::TagName, std::optional<std::string>>;

    static TagPasteboard& shared();

    std::string string() const;
    void setString(std::string string);

    bool hasItems() const;
    std::vector<Item> items() const;
    // The items and a text of them for whatever only reads strings.
    void setItems(std::vector<Item> items, std::string string);
    void clear();

private:
    TagPasteboard() = default;

    mutable std::mutex m_mutex;
    std::string m_string;
    std::vector<Item> m_items;
};

} // namespace ledgerine
