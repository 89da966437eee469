#pragma once

#include <ledgerine/keywords/KeywordItem.h>

#include <foundation/IndexSet.h>
#include <foundation/Notification.h>
#include <foundation/Object.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ledgerine {

// The keyword hierarchy: the top-level keywords in the user's order, and the one keyword that is
// selected. Stored under the data folder ("Keywords.json", encode() below), written atomically by
// save(). A store whose content cannot be read is kept aside ("<name>.bad", never over an earlier
// backup) and the tree starts empty; one that cannot even be opened is left where it is and not saved
// over. Either way nothing the user had is overwritten.
//
// A main-thread model, as its keywords are. Changes of the top level post didChangeItemsNotification
// with the manager as object and the edition in the user info; changes below the top are the keywords'
// own notices. Setting the selection to another keyword posts the Unchanged edition (the tree is as it
// was); setting it to the keyword it holds posts nothing, so that views which read the selection back on
// every notice do not call each other without end.
class KeywordManager : public foundation::Object {
    VL_OBJECT(KeywordManager, foundation::Object)
public:
    static inline const foundation::NotificationName didChangeItemsNotification =
        "KeywordManagerDidChangeItemsNotification";

    struct Inserted {
        foundation::IndexSet indexes;
    };
    struct Removed {
        foundation::IndexSet indexes;
    };
    struct Reloaded {};  // the whole tree changed (loaded)
    struct Unchanged {}; // the tree is as it was; the selection changed
    using ItemEdition = std::variant<Inserted, Removed, Reloaded, Unchanged>;

    // A store is read only up to this size, and a save that would write more fails instead.
    static constexpr std::size_t maximumStoreBytes = 64 * 1024 * 1024;

    // Reads the store on first use.
    static const foundation::Ref<KeywordManager>& shared();
    // The edition a change notification carries; none for another notification.
    static std::optional<ItemEdition> itemEdition(const foundation::Notification& note);

    const std::vector<foundation::Ref<KeywordItem>>& items() const { return m_items; }
    // Every keyword of the tree, at every level.
    std::size_t keywordCount() const;
    // True for a keyword anywhere in this manager's tree.
    bool contains(const KeywordItem& item) const;

    // None when the selected keyword has left the tree since.
    foundation::Ref<KeywordItem> selectedItem() const;
    // A keyword that is not in the tree selects nothing.
    void setSelectedItem(const foundation::Ref<KeywordItem>& item);

    // Before the top-level keyword at the index; the count appends. False, with nothing changed, for an
    // index beyond the count or keywords that KeywordItem::insertChildren would refuse.
    bool insertItems(const std::vector<foundation::Ref<KeywordItem>>& items, std::size_t index);
    bool removeItems(const foundation::IndexSet& indexes);
    // Wherever the keyword is in the tree; false when it is not in it.
    bool removeItem(const foundation::Ref<KeywordItem>& item);

    // Writes the tree. Throws foundation::Error when writing fails.
    void save() const;
    // Replaces the tree by the store's (empty when there is none) and posts Reloaded.
    void load();
    const std::string& storagePath() const { return m_path; }

    // The store's text for a tree, and the tree a store's text holds; decode() treats the text as outside
    // input and throws foundation::Error (never a partial tree) on text that is not such a store.
    static std::string encode(const std::vector<foundation::Ref<KeywordItem>>& items);
    static std::vector<foundation::Ref<KeywordItem>> decode(std::string_view text);

protected:
    // The shared manager uses the data folder's store, as the folder is when it loads; tests give a path
    // of their own.
    KeywordManager();
    explicit KeywordManager(std::string path);

private:
    void post(ItemEdition edition);
    std::vector<foundation::Ref<KeywordItem>> readStore();
    void replaceItems(std::vector<foundation::Ref<KeywordItem>> items);

    std::string m_path;
    bool m_followsDataFolder{false};
    // Set when the store is there but cannot be opened: saving then refuses to replace it.
    bool m_storeIsUnopenable{false};
    std::vector<foundation::Ref<KeywordItem>> m_items;
    foundation::Ref<KeywordItem> m_selected;
};

} // namespace ledgerine
