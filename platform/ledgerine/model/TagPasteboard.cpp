#include "TagPasteboard.h"

namespace ledgerine {

TagPasteboard& TagPasteboard::shared() {
    static TagPasteboard* pasteboard = new TagPasteboard();
    return *pasteboard;
}

std::string TagPasteboard::string() const {
    std::lock_guard lock(m_mutex);
    return m_string;
}

void TagPasteboard::setString(std::string string) {
    std::lock_guard lock(m_mutex);
    m_string = std::move(string);
    m_items.clear();
}

bool TagPasteboard::hasItems() const {
    std::lock_guard lock(m_mutex);
    return !m_items.empty();
}

std::vector<TagPasteboard::Item> TagPasteboard::items() const {
    std::lock_guard lock(m_mutex);
    return m_items;
}

void TagPasteboard::setItems(std::vector<Item> items, std::string string) {
    std::lock_guard lock(m_mutex);
    m_items = std::move(items);
    m_string = std::move(string);
}

void TagPasteboard::clear() {
    std::lock_guard lock(m_mutex);
    m_items.clear();
    m_string.clear();
}

} // namespace ledgerine
