/*
 * Keeps the favourite places and the selected one in memory and mirrors them in a JSON store. An
 * edit checks its arguments and changes the list under m_mutex, then posts its edition once the
 * lock is released, so that observers can call back in. Edits do not touch the disk: save()
 * encodes the list, tries decoding the text and writes it, while load() and shared() go through
 * readStore() and replaceContents(). Where both mutexes are held, m_saveMutex is taken before
 * m_mutex.
 */
#include <ledgerine/location/LocationManager.h>

#include <ledgerine/DebugLogger.h>
#include <ledgerine/StoreFile.h>

#include <quillet/CollectionHelpers.h>

#include <foundation/AppFolders.h>
#include <foundation/Error.h>
#include <foundation/FileManager.h>
#include <foundation/JSONCoding.h>
#include <foundation/JSONValue.h>
#include <foundation/NotificationCenter.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <unordered_set>
#include <utility>

namespace ledgerine {

namespace {

using foundation::Error;

constexpr const char* kFavoritesStoreName = "LocationFavorites.json";
// post() stores the edition under this key and itemEdition() looks it up there.
constexpr const char* kLocationEditionKey = "edition";
// decode() accepts exactly this number, so raising it makes existing stores fail with
// unsupportedVersion unless decode() learns to read them.
constexpr int kFavoritesStoreVersion = 1;
// Far above what maximumItems favourites with long names take, so that the reader is never asked to
// build a huge value from a file someone else put there.
constexpr std::size_t kMaxStoreBytes = 16 * 1024 * 1024;
// Commas and opening brackets of one stored item, with room to spare; a text with more than that for
// maximumItems cannot be a store, and is refused before a value is built from it.
constexpr std::size_t kMaxTokensPerItem = 32;

[[noreturn]] void corruptFavorites(const std::string& what) {
    throw Error(Error::Code::corruptData, "favourite places: " + what);
}

// What the store could not read back is refused on the way in, so that saving never writes a store that
// the next start would set aside.
bool isStorable(const foundation::Ref<LocationItem>& item) {
    // The null test must come first; insertItems() later dereferences the items without testing
    // them again.
    return item && item->location().isValid();
}

// The reference points into the JSON object and is good only as long as that object lives, so
// decode() copies the name out of it.
const std::string& requireString(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) corruptFavorites(std::string("missing \"") + key + "\"");
    if (!it->is_string()) corruptFavorites(std::string("\"") + key + "\" is not a string");
    return it->get_ref<const std::string&>();
}

} // namespace

// The flag makes load() work out the path again; a manager given its own path keeps it.
LocationManager::LocationManager()
    : LocationManager(foundation::AppFolders::dataFolder() + "/" + kFavoritesStoreName) {
    m_followsDataFolder = true;
}

LocationManager::LocationManager(std::string path) : m_path(std::move(path)) {}

// Callers that arrive during the first call wait until the store is read. If reading throws, the
// static stays uninitialised and the next call tries again.
const foundation::Ref<LocationManager>& LocationManager::shared() {
    static const foundation::Ref<LocationManager> manager = [] {
        auto made = foundation::make<LocationManager>();
        // No notice here: an observer answering it would come back into this initialisation.
        made->replaceContents(made->readStore());
        return made;
    }();
    return manager;
}

std::optional<LocationManager::ItemEdition>
LocationManager::itemEdition(const foundation::Notification& note) {
    if (note.name != didChangeItemsNotification) return std::nullopt;
    if (const auto* edition = note.value<ItemEdition>(kLocationEditionKey)) return *edition;
    return std::nullopt;
}

// The list is a copy, but its items are the manager's own, so renaming one of them shows in the
// manager too.
std::vector<foundation::Ref<LocationItem>> LocationManager::items() const {
    std::lock_guard lock(m_mutex);
    return m_items;
}

std::size_t LocationManager::count() const {
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

foundation::Ref<LocationItem> LocationManager::selectedItem() const {
    std::lock_guard lock(m_mutex);
    return m_selected;
}

void LocationManager::setSelectedItem(const foundation::Ref<LocationItem>& item) {
    {
        std::lock_guard lock(m_mutex);
        foundation::Ref<LocationItem> selected;
        // The match is by identifier, and the list's own item is kept rather than the one passed
        // in. A null item clears the selection.
        if (item) {
            auto it = std::find_if(
                m_items.begin(), m_items.end(),
                [&](const foundation::Ref<LocationItem>& candidate) { return *candidate == *item; });
            if (it != m_items.end()) selected = *it;
        }
        // Selecting the same item again, or clearing when nothing is selected, posts nothing.
        if (selected == m_selected) return;
        m_selected = std::move(selected);
    }
    post(SelectionChanged{});
}

bool LocationManager::insertItems(const std::vector<foundation::Ref<LocationItem>>& items,
                                  std::size_t index) {
    if (items.empty() || !std::all_of(items.begin(), items.end(), isStorable)) return false;
    {
        std::lock_guard lock(m_mutex);
        // The list never exceeds maximumItems, so the subtraction cannot wrap. With 9990 places
        // listed, 10 more fit and 11 are refused as a whole.
        if (index > m_items.size() || items.size() > maximumItems - m_items.size()) return false;
        // The store keeps identifiers unique; an item already listed would make it unreadable.
        std::unordered_set<foundation::UUID> identifiers;
        for (const auto& item : m_items)
            identifiers.insert(item->identifier());
        // The set grows as it checks, so it also catches an identifier given twice within the new
        // items. The list is untouched until all have passed.
        for (const auto& item : items)
            if (!identifiers.insert(item->identifier()).second) return false;
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), items.begin(), items.end());
    }
    post(Inserted{foundation::IndexSet(foundation::Range{index, items.size()})});
    return true;
}

