/*
 * Holds one item's data as a list of type and bytes pairs, searched from the front. setData keeps
 * each type unique, which lets the readers stop at the first match. Because an item also serves as
 * a writer, it can be handed to Pasteboard::writeObjects, which copies its data into a new item.
 */
#include <appkit/PasteboardItem.h>

#include <algorithm>

namespace appkit {

void PasteboardItem::setData(foundation::Data data, const PasteboardType& type) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const auto& entry) { return entry.first == type; });
    // Replacing in place keeps the order of types: setting A, B and then A again still lists A
    // first.
    if (it != m_entries.end())
        it->second = std::move(data);
    else
        m_entries.emplace_back(type, std::move(data));
}

void PasteboardItem::setString(std::string_view text, const PasteboardType& type) {
    setData(foundation::dataFromString(text), type);
}

std::optional<foundation::Data> PasteboardItem::data(const PasteboardType& type) const {
    for (const auto& [entryType, bytes] : m_entries) {
        if (entryType == type) return bytes;
    }
    return std::nullopt;
}

std::optional<std::string> PasteboardItem::string(const PasteboardType& type) const {
    auto bytes = data(type);
    // No value means the type is absent, as distinct from a type that is present with empty bytes.
    if (!bytes) return std::nullopt;
    return foundation::stringFromData(*bytes);
}

bool PasteboardItem::hasType(const PasteboardType& type) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const auto& entry) { return entry.first == type; });
}

std::vector<PasteboardType> PasteboardItem::types() const {
    std::vector<PasteboardType> result;
    result.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        result.push_back(entry.first);
    return result;
}

// Preference follows the order of the wanted list, not the order in which the item's types were
// set.
std::optional<PasteboardType> PasteboardItem::availableType(const std::vector<PasteboardType>& wanted) const {
    for (const auto& type : wanted) {
        if (hasType(type)) return type;
    }
    return std::nullopt;
}

} // namespace appkit
