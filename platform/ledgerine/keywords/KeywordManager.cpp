/*
 * Keeps the top level of the keyword tree in memory and moves it to and from a JSON store. Edits
 * check their whole input first, then change the list and the keywords' container links, and post
 * last, so observers find both in step. Reading goes from readStore() through decode() to
 * replaceItems(), which posts nothing itself; saving encodes the whole list before it touches the
 * disk. Membership is answered from the container links, so m_items and those links must change
 * together.
 */
#include <ledgerine/keywords/KeywordManager.h>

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
#include <optional>
#include <utility>

namespace ledgerine {

namespace {

using foundation::Error;
using foundation::Ref;

constexpr const char* kStoreName = "Keywords.json";
constexpr const char* kManagerEditionKey = "edition";
constexpr const char* kFormatName = "velloran.keywords";
constexpr int kStoreVersion = 1;

[[noreturn]] void corrupt(const std::string& what) {
    throw Error(Error::Code::corruptData, "keywords: " + what);
}

nlohmann::json encodeItem(const KeywordItem& item) {
    nlohmann::json children = nlohmann::json::array();
    for (const auto& child : item.children())
        children.push_back(encodeItem(*child));
    return {{"name", item.name()},
            {"isHeader", item.isHeader()},
            {"isPerson", item.isPerson()},
            {"synonyms", item.synonyms()},
            {"children", std::move(children)}};
}

// The level is 1 for a top-level keyword and grows by one per list of children. It is checked
// before the entry is looked at, so level 101 throws instead of recursing further.
Ref<KeywordItem> decodeItem(const nlohmann::json& entry, std::size_t level) {
    if (level > KeywordItem::maximumDepth)
        corrupt("keywords nested deeper than " + std::to_string(KeywordItem::maximumDepth) + " levels");
    if (!entry.is_object()) corrupt("a keyword is not an object");
    auto name = entry.find("name");
    if (name == entry.end() || !name->is_string()) corrupt("a keyword without a \"name\" text");
    using foundation::JSONCoding;
    auto synonyms = JSONCoding::decodeOptionalField<std::vector<std::string>>(entry, "synonyms");
    std::vector<Ref<KeywordItem>> children;
    if (auto list = entry.find("children"); list != entry.end()) {
        if (!list->is_array()) corrupt("\"children\" is not a list");
        children.reserve(list->size());
        for (const auto& child : *list)
            children.push_back(decodeItem(child, level + 1));
    }
    return foundation::make<KeywordItem>(
        name->get<std::string>(), JSONCoding::decodeOptionalField<bool>(entry, "isHeader").value_or(false),
        JSONCoding::decodeOptionalField<bool>(entry, "isPerson").value_or(false),
        std::move(synonyms).value_or(std::vector<std::string>{}), std::move(children));
}

} // namespace

// The path made here serves the first read by shared(); the flag makes load() work it out again,
// so a later change of the data folder is followed.
KeywordManager::KeywordManager() : KeywordManager(foundation::AppFolders::dataFolder() + "/" + kStoreName) {
    m_followsDataFolder = true;
}

KeywordManager::KeywordManager(std::string path) : m_path(std::move(path)) {}

const Ref<KeywordManager>& KeywordManager::shared() {
    static const Ref<KeywordManager> manager = [] {
        auto made = foundation::make<KeywordManager>();
        // No notice here: an observer answering it would come back into this initialisation.
        made->replaceItems(made->readStore());
        return made;
    }();
    return manager;
}

std::optional<KeywordManager::ItemEdition> KeywordManager::itemEdition(const foundation::Notification& note) {
    if (note.name != didChangeItemsNotification) return std::nullopt;
    if (const auto* edition = note.value<ItemEdition>(kManagerEditionKey)) return *edition;
    return std::nullopt;
}

std::size_t KeywordManager::keywordCount() const {
    std::size_t total = 0;
    for (const auto& item : m_items)
        total += item->count();
    return total;
}

// Climbs to the topmost ancestor and asks which object holds it, so the cost is the keyword's
// depth, not the size of the tree. Under a detached parent the climb ends at a keyword this
// manager does not hold.
bool KeywordManager::contains(const KeywordItem& item) const {
    const KeywordItem* top = &item;
    for (auto up = item.parent(); up; up = up->parent())
        top = up.get();
    return top->container().get() == this;
}

// Membership is checked at each call because a keyword below the top can leave through its
// parent's removeChildren(), which does not reset m_selected.
Ref<KeywordItem> KeywordManager::selectedItem() const {
    return m_selected && contains(*m_selected) ? m_selected : nullptr;
}

void KeywordManager::setSelectedItem(const Ref<KeywordItem>& item) {
    Ref<KeywordItem> selected = item && contains(*item) ? item : nullptr;
    // The comparison is with selectedItem(), not m_selected. If the held keyword has left the tree
    // and none is asked for, both sides are none: the stale reference is dropped without a notice.
    if (selected == selectedItem()) {
        m_selected = std::move(selected);
        return;
    }
    m_selected = std::move(selected);
    post(Unchanged{});
}

bool KeywordManager::insertItems(const std::vector<Ref<KeywordItem>>& items, std::size_t index) {
    if (items.empty() || index > m_items.size()) return false;
    // Nothing changes until every keyword has passed. The inner loop catches the same object given
    // twice: for {a, a}, canBePlaced(0) can accept both, as neither is placed yet.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i] || !items[i]->canBePlaced(0)) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (items[j] == items[i]) return false;
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), items.begin(), items.end());
    for (const auto& item : items)
        item->placeIn(KeywordPlacement(), selfRef());
    // The indexes are positions in the new list: two keywords inserted at 3 are reported as 3 and
    // 4.
    post(Inserted{foundation::IndexSet(foundation::Range{index, items.size()})});
    return true;
}

