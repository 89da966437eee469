/*
 * Builds tag items from catalogue rows and answers lookups from the shared catalogue, which the
 * first lookup loads. A lookup by name or engine tag gives a null pointer when nothing matches.
 * The fixed accessors at the end return references instead: they pass a position in kNamedItems to
 * named(), which resolves the whole list once and stops the program if an entry is missing.
 * Pointers and references handed out stay valid until the program ends, because the catalogue is
 * not destroyed.
 */
#include <tagwright/TagItem.h>

#include "Catalogue.h"
#include "Fatal.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace tagwright {

namespace {

// The named items and the catalogue entries behind them. The store-metadata items follow
// the iTunes-style atoms a movie file carries: the title atom for the name, the catalogue
// ID atom for the content ID, the info URL for the URL.
constexpr std::array<std::string_view, 38> kNamedItems{
    "File:FileName",
    "EXIF:DateTimeOriginal",
    "EXIF:Orientation",
    "EXIF:ImageDescription",
    "PLIST:Cast",
    "PLIST:Codirectors",
    "PLIST:Directors",
    "PLIST:Producers",
    "PLIST:Screenwriters",
    "PLIST:Studio",
    "ItemList:Title",
    "ItemList:Genre",
    "ItemList:ReleaseDate",
    "ItemList:Description",
    "ItemList:LongDescription",
    "ItemList:Rating",
    "ItemList:Work",
    "ItemList:Performer",
    "ItemList:Director",
    "ItemList:Producer",
    "ItemList:Composer",
    "ItemList:ExecutiveProducer",
    "ItemList:Copyright",
    "ItemList:MediaType",
    "iTunes:ContentRating",
    "ItemList:AppleStoreCatalogID",
    "ItemList:Artist",
    "ItemList:PlayListID",
    "ItemList:AppleStoreCountry",
    "UserData:InfoURL",
    "Keys:DisplayName",
    "ItemList:StoreDescription",
    "ItemList:TrackNumber",
    "ItemList:DiskNumber",
    "ItemList:TVEpisode",
    "ItemList:TVEpisodeID",
    "ItemList:TVSeason",
    "ItemList:TVNetworkName",
};

// `position` is an index into kNamedItems and is not range-checked, so it must be from 0 to 37.
const TagItem& named(std::size_t position) {
    // Resolved once: the lookups run for every row of a table.
    static const auto resolved = [] {
        std::array<const TagItem*, kNamedItems.size()> items{};
        for (std::size_t i = 0; i < kNamedItems.size(); ++i) {
            // The first call of any accessor resolves all the names, so one missing entry stops
            // the program even if a different item was asked for.
            items[i] = TagItem::item(kNamedItems[i]);
            if (!items[i]) detail::fatal("The tag catalogue lacks a named item");
        }
        return items;
    }();
    return *resolved[position];
}

// Recognises titles that mark a value as unusable, whatever their case: "N/A" is lowered to "n/a"
// and matches. Only A to Z are lowered, so the result does not depend on the locale and other
// bytes stay as they are.
bool isMarkerTitle(const std::string& title) {
    std::string lowered;
    for (char c : title)
        lowered.push_back(static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c));
    return lowered == "invalid" || lowered == "n/a";
}

} // namespace

// Moves the strings and lists out of the row, so the body has to check the members and not `row`.
TagItem::TagItem(Row&& row)
    : m_name(std::move(row.name)), m_index(row.index), m_displayName(std::move(row.displayName)),
      m_type(row.type), m_writable(row.writable), m_inSequence(row.inSequence),
      m_choiceValues(std::move(row.choiceValues)), m_choiceTitles(std::move(row.choiceTitles)),
      m_booleanSpellings(std::move(row.booleanSpellings)), m_engineGroups(std::move(row.engineGroups)) {
    // makeFilteredChoices() uses a position in the values to index the titles, which needs equal
    // lengths.
    if (m_choiceValues.size() != m_choiceTitles.size())
        detail::fatal("Choice values and titles differ in number");
}

// A view of the catalogue's own list, in catalogue order; nothing is copied.
std::span<const TagItem* const> TagItem::allCases() {
    return detail::Catalogue::shared().items;
}

const TagItem* TagItem::item(const TagName& name) {
    return item(std::string_view(name.rawValue()));
}

const TagItem* TagItem::item(std::string_view rawValue) {
    const auto& map = detail::Catalogue::shared().itemsByRawValue;
    // The map is keyed by std::string, so each lookup builds a temporary one. The match is exact,
    // including case.
    auto it = map.find(std::string(rawValue));
    return it == map.end() ? nullptr : it->second;
}

