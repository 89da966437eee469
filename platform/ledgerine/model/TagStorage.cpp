#include "TagStorage.h"

#include <ledgerine/values/ValueConverters.h>

#include <tagwright/TagItem.h>

namespace ledgerine {

TagStorage TagStorage::fromMetadata(const FileMetadata& metadata) {
    TagStorage storage;
    for (const EngineTag& tag : metadata.tags) {
        const tagwright::TagItem* item = tagwright::TagItem::itemForEngineTag(tag.group, tag.name);
        const tagwright::TagName name = item ? item->name() : tagwright::TagName(tag.group, tag.name);
        // The same tag in two places of a file (a catalogue name over several groups): the first wins,
        // as it is the one the engine writes first.
        if (storage.m_entries.contains(name)) continue;
        storage.m_order.push_back(name);
        // A list keeps the commas inside its items through the one-string form.
        const std::string raw =
            tag.raw.isList ? ListValueConverter::joinedString(tag.raw.items) : tag.raw.text;
        storage.m_entries[name] = Entry{raw, raw, tag.display.text, raw, tag.raw.isList};
    }
    return storage;
}

std::vector<tagwright::TagName> TagStorage::tagNames() const {
    return m_order;
}

std::optional<std::string> TagStorage::currentValue(const tagwright::TagName& name) const {
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? std::nullopt : found->second.current;
}

std::vector<std::pair<tagwright::TagName, std::string>> TagStorage::currentValues() const {
    std::vector<std::pair<tagwright::TagName, std::string>> values;
    values.reserve(m_order.size());
    for (const tagwright::TagName& name : m_order) {
        const auto found = m_entries.find(name);
        if (found != m_entries.end() && found->second.current)
            values.emplace_back(name, *found->second.current);
    }
    return values;
}

std::optional<std::string> TagStorage::originalValue(const tagwright::TagName& name) const {
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? std::nullopt : found->second.original;
}

std::optional<std::string> TagStorage::displayValue(const tagwright::TagName& name) const {
    const auto found = m_entries.find(name);
    if (found == m_entries.end()) return std::nullopt;
    return found->second.current == found->second.written ? found->second.display : found->second.current;
}

bool TagStorage::isValueEdited(const tagwright::TagName& name) const {
    const auto found = m_entries.find(name);
    return found != m_entries.end() && found->second.current != found->second.original;
}

bool TagStorage::hasEdits() const {
    for (const auto& [name, entry] : m_entries) {
        if (entry.current != entry.original) return true;
    }
    return false;
}

std::vector<tagwright::TagName> TagStorage::editedTagNames() const {
    std::vector<tagwright::TagName> names;
    for (const tagwright::TagName& name : m_order) {
        if (isValueEdited(name)) names.push_back(name);
    }
    return names;
}

std::vector<tagwright::TagName> TagStorage::unwrittenTagNames() const {
    std::vector<tagwright::TagName> names;
    for (const tagwright::TagName& name : m_order) {
        const Entry& entry = m_entries.at(name);
        if (entry.current != entry.written || entry.forced) names.push_back(name);
    }
    return names;
}

std::optional<std::string> TagStorage::writtenValue(const tagwright::TagName& name) const {
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? std::nullopt : found->second.written;
}

bool TagStorage::isList(const tagwright::TagName& name) const {
    const auto found = m_entries.find(name);
    return found != m_entries.end() && found->second.isList;
}

bool TagStorage::setCurrentValue(const tagwright::TagName& name, std::optional<std::string> value) {
    auto found = m_entries.find(name);
    if (found == m_entries.end()) {
        if (!value) return false;
        m_order.push_back(name);
        m_entries[name] = Entry{std::nullopt, std::move(value), std::nullopt, std::nullopt, false};
        return true;
    }
    if (found->second.current == value) return false;
    found->second.current = std::move(value);
    return true;
}

bool TagStorage::restoreOriginalValue(const tagwright::TagName& name) {
    auto found = m_entries.find(name);
    if (found == m_entries.end() || found->second.current == found->second.original) return false;
    found->second.current = found->second.original;
    return true;
}

bool TagStorage::forceValue(const tagwright::TagName& name) {
    auto found = m_entries.find(name);
    if (found == m_entries.end() || found->second.forced) return false;
    found->second.forced = true;
    return true;
}

void TagStorage::acceptCurrentValues(const std::vector<tagwright::TagName>& names) {
    for (const tagwright::TagName& name : names) {
        auto found = m_entries.find(name);
        if (found == m_entries.end()) continue;
        found->second.written = found->second.current;
        found->second.display = found->second.current;
        found->second.forced = false;
    }
}

void TagStorage::acceptWrittenValues(
    const std::vector<std::pair<tagwright::TagName, std::optional<std::string>>>& values) {
    for (const auto& [name, value] : values) {
        auto found = m_entries.find(name);
        if (found == m_entries.end()) continue;
        Entry& entry = found->second;
        entry.written = value;
        if (entry.current == value) {
            entry.display = value;
            entry.forced = false;
        }
    }
}

} // namespace ledgerine