bool LocationManager::removeItems(const foundation::IndexSet& indexes) {
    {
        std::lock_guard lock(m_mutex);
        // The empty test comes before last() is dereferenced. The last index is the highest, so
        // this one comparison covers the whole set: in a list of 5, the indexes 1 and 5 are
        // refused together.
        if (indexes.isEmpty() || *indexes.last() >= m_items.size()) return false;
        // This must run before the removal, while the indexes still match the rows. The cleared
        // selection gets no SelectionChanged of its own; observers learn of it through Removed.
        if (m_selected && indexes.contains(static_cast<std::size_t>(
                              std::find(m_items.begin(), m_items.end(), m_selected) - m_items.begin())))
            m_selected = nullptr;
        quillet::remove(m_items, indexes);
    }
    post(Removed{indexes});
    return true;
}

// The selection needs no adjusting, because it is held as a reference to the item and not as a
// row.
bool LocationManager::moveItems(const foundation::IndexSet& indexes, std::size_t row) {
    {
        std::lock_guard lock(m_mutex);
        if (!quillet::moveChanging(m_items, indexes, row)) return false;
    }
    post(Moved{indexes, row});
    return true;
}

void LocationManager::save() {
    const auto logFailure = [this](const Error& error) {
        DebugLogger::shared().log(
            [&] { return "Favourite places not saved to " + m_path + ": " + error.description(); });
    };
    // Carries the refusal out of the locked block, so that the notice and the throw come after
    // m_saveMutex is released.
    std::optional<Error> refused;
    {
        // Held across the snapshot and the write, so that two saves cannot land in the other order.
        std::lock_guard saving(m_saveMutex);
        std::string text;
        {
            // The selected row and the text are taken under one lock, or an edit in between could
            // make the row point at another place. The lock ends before the disk work, so readers
            // do not wait for it.
            std::lock_guard lock(m_mutex);
            std::optional<std::size_t> selection;
            if (m_selected) {
                auto it = std::find(m_items.begin(), m_items.end(), m_selected);
                if (it != m_items.end()) selection = static_cast<std::size_t>(it - m_items.begin());
            }
            text = encode(m_items, selection);
        }
        try {
            // The flag holds until a later load() finds that the store can be opened.
            if (m_storeIsUnopenable)
                throw Error(Error::Code::fileWriteFailed, m_path + " could not be read, and is not replaced");
            // What the next start could not read back would be set aside whole: it is not written.
            try {
                decode(text);
            } catch (const Error& error) {
                refused = Error(Error::Code::fileTooLarge,
                                "the favourite places would be more than their store can read back (" +
                                    error.context() + "), so the last change is undone");
            }
            if (!refused) {
                // The target folder has to exist before the file is written; the data folder is
                // created through AppFolders, another one directly.
                const auto folder = std::filesystem::path(m_path).parent_path();
                if (folder.empty() || folder.string() == foundation::AppFolders::dataFolder())
                    foundation::AppFolders::createdDataFolder();
                else
                    foundation::FileManager::createDirectory(folder.string());
                foundation::FileManager::writeAtomically(m_path, text);
                // Updated only after the write succeeded, so an undo goes back to text that really
                // reached the disk.
                m_storedText = std::move(text);
                return;
            }
        } catch (const Error& error) {
            // Here the write failed or was not allowed: the edits stay in memory and a later
            // save() can try again. Only a list the store could not read back is undone, below.
            logFailure(error);
            throw;
        }
        // With no stored text the undo gives an empty list. Otherwise decode() makes new items
        // with the same identifiers, so an item a caller still holds compares equal to the listed
        // one but is a separate object.
        logFailure(*refused);
        // The user must not go on believing the change was kept: the list goes back to what the store holds.
        replaceContents(m_storedText.empty() ? Contents() : decode(m_storedText));
    }
    // Outside the save's lock, so that an observer may save again.
    post(Reloaded{});
    throw *refused;
}

void LocationManager::load() {
    if (m_followsDataFolder) {
        // The data folder follows the environment (tests point it elsewhere); the path is only written when
        // it really moved, so that readers of storagePath() never race with an equal assignment.
        std::string path = foundation::AppFolders::dataFolder() + "/" + kFavoritesStoreName;
        if (path != m_path) {
            std::lock_guard saving(m_saveMutex);
            m_path = std::move(path);
        }
    }
    // Edits made since the last save are dropped here.
    replaceContents(readStore());
    post(Reloaded{});
}