bool KeywordManager::removeItems(const foundation::IndexSet& indexes) {
    // The last index is the greatest, so checking it covers the whole set; the empty test comes
    // first because there is no last index to read then.
    if (indexes.isEmpty() || *indexes.last() >= m_items.size()) return false;
    // Released while the indexes still match the list; after the removal they would point at other
    // keywords.
    for (std::size_t index : indexes)
        m_items[index]->release(KeywordPlacement());
    quillet::remove(m_items, indexes);
    // A selected keyword that left with them no longer counts (selectedItem() answers none).
    if (m_selected && !contains(*m_selected)) m_selected = nullptr;
    post(Removed{indexes});
    return true;
}

bool KeywordManager::removeItem(const Ref<KeywordItem>& item) {
    if (!item || !contains(*item)) return false;
    // Below the top the parent does the removal and its own notice goes out, not the manager's.
    if (auto parent = item->parent()) {
        const auto& siblings = parent->children();
        auto at = std::find(siblings.begin(), siblings.end(), item);
        return parent->removeChildren(foundation::IndexSet(static_cast<std::size_t>(at - siblings.begin())));
    }
    auto at = std::find(m_items.begin(), m_items.end(), item);
    return removeItems(foundation::IndexSet(static_cast<std::size_t>(at - m_items.begin())));
}

void KeywordManager::save() const {
    const std::string text = encode(m_items);
    try {
        if (m_storeIsUnopenable)
            throw Error(Error::Code::fileWriteFailed, m_path + " could not be read, and is not replaced");
        // decode() has the same limit, so a larger file could be written but not read back.
        // Exactly 67108864 bytes still passes.
        if (text.size() > maximumStoreBytes)
            throw Error(Error::Code::fileTooLarge, m_path + " (" + std::to_string(text.size()) + " bytes)");
        const auto folder = std::filesystem::path(m_path).parent_path();
        if (folder.empty() || folder.string() == foundation::AppFolders::dataFolder())
            foundation::AppFolders::createdDataFolder();
        else
            foundation::FileManager::createDirectory(folder.string());
        foundation::FileManager::writeAtomically(m_path, text);
    } catch (const Error& error) {
        DebugLogger::shared().log(
            [&] { return "Keywords not saved to " + m_path + ": " + error.description(); });
        throw;
    }
}

void KeywordManager::load() {
    if (m_followsDataFolder) m_path = foundation::AppFolders::dataFolder() + "/" + kStoreName;
    // The store is read in full before the present tree is let go, so an exception from
    // readStore() leaves the tree as it was.
    replaceItems(readStore());
    post(Reloaded{});
}

std::vector<Ref<KeywordItem>> KeywordManager::readStore() {
    static constexpr StoreFileTexts texts{"Keyword store",
                                          "the keywords start empty and are not saved over it",
                                          "the keywords start empty", StoreNotices::Store::keywords};
    return readStoreFile<std::vector<Ref<KeywordItem>>>(m_path, maximumStoreBytes, texts, m_storeIsUnopenable,
                                                        [](std::string_view text) { return decode(text); });
}

void KeywordManager::replaceItems(std::vector<Ref<KeywordItem>> items) {
    // Old keywords are released first, so none keeps this manager as container after leaving the
    // list. No canBePlaced() test is made: both callers pass what readStore() returned, and
    // decodeItem() has checked its depth.
    for (const auto& item : m_items)
        item->release(KeywordPlacement());
    m_items = std::move(items);
    for (const auto& item : m_items)
        item->placeIn(KeywordPlacement(), selfRef());
    m_selected = nullptr;
}

std::string KeywordManager::encode(const std::vector<Ref<KeywordItem>>& items) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : items) {
        if (!item) throw Error(Error::Code::invalidArgument, "keywords: no item");
        list.push_back(encodeItem(*item));
    }
    nlohmann::json store = {{"format", kFormatName}, {"version", kStoreVersion}, {"items", std::move(list)}};
    return foundation::JSONValue::serialize(store, true);
}

std::vector<Ref<KeywordItem>> KeywordManager::decode(std::string_view text) {
    // Counting the store object as 1 and its list as 2, a keyword at level n is 2n + 1 and its
    // lists 2n + 2: 201 and 202 for level 100. The limit of 204 leaves room for level 101, which
    // decodeItem() then refuses with its own message.
    foundation::JSONValue::Limits limits;
    limits.maxBytes = maximumStoreBytes;
    // A keyword and its list of children are two levels; the store's object and list two more.
    limits.maxDepth = 2 * KeywordItem::maximumDepth + 4;
    const nlohmann::json store = foundation::JSONValue::parse(text, limits);
    if (!store.is_object()) corrupt("not an object");
    auto format = store.find("format");
    if (format == store.end() || *format != kFormatName) corrupt("not a keyword store");
    auto version = store.find("version");
    if (version == store.end()) corrupt("missing \"version\"");
    // Read as long long so that a huge number is compared as it is: 4294967297 cut to 32 bits
    // would be 1 and pass.
    if (foundation::JSONCoding::decodeValue<long long>(*version, "version") != kStoreVersion)
        throw Error(Error::Code::unsupportedVersion, "keywords: version " + version->dump());
    auto list = store.find("items");
    if (list == store.end() || !list->is_array()) corrupt("\"items\" is not a list");
    std::vector<Ref<KeywordItem>> items;
    items.reserve(list->size());
    for (const auto& entry : *list)
        items.push_back(decodeItem(entry, 1));
    return items;
}

void KeywordManager::post(ItemEdition edition) {
    foundation::NotificationCenter::defaultCenter().post(didChangeItemsNotification, selfRef(),
                                                         {{kManagerEditionKey, std::move(edition)}});
}

} // namespace ledgerine
