#pragma once

#include <ledgerine/location/LocationItem.h>

#include <foundation/IndexSet.h>
#include <foundation/Notification.h>
#include <foundation/Object.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ledgerine {

// The favourite places, in the user's order, and which one is selected. Stored under the data folder
// ("LocationFavorites.json"), written atomically by save(). A store whose content cannot be read is kept
// aside as "<name>.bad" (or ".bad.N", the first number free) and the list starts empty; a store that cannot
// even be opened also gives an empty list, and save() then refuses to replace it. Nothing the user had is
// overwritten.
//
// Row indexes come from the interface and may be stale: an edit with an index outside the list changes
// nothing and answers false. Every change posts didChangeItemsNotification with the manager as object and
// the edition in the user info, on the poster's thread (the windows edit on the main thread).
class LocationManager : public foundation::Object {
    VL_OBJECT(LocationManager, foundation::Object)
public:
    static inline const foundation::NotificationName didChangeItemsNotification =
        "LocationManagerDidChangeItemsNotification";

    struct Inserted {
        foundation::IndexSet indexes;
    };
    struct Removed {
        foundation::IndexSet indexes;
    };
    struct Moved {
        foundation::IndexSet indexes;
        std::size_t row;
    };
    struct Reloaded {};         // the whole list changed (loaded)
    struct SelectionChanged {}; // only the selected item changed
    using ItemEdition = std::variant<Inserted, Removed, Moved, Reloaded, SelectionChanged>;

    static constexpr std::size_t maximumItems = 10000;

    // Reads the store on first use.
    static const foundation::Ref<LocationManager>& shared();
    // The edition a change notification carries; none for another notification.
    static std::optional<ItemEdition> itemEdition(const foundation::Notification& note);

    std::vector<foundation::Ref<LocationItem>> items() const;
    std::size_t count() const;
    foundation::Ref<LocationItem> selectedItem() const;
    // An item not in the list selects nothing.
    void setSelectedItem(const foundation::Ref<LocationItem>& item);

    // Before the item at the index; the count appends. False (nothing changed) beyond the count or past
    // maximumItems.
    bool insertItems(const std::vector<foundation::Ref<LocationItem>>& items, std::size_t index);
    // Removing the selected item clears the selection.
    bool removeItems(const foundation::IndexSet& indexes);
    // So that the moved items, in their order, stand before the item that was at the row (the count: at
    // the end). The edition reports the indexes and the row as asked.
    bool moveItems(const foundation::IndexSet& indexes, std::size_t row);

    // Writes the list and the selection. Throws foundation::Error when writing fails, or when the store was
    // there but could not be opened. A list the store could not read back (over its size) is not written:
    // the changes since the last save or load are undone, the list and selection reloaded as the store
    // holds them (Reloaded), and the error (fileTooLarge) says why.
    void save();
    // Replaces the list by the store's (empty when there is none) and posts Reloaded.
    void load();
    const std::string& storagePath() const { return m_path; }

    // The store's text for a list, and the list a store's text holds (throws foundation::Error on text
    // that is not such a store). The selection is the index of the selected item, when there is one.
    static std::string encode(const std::vector<foundation::Ref<LocationItem>>& items,
                              std::optional<std::size_t> selection);
    struct Contents {
        std::vector<foundation::Ref<LocationItem>> items;
        std::optional<std::size_t> selection;
    };
    static Contents decode(std::string_view text);

protected:
    // The shared manager uses the data folder's store, as the folder is when it loads; tests give a path
    // of their own.
    LocationManager();
    explicit LocationManager(std::string path);

private:
    void post(ItemEdition edition);
    // The store's contents; a store that cannot be read is set aside and reads as empty.
    Contents readStore();
    void replaceContents(Contents contents);

    std::string m_path;
    // The shared manager's store moves with the data folder when it loads.
    bool m_followsDataFolder{false};
    // The last read found a store it could not open, which save() must not replace.
    std::atomic<bool> m_storeIsUnopenable{false};
    std::mutex m_saveMutex;
    // The store's text as last read or written, which an undone change goes back to; guarded by
    // m_saveMutex.
    std::string m_storedText;
    mutable std::mutex m_mutex;
    std::vector<foundation::Ref<LocationItem>> m_items;
    foundation::Ref<LocationItem> m_selected;
};

} // namespace ledgerine
