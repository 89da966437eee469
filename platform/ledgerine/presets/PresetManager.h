#pragma once

#include <ledgerine/presets/EquatableObject.h>
#include <ledgerine/presets/PresetGroup.h>

#include <foundation/IndexSet.h>
#include <foundation/Notification.h>
#include <foundation/NotificationCenter.h>
#include <foundation/Object.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ledgerine {

// Keeps the presets: ordered groups of presets, and the selection (groups and presets) that the preset
// manager window's panes share. Main thread only, as the whole preset model.
//
// Every change posts didChangeGroupsNotification with the manager as object and what changed
// (groupEdition()): groups inserted or removed at indexes, everything reloaded (a load), or the selection.
// The selection is posted only when it changes, so that a view that writes back the selection it shows
// does not start an endless exchange, and it holds only groups of the manager and presets of its groups:
// a group or preset removed from the manager leaves the selection at once (one selection notice follows
// the removal), and items that are not the manager's are dropped when the selection is written.
//
// The store is a preset file (PresetFile.h) under the data folder, read on first use and written by
// save(), through a temporary file renamed over it. A store that cannot be read is set aside as
// "Presets.json.bad" (".bad.1", ... when that name is taken) and the manager starts empty, so that the
// next save never writes over what the user had; a store that cannot even be set aside makes every save
// fail until a load finds it readable.
class PresetManager : public foundation::Object {
    VL_OBJECT(PresetManager, foundation::Object)
public:
    struct GroupsEdition {
        enum class Kind { inserted, removed, reloaded, selection };
        Kind kind{Kind::reloaded};
        // Inserted: in the list after the insert; removed: in the list before the removal.
        foundation::IndexSet indexes;

        bool operator==(const GroupsEdition&) const = default;
    };

    static inline const foundation::NotificationName didChangeGroupsNotification =
        "PresetManagerDidChangeGroupsNotification";

    // Made, and its store read, on first use.
    static const foundation::Ref<PresetManager>& shared();
    // The change a didChangeGroupsNotification carries; none for any other notification.
    static std::optional<GroupsEdition> groupEdition(const foundation::Notification& note);

    const std::vector<foundation::Ref<PresetGroup>>& groups() const { return m_groups; }
    // Before the group at the index; the count appends. An index past the count refuses the whole insert.
    bool insertGroups(const std::vector<foundation::Ref<PresetGroup>>& groups, std::size_t index);
    // Removes the groups at the indexes; indexes past the end are ignored.
    void removeGroups(const foundation::IndexSet& indexes);
    // The first group that holds the preset; none when no group does.
    foundation::Ref<PresetGroup> groupHolding(const foundation::Ref<PresetItem>& preset) const;

    const std::vector<foundation::Ref<EquatableObject>>& selectedItems() const { return m_selectedItems; }
    void setSelectedItems(std::vector<foundation::Ref<EquatableObject>> items);

    // Writes the groups to the store; throws foundation::Error when that fails (the groups stay as they
    // are in memory, still unsaved). Groups that the store could not read back (over its limits of size,
    // counts or text length) are not written: the change since the last save or load is undone, the groups
    // reloaded as they were, and the error says why.
    void save();
    // Whether something changed since the last save or load: the window saves then when it closes.
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    // Saves when there are unsaved changes; a failure is logged, not thrown.
    void saveIfNeeded();
    // Replaces the groups by the store's (none when there is no store) and empties the selection. A store
    // that cannot be read is set aside first, the groups are left empty, and the error is thrown.
    void load();

    std::string storagePath() const;

protected:
    PresetManager() = default;
    void didInit() override;
    void deinit() override;

private:
    friend struct foundation::Access;
    void post(GroupsEdition edition);
    // Drops from the selection what is no longer the manager's; posts when that changed it.
    void pruneSelection();
    std::vector<foundation::Ref<EquatableObject>>
    ownItems(std::vector<foundation::Ref<EquatableObject>> items) const;
    void modelDidChange(const foundation::Notification& note);

    std::vector<foundation::Ref<PresetGroup>> m_groups;
    std::vector<foundation::Ref<EquatableObject>> m_selectedItems;
    bool m_hasUnsavedChanges{false};
    bool m_storeIsUnreadable{false};
    // The store's content as last saved or loaded, which an undone change goes back to.
    std::string m_savedText;
    std::vector<foundation::Ref<foundation::ObserverToken>> m_observers;
};

} // namespace ledgerine
