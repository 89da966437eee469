/*
 * Edits a preset's name, detail and entries, and posts a notification after an edit that changed
 * something. Name and detail share postInfo(), while entry edits share postEntries(), which does
 * not say which entries changed, so an observer has to read entries() again. PresetManager listens
 * to both to mark its presets unsaved.
 */
#include "PresetItem.h"

#include <quillet/CollectionHelpers.h>

#include <foundation/NotificationCenter.h>

namespace ledgerine {

PresetItem::PresetItem(const foundation::Ref<PresetItem>& presetItem)
    : m_name(presetItem->m_name), m_detail(presetItem->m_detail), m_entries(presetItem->m_entries) {}

void PresetItem::setName(std::string name) {
    if (name == m_name) return;
    m_name = std::move(name);
    postInfo();
}

void PresetItem::setDetail(std::string detail) {
    if (detail == m_detail) return;
    m_detail = std::move(detail);
    postInfo();
}

bool PresetItem::insertEntries(const std::vector<Entry>& entries, std::size_t index) {
    if (index > m_entries.size()) return false;
    if (entries.empty()) return true;
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(index), entries.begin(), entries.end());
    postEntries();
    return true;
}

void PresetItem::removeEntries(const foundation::IndexSet& indexes) {
    const std::size_t count = m_entries.size();
    quillet::remove(m_entries, indexes);
    // The count shows whether anything went: indexes that all lie past the end leave it as it was,
    // and nothing is posted.
    if (m_entries.size() != count) postEntries();
}

bool PresetItem::moveEntries(const foundation::IndexSet& indexes, std::size_t destination) {
    if (!quillet::moveChanging(m_entries, indexes, destination)) return false;
    postEntries();
    return true;
}

void PresetItem::setEntries(std::vector<Entry> entries) {
    // Entries are compared in order, so the same entries in another order count as a change.
    if (entries == m_entries) return;
    m_entries = std::move(entries);
    postEntries();
}

void PresetItem::postInfo() {
    foundation::NotificationCenter::defaultCenter().post(didChangeInfoNotification, selfRef());
}

void PresetItem::postEntries() {
    foundation::NotificationCenter::defaultCenter().post(didChangeEntriesNotification, selfRef());
}

} // namespace ledgerine