LocationManager::Contents LocationManager::readStore() {
    static constexpr StoreFileTexts texts{"Favourite places store",
                                          "the list starts empty and is not saved over it",
                                          "the list starts empty", StoreNotices::Store::places};
    bool unopenable = false;
    std::string storedText;
    Contents contents = readStoreFile<Contents>(m_path, kMaxStoreBytes, texts, unopenable,
                                                [&storedText](std::string_view text) {
                                                    // Decoding comes first, so text that decode()
                                                    // refuses is not remembered as something an undo
                                                    // could go back to.
                                                    Contents read = decode(text);
                                                    storedText = text;
                                                    return read;
                                                });
    m_storeIsUnopenable = unopenable;
    // The lock is taken here, so a caller must not already hold m_saveMutex, which is not
    // recursive.
    std::lock_guard saving(m_saveMutex);
    m_storedText = std::move(storedText);
    return contents;
}

// Posts nothing itself; load() and save() send Reloaded afterwards, and shared() stays silent.
void LocationManager::replaceContents(Contents contents) {
    std::lock_guard lock(m_mutex);
    m_items = std::move(contents.items);
    // The row refers to the new list, so the items are assigned first. It is not checked again, as
    // decode() lets through only a row inside the list.
    m_selected = contents.selection ? m_items[*contents.selection] : nullptr;
}

std::string LocationManager::encode(const std::vector<foundation::Ref<LocationItem>>& items,
                                    std::optional<std::size_t> selection) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : items) {
        // A null item is an error here rather than skipped, since skipping it would shift the rows
        // and the selection with them.
        if (!item) throw Error(Error::Code::invalidArgument, "favourite places: no item");
        list.push_back({{"id", item->identifier().uuidString()},
                        {"name", item->name()},
                        {"location", item->location()}});
    }
    nlohmann::json store = {{"version", kFavoritesStoreVersion}, {"items", std::move(list)}};
    // A row outside the list is left out, because decode() would refuse the whole store for it:
    // with 3 items, a selection of 3 is not written.
    if (selection && *selection < items.size()) store["selected"] = *selection;
    return foundation::JSONValue::serialize(store, true);
}

LocationManager::Contents LocationManager::decode(std::string_view text) {
    if (text.size() > kMaxStoreBytes)
        corruptFavorites("store larger than " + std::to_string(kMaxStoreBytes) + " bytes");
    // The limit comes to 10000 * 32 + 32 = 320032, the last 32 being room for the store's outer
    // object. Both this test and the size test must precede the parse they guard.
    if (foundation::JSONValue::valueCountBound(text) > maximumItems * kMaxTokensPerItem + kMaxTokensPerItem)
        corruptFavorites("more values than " + std::to_string(maximumItems) + " places hold");
    const nlohmann::json store = foundation::JSONValue::parse(text);
    if (!store.is_object()) corruptFavorites("not an object");

    auto version = store.find("version");
    if (version == store.end()) corruptFavorites("missing \"version\"");
    // Checked before the items, so that a store of another version is reported as such and not as
    // corrupt.
    if (foundation::JSONCoding::decodeValue<long long>(*version, "version") != kFavoritesStoreVersion)
        throw Error(Error::Code::unsupportedVersion, "favourite places: version " + version->dump());

    auto list = store.find("items");
    if (list == store.end() || !list->is_array()) corruptFavorites("\"items\" is not a list");
    if (list->size() > maximumItems)
        corruptFavorites("more than " + std::to_string(maximumItems) + " places");

    Contents contents;
    contents.items.reserve(list->size());
    std::unordered_set<foundation::UUID> identifiers;
    for (const auto& entry : *list) {
        if (!entry.is_object()) corruptFavorites("a place is not an object");
        const auto identifier = foundation::UUID::parse(requireString(entry, "id"));
        if (!identifier) corruptFavorites("\"id\" is not an identifier");
        if (!identifiers.insert(*identifier).second)
            corruptFavorites("identifier " + identifier->uuidString() + " listed twice");
        std::string name = requireString(entry, "name");
        auto location = entry.find("location");
        if (location == entry.end()) corruptFavorites("missing \"location\"");
        // Reading the location throws for an invalid place, so a single bad entry refuses the
        // whole store.
        contents.items.push_back(
            foundation::make<LocationItem>(*identifier, std::move(name), location->get<Location>()));
    }

    auto selected = store.find("selected");
    if (selected != store.end() && !selected->is_null()) {
        const auto index = foundation::JSONCoding::decodeValue<std::size_t>(*selected, "selected");
        if (index >= contents.items.size())
            corruptFavorites("selection " + std::to_string(index) + " outside the list");
        contents.selection = index;
    }
    return contents;
}

// Call it without m_mutex held, since an observer may ask for items() at once. The parameter's
// type matters: itemEdition() asks the notification for an ItemEdition, not for one of its
// alternatives.
void LocationManager::post(ItemEdition edition) {
    foundation::NotificationCenter::defaultCenter().post(didChangeItemsNotification, selfRef(),
                                                         {{kLocationEditionKey, std::move(edition)}});
}

} // namespace ledgerine
