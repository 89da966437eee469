#include "TagStorage.h"

#include <ledgerine/tables/UncataloguedTagItem.h>
#include <ledgerine/values/ValueConverters.h>

#include <tagwright/TagItem.h>

#include <string_view>

namespace ledgerine {

namespace {

// The catalogue's tag of which a tag at a further place is a copy, for a place the catalogue does not
// list (the thumbnail's "IFD1", a raw image's "SubIFD2", a second "IPTC2"): the same name at the first
// place of its kind. None for a place that is no further one.
const tagwright::TagItem* itemAtMainPlace(std::string_view location, std::string_view name) {
    std::string_view base = location;
    while (!base.empty() && base.back() >= '0' && base.back() <= '9')
        base.remove_suffix(1);
    std::vector<std::string> places;
    if (base.starts_with("SubIFD")) places.emplace_back("IFD0");
    if (base.size() != location.size())
        for (const char* suffix : {"", "0", "1"})
            places.push_back(std::string(base) + suffix);
    for (const std::string& place : places)
        if (place != location)
            if (const auto* item = tagwright::TagItem::itemForEngineTag(place, name)) return item;
    return nullptr;
}

} // namespace

TagStorage TagStorage::fromMetadata(const FileMetadata& metadata) {
    TagStorage storage;
    storage.m_fileIdentity = metadata.identity;
    for (const EngineTag& tag : metadata.tags) {
        const tagwright::TagItem* item = tagwright::TagItem::itemForEngineTag(tag.group, tag.name);
        // A list keeps the commas inside its items through the one-string form.
        std::string raw = tag.raw.isList ? ListValueConverter::joinedString(tag.raw.items) : tag.raw.text;
        const std::string& location = tag.location.empty() ? tag.group : tag.location;
        if (!item) {
            if (const auto* main = itemAtMainPlace(location, tag.name)) {
                // A copy whose main place holds nothing: the tag shows without a value, then the copy.
                const auto [entry, isNew] = storage.m_entries.try_emplace(main->name());
                if (isNew) storage.m_order.push_back(main->name());
                entry->second.copies.push_back(TagValueCopy{location, std::move(raw)});
                continue;
            }
            // No rule of ours reads the stored form of a tag outside the catalogue, and it is never
            // written: it keeps the engine's printed form ("None", not "0").
            raw = tag.display.isList ? ListValueConverter::joinedString(tag.display.items) : tag.display.text;
        }
        const tagwright::TagName name = item ? item->name() : tagwright::TagName(tag.group, tag.name);
        // The same tag in two places of a file (a copy, or a catalogue name over several groups): the first
        // is the value, as it is the one the engine writes first; the others are kept to be shown.
        if (auto found = storage.m_entries.find(name); found != storage.m_entries.end()) {
            Entry& entry = found->second;
            if (entry.original || tag.isCopy()) {
                entry.copies.push_back(TagValueCopy{location, std::move(raw)});
                continue;
            }
            // The tag's own place comes after a copy read first: it is the value.
            entry.original = entry.current = entry.written = raw;
            entry.display = tag.display.text;
            entry.isList = tag.raw.isList;
            continue;
        }
        storage.m_order.push_back(name);
        Entry entry{raw, raw, tag.display.text, raw, tag.raw.isList};
        if (!item) entry.uncatalogued = &uncataloguedTagItem(name, tag.description);
        storage.m_entries[name] = std::move(entry);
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

std::vector<TagValueCopy> TagStorage::copies(const tagwright::TagName& name) const {
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? std::vector<TagValueCopy>{} : found->second.copies;
}

const tagwright::TagItem* TagStorage::tagItem(const tagwright::TagName& name) const {
    if (const auto* item = tagwright::TagItem::item(name)) return item;
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? nullptr : found->second.uncatalogued;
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
