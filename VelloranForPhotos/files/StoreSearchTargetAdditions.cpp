/*
 * Maps each search target to a media kind and an online service, and turns a service's result into
 * a title and tag values. Both mappings are plain switches, and the language settings, the
 * localized name and the typed service lookups build on them. For results, the media kind picks
 * the key order, and a table indexed by key value gives the tag for each key. Apart from the saved
 * languages in the standard user defaults and that constant table, no state is kept here.
 */
#include <VelloranForPhotos/files/StoreSearchTargetAdditions.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <quillet/StringHelpers.h>

#include <tagwright/TagItem.h>

#include <foundation/UserDefaults.h>

#include <array>

namespace velloran {

using marquetry::MetadataMediaKind;
using marquetry::MetadataResult;
using marquetry::MetadataResultKey;

// A new target needs a case both here and in serviceType, since the two switches together decide
// which service is searched and for what.
MetadataMediaKind mediaKind(StoreSearchTarget target) {
    switch (target) {
    case StoreSearchTarget::movieAppleTV:
    case StoreSearchTarget::movieTheMovieDB:
    case StoreSearchTarget::movieiTunes:
        return MetadataMediaKind::movie;
    case StoreSearchTarget::showAppleTV:
    case StoreSearchTarget::showTheMovieDB:
    case StoreSearchTarget::showTheTVDB:
    case StoreSearchTarget::showiTunes:
        return MetadataMediaKind::show;
    }
    // Reached only by a value that is none of the enumerators; it then counts as a movie.
    return MetadataMediaKind::movie;
}

const marquetry::MetadataService& serviceType(StoreSearchTarget target) {
    switch (target) {
    case StoreSearchTarget::movieAppleTV:
    case StoreSearchTarget::showAppleTV:
        return marquetry::AppleTVService::shared();
    case StoreSearchTarget::movieTheMovieDB:
    case StoreSearchTarget::showTheMovieDB:
        return marquetry::TheMovieDBService::shared();
    case StoreSearchTarget::showTheTVDB:
        return marquetry::TheTVDBService::shared();
    case StoreSearchTarget::movieiTunes:
    case StoreSearchTarget::showiTunes:
        return marquetry::iTunesService::shared();
    }
    // As in mediaKind, a value outside the enumerators still gets an answer, because a reference
    // cannot be null.
    return marquetry::AppleTVService::shared();
}

const marquetry::MovieMetadataService* movieServiceType(StoreSearchTarget target) {
    // The kind is checked before the cast because one service can stand behind both a movie and a
    // show target. Without it, a show target could get a movie search.
    if (mediaKind(target) != MetadataMediaKind::movie) return nullptr;
    // The pointer form of the cast gives null, not an exception, when the service does not
    // implement the movie interface, so callers must check the result.
    return dynamic_cast<const marquetry::MovieMetadataService*>(&serviceType(target));
}

const marquetry::ShowMetadataService* showServiceType(StoreSearchTarget target) {
    if (mediaKind(target) != MetadataMediaKind::show) return nullptr;
    return dynamic_cast<const marquetry::ShowMetadataService*>(&serviceType(target));
}

std::string languageKey(StoreSearchTarget target) {
    // No two targets share both service and kind, so each has a key of its own. Changing any of
    // the three parts makes languages saved under the old key unreachable.
    return serviceType(target).identifier() + "SavedLanguageFor" + marquetry::description(mediaKind(target));
}

void saveLanguage(StoreSearchTarget target, const std::string& language) {
    foundation::UserDefaults::standard()->set(languageKey(target), language);
}

std::string savedLanguage(StoreSearchTarget target) {
    if (auto saved = foundation::UserDefaults::standard()->string(languageKey(target))) return *saved;
    return serviceType(target).defaultLanguage();
}

std::string localizedDescription(StoreSearchTarget target) {
    // The inner call picks the overload for media kinds, so this does not recurse.
    return localizedDescription(mediaKind(target)) + " (" + serviceType(target).name() + ")";
}

std::string localizedDescription(MetadataMediaKind kind) {
    return localized(kind == MetadataMediaKind::show ? "MediaKindShow" : "MediaKindMovie");
}

namespace {

// Null when the key is absent or its value is held as another type. The pointer leads into the
// result and must not outlive it.
const std::string* textValue(const MetadataResult& result, MetadataResultKey key) {
    auto found = result.values.find(key);
    return found == result.values.end() ? nullptr : std::get_if<std::string>(&found->second);
}

const std::int64_t* integerValue(const MetadataResult& result, MetadataResultKey key) {
    auto found = result.values.find(key);
    return found == result.values.end() ? nullptr : std::get_if<std::int64_t>(&found->second);
}

using KeyTable = std::array<const tagwright::TagItem*, marquetry::kMetadataResultKeyCount>;

// Built on first use; a function-local static is safe when several threads ask at once.
const KeyTable& keyTable() {
    static const KeyTable table = [] {
        using tagwright::TagItem;
        // The position in this list is the numeric value of the key, so the order must follow the
        // enumeration. An entry left out shifts the later ones and leaves a null at the end
        // without a compile error. The null in slot 1 makes tagItem answer none for the key with
        // value 1.
        return KeyTable{
            &TagItem::itemQuickTimeName(),
            nullptr, // the service's own identifier of the result
            &TagItem::itemQuickTimeGenre(),
            &TagItem::itemQuickTimeReleaseDate(),
            &TagItem::itemQuickTimeDescription(),
            &TagItem::itemQuickTimeLongDescription(),
            &TagItem::itemQuickTimeRating(),
            &TagItem::itemQuickTimeWork(),
            &TagItem::itemQuickTimePerformer(),
            &TagItem::itemQuickTimeDirector(),
            &TagItem::itemQuickTimeProducer(),
            &TagItem::itemQuickTimeComposer(),
            &TagItem::itemQuickTimeExecutiveProducer(),
            &TagItem::itemQuickTimeCopyright(),
            &TagItem::itemQuickTimeMediaType(),
            &TagItem::itemQuickTimeContentRating(),
            &TagItem::itemQuickTimeContentID(),
            &TagItem::itemQuickTimeArtist(),
            &TagItem::itemQuickTimePlayListID(),
            &TagItem::itemQuickTimeAppleStoreCountry(),
            &TagItem::itemQuickTimeURL(),
            &TagItem::itemQuickTimeDisplayName(),
            &TagItem::itemQuickTimeStoreDescription(),
            &TagItem::itemQuickTimeTrackNumber(),
            &TagItem::itemQuickTimeDiskNumber(),
            &TagItem::itemQuickTimeTVEpisode(),
            &TagItem::itemQuickTimeTVEpisodeID(),
            &TagItem::itemQuickTimeTVSeason(),
            &TagItem::itemQuickTimeTVNetworkName(),
        };
    }();
    return table;
}

} // namespace

const tagwright::TagItem* tagItem(MetadataResultKey key) {
    // The range is tested on the signed number, before the conversion to an unsigned index could
    // turn a negative one into a huge one.
    auto position = static_cast<int>(key);
    if (position < 0 || position >= marquetry::kMetadataResultKeyCount) return nullptr;
    return keyTable()[static_cast<std::size_t>(position)];
}

std::string displayTitle(const MetadataResult& result) {
    std::string title;
    if (const auto* name = textValue(result, MetadataResultKey::name))
        title = *name;
    else if (const auto* seriesName = textValue(result, MetadataResultKey::seriesName))
        title = *seriesName;
    const auto* season = integerValue(result, MetadataResultKey::season);
    const auto* episode = integerValue(result, MetadataResultKey::episodeNumber);
    // Both numbers must be present, and the test is on the pointers, so zero counts: season 0 and
    // episode 3 of "Pilot" give "0x3 - Pilot". With neither name nor series name the title part
    // stays empty.
    if (season && episode) return std::to_string(*season) + "x" + std::to_string(*episode) + " - " + title;
    return title;
}

const std::vector<MetadataResultKey>& sortedKeys(const MetadataResult& result) {
    return result.mediaKind == MetadataMediaKind::show ? marquetry::showKeys() : marquetry::movieKeys();
}

std::vector<StoreResultTagValue> sortedValues(const MetadataResult& result) {
    std::vector<StoreResultTagValue> pairs;
    // Walking the key list, not the result's map, fixes the order and drops values whose key is
    // not listed for this kind.
    for (auto key : sortedKeys(result)) {
        auto found = result.values.find(key);
        if (found == result.values.end()) continue;
        const auto* tag = tagItem(key);
        if (!tag) continue;
        auto text = quillet::nonBlank(marquetry::description(found->second));
        if (!text) continue;
        // The text is moved out, as it is not used again; the tag is only pointed to, not owned.
        pairs.push_back({tag, std::move(*text)});
    }
    return pairs;
}

} // namespace velloran
