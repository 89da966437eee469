/*
 * Holds the preset groups and the shared selection in memory and moves the groups to and from a
 * JSON store. Edits to the group list go through the manager, while edits inside groups and
 * presets reach it as notifications; both set m_hasUnsavedChanges, which save() and load() clear.
 * The selection is filtered against the current groups, so the group list has to be updated before
 * the selection is pruned. m_savedText remembers the last good content for undoing a change that
 * cannot be stored, and m_storeIsUnreadable blocks saving over a file that could be neither read
 * nor set aside.
 */
#include <ledgerine/presets/PresetManager.h>

#include <ledgerine/DebugLogger.h>
#include <ledgerine/StoreNotices.h>
#include <ledgerine/presets/PresetFile.h>

#include <quillet/CollectionHelpers.h>

#include <foundation/AppFolders.h>
#include <foundation/Data.h>
#include <foundation/Error.h>
#include <foundation/FileManager.h>
#include <foundation/URL.h>

#include <algorithm>

namespace ledgerine {

namespace {

constexpr const char* groupsEditionKey = "groupsEdition";

} // namespace

const foundation::Ref<PresetManager>& PresetManager::shared() {
    // Lives as long as the program, with its observations.
    static const foundation::Ref<PresetManager>* manager = [] {
        auto* ref = new foundation::Ref<PresetManager>(foundation::make<PresetManager>());
        // A failed load still leaves a usable manager with no groups, so the error is only logged
        // and the manager is returned all the same.
        try {
            (*ref)->load();
        } catch (const foundation::Error& error) {
            DebugLogger::shared().log([&] { return "Presets not loaded: " + error.description(); });
        }
        return ref;
    }();
    return *manager;
}

std::optional<PresetManager::GroupsEdition>
PresetManager::groupEdition(const foundation::Notification& note) {
    if (note.name != didChangeGroupsNotification) return std::nullopt;
    if (const auto* edition = note.value<GroupsEdition>(groupsEditionKey)) return *edition;
    return std::nullopt;
}

void PresetManager::didInit() {
    Object::didInit();
    auto& center = foundation::NotificationCenter::defaultCenter();
    const foundation::Weak<PresetManager> weak = weakSelf<PresetManager>();
    for (const auto& name :
         {PresetGroup::didChangePresetsNotification, PresetGroup::didChangeInfoNotification,
          PresetItem::didChangeInfoNotification, PresetItem::didChangeEntriesNotification}) {
        // No object is given, because groups and presets come and go and are not registered one by
        // one. The closure holds the manager weakly: a strong reference kept by the notification
        // center would keep the manager alive, and deinit(), which removes the observers, would
        // not be reached.
        m_observers.push_back(
            center.addObserver(name, nullptr, nullptr, [weak](const foundation::Notification& note) {
                if (auto self = weak.lock()) self->modelDidChange(note);
            }));
    }
}

void PresetManager::deinit() {
    for (const auto& token : m_observers)
        foundation::NotificationCenter::defaultCenter().removeObserver(token);
    m_observers.clear();
    Object::deinit();
}

void PresetManager::modelDidChange(const foundation::Notification& note) {
    m_hasUnsavedChanges = true;
    // Only a change in a group's list of presets can leave a selected preset without a group; new
    // names, details or entries cannot. After an insert the pruning finds nothing to drop and
    // posts nothing.
    if (note.name == PresetGroup::didChangePresetsNotification) pruneSelection();
}

bool PresetManager::insertGroups(const std::vector<foundation::Ref<PresetGroup>>& groups, std::size_t index) {
    if (index > m_groups.size()) return false;
    std::vector<foundation::Ref<PresetGroup>> added = groups;
    std::erase(added, nullptr);
    if (added.empty()) return true;
    m_groups.insert(m_groups.begin() + static_cast<std::ptrdiff_t>(index), added.begin(), added.end());
    m_hasUnsavedChanges = true;
    post({GroupsEdition::Kind::inserted, foundation::IndexSet(foundation::Range{index, added.size()})});
    return true;
}

void PresetManager::removeGroups(const foundation::IndexSet& indexes) {
    foundation::IndexSet removed;
    for (std::size_t index : indexes) {
        // As in PresetGroup::removePresets(), the early stop needs ascending indexes: with two
        // groups, {0, 5} is cut to {0}.
        if (index >= m_groups.size()) break;
        removed.insert(index);
    }
    if (removed.isEmpty()) return;
    quillet::remove(m_groups, removed);
    m_hasUnsavedChanges = true;
    post({GroupsEdition::Kind::removed, removed});
    // This comes after the groups are gone from m_groups, since ownItems() tests against that
    // list. Selected presets of a removed group are dropped too, because groupHolding() no longer
    // finds them.
    pruneSelection();
}

foundation::Ref<PresetGroup> PresetManager::groupHolding(const foundation::Ref<PresetItem>& preset) const {
    for (const auto& group : m_groups) {
        if (group->containsPreset(preset)) return group;
    }
    return nullptr;
}

std::vector<foundation::Ref<EquatableObject>>
PresetManager::ownItems(std::vector<foundation::Ref<EquatableObject>> items) const {
    std::erase_if(items, [&](const foundation::Ref<EquatableObject>& item) {
        if (auto group = foundation::dynamicCast<PresetGroup>(item))
            return std::find(m_groups.begin(), m_groups.end(), group) == m_groups.end();
        if (auto preset = foundation::dynamicCast<PresetItem>(item)) return groupHolding(preset) == nullptr;
        // An item that is neither a group nor a preset cannot belong to the manager.
        return true;
    });
    return items;
}

void PresetManager::setSelectedItems(std::vector<foundation::Ref<EquatableObject>> items) {
    // Filtering comes before the comparison, so writing a selected group plus a foreign item over
    // a selection of just that group changes nothing and posts nothing. The selection is not part
    // of the store, so m_hasUnsavedChanges is left alone.
    items = ownItems(std::move(items));
    if (items == m_selectedItems) return;
    m_selectedItems = std::move(items);
    post({GroupsEdition::Kind::selection, {}});
}

void PresetManager::pruneSelection() {
    setSelectedItems(m_selectedItems);
}

void PresetManager::post(GroupsEdition edition) {
    foundation::NotificationCenter::defaultCenter().post(didChangeGroupsNotification, selfRef(),
                                                         {{groupsEditionKey, std::move(edition)}});
}

std::string PresetManager::storagePath() const {
    return foundation::AppFolders::dataFolder() + "/Presets/Presets.json";
}

void PresetManager::save() {
    const std::string path = storagePath();
    if (m_storeIsUnreadable)
        throw foundation::Error(foundation::Error::Code::fileExists,
                                path + " could not be read nor set aside, and is kept as it is");
    const std::string text = PresetFile(std::nullopt, m_groups).encode();
    try {
        // A trial read of the text about to be written; its result is dropped, as only a throw
        // matters. It runs before the file is touched, so the store on disk keeps its last good
        // content when the new text is refused.
        PresetFile::fromData(text);
    } catch (const foundation::Error& error) {
        m_groups = m_savedText.empty() ? std::vector<foundation::Ref<PresetGroup>>()
                                       : PresetFile::fromData(m_savedText).groups();
        // Decoding m_savedText builds new group and preset objects, so the old selection would
        // point at objects the manager no longer holds. References to groups or presets kept
        // elsewhere are outdated too, which the reloaded notice tells observers.
        m_selectedItems.clear();
        m_hasUnsavedChanges = false;
        post({GroupsEdition::Kind::reloaded, {}});
        throw foundation::Error(foundation::Error::Code::fileTooLarge,
                                "the presets would be more than their store can read back (" +
                                    std::string(error.context()) + "), so the last change is undone");
    }
    foundation::FileManager::createDirectory(foundation::AppFolders::dataFolder() + "/Presets");
    foundation::FileManager::writeAtomically(path, text);
    // Set only once the write has succeeded. If creating the folder or writing throws, m_savedText
    // still matches the last save or load and the changes stay marked as unsaved.
    m_savedText = text;
    m_hasUnsavedChanges = false;
}

void PresetManager::saveIfNeeded() {
    if (!m_hasUnsavedChanges) return;
    try {
        save();
    } catch (const foundation::Error& error) {
        // After a failed write the flag is still set, so the next call tries again. After a
        // refused trial read save() has already undone the change and cleared the flag.
        DebugLogger::shared().log([&] { return "Presets not saved: " + error.description(); });
    }
}

void PresetManager::load() {
    const std::string path = storagePath();
    std::vector<foundation::Ref<PresetGroup>> groups;
    std::optional<foundation::Error> failure;
    std::optional<foundation::Data> data;
    if (foundation::FileManager::fileExists(path)) {
        try {
            // A file over the size limit is caught below without being rethrown and leaves data
            // empty, so it is treated like a file with bad content and set aside.
            data = foundation::FileManager::contents(path, PresetFile::Limits{}.maxBytes);
        } catch (const foundation::Error& error) {
            // A store that cannot be opened (its permissions) may hold good presets: it stays where it is,
            // and is not saved over, as the other stores do.
            if (error.code() != foundation::Error::Code::fileTooLarge) {
                m_storeIsUnreadable = true;
                m_groups.clear();
                m_savedText.clear();
                m_selectedItems.clear();
                m_hasUnsavedChanges = false;
                DebugLogger::shared().log([&] { return "Presets store not opened: " + error.description(); });
                post({GroupsEdition::Kind::reloaded, {}});
                throw;
            }
        }
        try {
            if (!data) throw foundation::Error(foundation::Error::Code::fileTooLarge, path);
            groups = PresetFile::fromData(
                         std::string_view(reinterpret_cast<const char*>(data->data()), data->size()))
                         .groups();
        } catch (const foundation::Error& error) {
            // Kept rather than thrown at once, so that the manager is first reset to no groups and
            // its observers are told. The last line of load() then throws it.
            failure = error;
            try {
                const std::string aside = foundation::FileManager::moveAside(path);
                StoreNotices::didSetAside(StoreNotices::Store::presets, path, aside);
                m_storeIsUnreadable = false;
                DebugLogger::shared().log([&] { return "Unreadable presets kept as " + aside; });
            } catch (const foundation::Error& moveError) {
                // What cannot be set aside must not be written over either: saving refuses until a load
                // finds the store readable or gone.
                m_storeIsUnreadable = true;
                DebugLogger::shared().log(
                    [&] { return "Unreadable presets not set aside: " + moveError.description(); });
            }
        }
    }
    // A store that was read, or that does not exist, lifts the block on saving. After a failure
    // the flag keeps what the attempt to set the file aside decided.
    if (!failure) m_storeIsUnreadable = false;
    m_groups = std::move(groups);
    // Encoded afresh from the groups instead of kept from the file, so there is a text to go back
    // to even without a store: it then decodes to an empty list.
    m_savedText = PresetFile(std::nullopt, m_groups).encode();
    m_selectedItems.clear();
    m_hasUnsavedChanges = false;
    post({GroupsEdition::Kind::reloaded, {}});
    if (failure) throw *failure;
}

} // namespace ledgerine
