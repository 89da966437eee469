#pragma once

#include <ledgerine/editions/PresetItemEntry.h>
#include <ledgerine/presets/EquatableObject.h>

#include <foundation/IndexSet.h>
#include <foundation/Notification.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ledgerine {

// A preset: a name, a detail (its description) and ordered entries, each a tag and the edition it gets.
// Changes post didChangeInfoNotification (name, detail) or didChangeEntriesNotification (entries), with
// the preset as object, only when something changed. Main thread only, as the whole preset model.
class PresetItem : public EquatableObject {
    VL_OBJECT(PresetItem, EquatableObject)
public:
    using Entry = PresetItemEntry;

    static inline const foundation::NotificationName didChangeInfoNotification =
        "PresetItemDidChangeInfoNotification";
    static inline const foundation::NotificationName didChangeEntriesNotification =
        "PresetItemDidChangeEntriesNotification";

    const std::string& name() const { return m_name; }
    void setName(std::string name);
    const std::string& detail() const { return m_detail; }
    void setDetail(std::string detail);

    const std::vector<Entry>& entries() const { return m_entries; }
    // Before the entry at the index; the count appends. An index past the count refuses the whole insert
    // (false, nothing changed): it comes from a row that no longer exists.
    bool insertEntries(const std::vector<Entry>& entries, std::size_t index);
    // Removes the entries at the indexes; indexes past the end are ignored.
    void removeEntries(const foundation::IndexSet& indexes);
    // Brings the entries at the indexes, in their order, before the entry that was at `destination` (the
    // count: to the end); false, nothing changed, when an index lies past the end or the order stays.
    bool moveEntries(const foundation::IndexSet& indexes, std::size_t destination);
    void setEntries(std::vector<Entry> entries);

protected:
    explicit PresetItem(std::string name = {}, std::string detail = {}, std::vector<Entry> entries = {})
        : m_name(std::move(name)), m_detail(std::move(detail)), m_entries(std::move(entries)) {}
    // A copy of another preset: its name, detail and entries.
    explicit PresetItem(const foundation::Ref<PresetItem>& presetItem);

private:
    friend struct foundation::Access;
    void postInfo();
    void postEntries();

    std::string m_name;
    std::string m_detail;
    std::vector<Entry> m_entries;
};

} // namespace ledgerine