// Joins the parts as readItems() did when filing the items: "EXIF" and "Orientation" give
// "EXIF:Orientation". Where several items share a tag, this finds the one listed first.
const TagItem* TagItem::itemForEngineTag(std::string_view group, std::string_view tagName) {
    std::string key;
    key.reserve(group.size() + 1 + tagName.size());
    key.append(group).append(1, ':').append(tagName);
    const auto& map = detail::Catalogue::shared().itemsByEngineTag;
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

// Drops marker titles and keeps only the first choice for each title, in catalogue order. Values
// 1, 2, 3 titled "Up", "n/a", "Up" leave just 1 with "Up".
std::vector<TagItem::Choice> TagItem::makeFilteredChoices() const {
    std::vector<Choice> result;
    std::unordered_set<std::string> seenTitles;
    for (std::size_t i = 0; i < m_choiceValues.size(); ++i) {
        const auto& title = m_choiceTitles[i];
        // insert() reports false for a title seen before, so this one call both tests and records
        // it.
        if (isMarkerTitle(title) || !seenTitles.insert(title).second) continue;
        result.push_back({m_choiceValues[i], title});
    }
    return result;
}

// Searches the values, not the titles, and gives the first match. The position counts in the
// complete list, so it need not fit the shorter result of makeFilteredChoices().
std::optional<std::size_t> TagItem::index(std::string_view choice) const {
    auto it = std::find(m_choiceValues.begin(), m_choiceValues.end(), choice);
    if (it == m_choiceValues.end()) return std::nullopt;
    return static_cast<std::size_t>(it - m_choiceValues.begin());
}

// A pair exists only when the catalogue gives exactly two spellings, returned in its order; any
// other number counts as none.
std::optional<std::pair<std::string, std::string>> TagItem::booleanSpellings() const {
    if (m_booleanSpellings.size() != 2) return std::nullopt;
    return std::pair{m_booleanSpellings[0], m_booleanSpellings[1]};
}

// The order is that of the positions passed to named() below.
std::span<const std::string_view> TagItem::namedItemRawValues() {
    return kNamedItems;
}

// Here and below the number must be the position of the wanted entry in kNamedItems. Reordering
// that list makes these accessors return other items without a compile error; move the numbers
// along with it.
const TagItem& TagItem::itemFileFileName() {
    return named(0);
}
const TagItem& TagItem::itemEXIFDateTimeOriginal() {
    return named(1);
}
const TagItem& TagItem::itemEXIFOrientation() {
    return named(2);
}
const TagItem& TagItem::itemEXIFImageDescription() {
    return named(3);
}
const TagItem& TagItem::itemPLISTCast() {
    return named(4);
}
const TagItem& TagItem::itemPLISTCodirectors() {
    return named(5);
}
const TagItem& TagItem::itemPLISTDirectors() {
    return named(6);
}
const TagItem& TagItem::itemPLISTProducers() {
    return named(7);
}
const TagItem& TagItem::itemPLISTScreenwriters() {
    return named(8);
}
const TagItem& TagItem::itemPLISTStudio() {
    return named(9);
}
// From here on the accessor's name no longer spells the catalogue entry: position 10 is
// "ItemList:Title".
const TagItem& TagItem::itemQuickTimeName() {
    return named(10);
}
const TagItem& TagItem::itemQuickTimeGenre() {
    return named(11);
}
const TagItem& TagItem::itemQuickTimeReleaseDate() {
    return named(12);
}
const TagItem& TagItem::itemQuickTimeDescription() {
    return named(13);
}
const TagItem& TagItem::itemQuickTimeLongDescription() {
    return named(14);
}
const TagItem& TagItem::itemQuickTimeRating() {
    return named(15);
}
const TagItem& TagItem::itemQuickTimeWork() {
    return named(16);
}
const TagItem& TagItem::itemQuickTimePerformer() {
    return named(17);
}
const TagItem& TagItem::itemQuickTimeDirector() {
    return named(18);
}
const TagItem& TagItem::itemQuickTimeProducer() {
    return named(19);
}
const TagItem& TagItem::itemQuickTimeComposer() {
    return named(20);
}
const TagItem& TagItem::itemQuickTimeExecutiveProducer() {
    return named(21);
}
const TagItem& TagItem::itemQuickTimeCopyright() {
    return named(22);
}
const TagItem& TagItem::itemQuickTimeMediaType() {
    return named(23);
}
// Position 24 is "iTunes:ContentRating", a separate item from the "ItemList:Rating" at 15.
const TagItem& TagItem::itemQuickTimeContentRating() {
    return named(24);
}
// Resolves to "ItemList:AppleStoreCatalogID".
const TagItem& TagItem::itemQuickTimeContentID() {
    return named(25);
}
const TagItem& TagItem::itemQuickTimeArtist() {
    return named(26);
}
const TagItem& TagItem::itemQuickTimePlayListID() {
    return named(27);
}
const TagItem& TagItem::itemQuickTimeAppleStoreCountry() {
    return named(28);
}
// Resolves to "UserData:InfoURL".
const TagItem& TagItem::itemQuickTimeURL() {
    return named(29);
}
// Resolves to "Keys:DisplayName", not to the title item at position 10.
const TagItem& TagItem::itemQuickTimeDisplayName() {
    return named(30);
}
const TagItem& TagItem::itemQuickTimeStoreDescription() {
    return named(31);
}
const TagItem& TagItem::itemQuickTimeTrackNumber() {
    return named(32);
}
const TagItem& TagItem::itemQuickTimeDiskNumber() {
    return named(33);
}
const TagItem& TagItem::itemQuickTimeTVEpisode() {
    return named(34);
}
const TagItem& TagItem::itemQuickTimeTVEpisodeID() {
    return named(35);
}
const TagItem& TagItem::itemQuickTimeTVSeason() {
    return named(36);
}
// The last position. One more item takes 38, and the array's declared size must grow to 39 with
// it.
const TagItem& TagItem::itemQuickTimeTVNetworkName() {
    return named(37);
}

} // namespace tagwright
