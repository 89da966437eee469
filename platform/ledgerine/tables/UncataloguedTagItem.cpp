/*
 * Keeps one program-wide map from tag names to items made on demand: one function creates missing
 * items, the other only looks them up, and both hold the same mutex.
 */
#include <ledgerine/tables/UncataloguedTagItem.h>

#include <tagwright/Catalogue.h>

#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ledgerine {

namespace {

struct Items {
    std::mutex mutex;
    std::unordered_map<tagwright::TagName, std::unique_ptr<const tagwright::TagItem>> byName;
};

Items& items() {
    // Lives for the program: rows keep plain pointers to the items.
    static Items* const shared = new Items;
    return *shared;
}

} // namespace

const tagwright::TagItem& uncataloguedTagItem(const tagwright::TagName& name, std::string_view description) {
    Items& all = items();
    std::lock_guard lock(all.mutex);
    // A new name gets a null pointer here, which the test below takes as not made yet; for a known
    // name the description is ignored.
    auto& item = all.byName[name];
    if (!item) {
        tagwright::TagItem::Row row{name};
        row.index = std::numeric_limits<std::size_t>::max();
        row.displayName = description.empty() ? std::string(name.keyText()) : std::string(description);
        row.type = tagwright::TagType::string;
        item = std::make_unique<const tagwright::TagItem>(std::move(row));
    }
    // The reference outlives the lock because entries are never erased or replaced.
    return *item;
}

const tagwright::TagItem* findUncataloguedTagItem(const tagwright::TagName& name) {
    Items& all = items();
    std::lock_guard lock(all.mutex);
    const auto found = all.byName.find(name);
    return found == all.byName.end() ? nullptr : found->second.get();
}

} // namespace ledgerine
