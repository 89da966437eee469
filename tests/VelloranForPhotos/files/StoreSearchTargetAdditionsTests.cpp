/*
 * Checks two sets of free functions: those that map a search target to its media kind, service,
 * description and saved language, and those that turn a search result into a title and a list of
 * tag values. A target is one kind at one service, and its language is stored in the user settings
 * under a key of its own, so the first group runs in a fixture. The result functions work on the
 * values handed in, and their tests do without one.
 */
#include <VelloranForPhotos/files/StoreSearchTargetAdditions.h>

#include <testkit/UITest.h>

#include <tagwright/TagItem.h>

#include <foundation/UserDefaults.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using marquetry::MetadataMediaKind;
using marquetry::MetadataResult;
using marquetry::MetadataResultKey;
using tagwright::TagItem;
using velloran::StoreSearchTarget;
using Target = StoreSearchTarget;

namespace {

// Languages live in the test's own settings on disk.
class StoreSearchTargetTest : public testkit::UITest {};

TEST_F(StoreSearchTargetTest, eachTargetIsAKindAtAService) {
    struct Case {
        Target target;
        MetadataMediaKind kind;
        // Compared by address: shared() gives one object per service, so the targets of one
        // service must reach the same one.
        const marquetry::MetadataService* service;
        // Says which of the two lookups by kind answers; the other has to give null. A row has
        // exactly one of them true.
        bool movieService;
        bool showService;
        const char* description;
    };
    const Case cases[] = {
        {Target::movieAppleTV, MetadataMediaKind::movie, &marquetry::AppleTVService::shared(), true, false,
         "Movie (Apple TV)"},
        {Target::movieTheMovieDB, MetadataMediaKind::movie, &marquetry::TheMovieDBService::shared(), true,
         false, "Movie (TheMovieDB)"},
        {Target::movieiTunes, MetadataMediaKind::movie, &marquetry::iTunesService::shared(), true, false,
         "Movie (iTunes Store)"},
        {Target::showAppleTV, MetadataMediaKind::show, &marquetry::AppleTVService::shared(), false, true,
         "TV Show (Apple TV)"},
        {Target::showTheMovieDB, MetadataMediaKind::show, &marquetry::TheMovieDBService::shared(), false,
         true, "TV Show (TheMovieDB)"},
        {Target::showTheTVDB, MetadataMediaKind::show, &marquetry::TheTVDBService::shared(), false, true,
         "TV Show (TheTVDB)"},
        {Target::showiTunes, MetadataMediaKind::show, &marquetry::iTunesService::shared(), false, true,
         "TV Show (iTunes Store)"},
    };
    // A key that repeats would be swallowed by the set, leaving fewer than 7 entries for the 7
    // targets.
    std::set<std::string> keys;
    for (const auto& c : cases) {
        SCOPED_TRACE(quillet::rawValue(c.target));
        EXPECT_EQ(velloran::mediaKind(c.target), c.kind);
        EXPECT_EQ(&velloran::serviceType(c.target), c.service);
        EXPECT_EQ(velloran::movieServiceType(c.target) != nullptr, c.movieService);
        EXPECT_EQ(velloran::showServiceType(c.target) != nullptr, c.showService);
        if (c.movieService) {
            EXPECT_EQ(velloran::movieServiceType(c.target), c.service);
        }
        EXPECT_EQ(velloran::localizedDescription(c.target), c.description);
        keys.insert(velloran::languageKey(c.target));
    }
    EXPECT_EQ(keys.size(), std::size(cases)) << "no two targets share a language";
    // Spelled out because it is the name the language is stored under: with another spelling,
    // languages saved before would no longer be found.
    EXPECT_EQ(velloran::languageKey(Target::showTheTVDB), "TheTVDBSavedLanguageForshow");
    EXPECT_EQ(velloran::localizedDescription(MetadataMediaKind::movie), "Movie");
}

TEST_F(StoreSearchTargetTest, aLanguageIsTheDefaultUntilSavedAndKeptPerServiceAndKind) {
    EXPECT_EQ(velloran::savedLanguage(Target::showTheTVDB),
              marquetry::TheTVDBService::shared().defaultLanguage());
    EXPECT_FALSE(foundation::UserDefaults::standard()->string(velloran::languageKey(Target::showTheTVDB)))
        << "reading the default writes nothing";

    velloran::saveLanguage(Target::movieAppleTV, "fr_FR");
    EXPECT_EQ(velloran::savedLanguage(Target::movieAppleTV), "fr_FR");
    // The same service for the other kind, then another service for the same kind: neither may see
    // fr_FR.
    EXPECT_EQ(velloran::savedLanguage(Target::showAppleTV),
              marquetry::AppleTVService::shared().defaultLanguage());
    EXPECT_EQ(velloran::savedLanguage(Target::movieTheMovieDB),
              marquetry::TheMovieDBService::shared().defaultLanguage());

    // Reads the settings file itself, without asking for a sync first, so saveLanguage must have
    // reached the disk by the time it returns.
    std::ifstream file(foundation::UserDefaults::standard()->filePath());
    auto stored = nlohmann::json::parse(file, nullptr, false);
    EXPECT_EQ(stored.value(velloran::languageKey(Target::movieAppleTV), std::string()), "fr_FR");
}

MetadataResult result(MetadataMediaKind kind, std::map<MetadataResultKey, MetadataResult::Value> values) {
    return MetadataResult{kind, std::move(values)};
}

TEST(StoreSearchResult, displayTitle) {
    using K = MetadataResultKey;
    struct Case {
        const char* name;
        MetadataResult result;
        std::string title;
    };
    // A text name wins over the series name; a name that is a number, 7, counts as missing and the
    // series name steps in. The prefix needs season and episode both as integers: 2 and 5 give
    // 2x5, while the text 3 as episode drops the prefix altogether. With no title to follow, the
    // prefix still ends in its dash and space, as in the 1x3 case.
    const Case cases[] = {
        {"name", result(MetadataMediaKind::movie, {{K::name, "Heat"}, {K::seriesName, "Other"}}), "Heat"},
        {"seriesNameAsFallback", result(MetadataMediaKind::show, {{K::seriesName, "The Wire"}}), "The Wire"},
        {"nameNotText", result(MetadataMediaKind::show, {{K::name, std::int64_t(7)}, {K::seriesName, "S"}}),
         "S"},
        {"nothing", result(MetadataMediaKind::movie, {}), ""},
        {"seasonAndEpisode",
         result(MetadataMediaKind::show,
                {{K::name, "Pilot"}, {K::season, std::int64_t(2)}, {K::episodeNumber, std::int64_t(5)}}),
         "2x5 - Pilot"},
        {"seasonAndEpisodeOnly",
         result(MetadataMediaKind::show, {{K::season, std::int64_t(1)}, {K::episodeNumber, std::int64_t(3)}}),
         "1x3 - "},
        {"episodeNotAnInteger",
         result(MetadataMediaKind::show,
                {{K::name, "Pilot"}, {K::season, std::int64_t(1)}, {K::episodeNumber, "3"}}),
         "Pilot"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(velloran::displayTitle(c.result), c.title) << c.name;
}

TEST(StoreSearchResult, sortedValuesInTheKindsOrderWithTheirTags) {
    using K = MetadataResultKey;
    using Pair = velloran::StoreResultTagValue;
    struct Case {
        const char* name;
        MetadataResult result;
        std::vector<Pair> pairs;
    };
    // The pairs come in an order that belongs to the kind: a movie gives name, genre, rating,
    // performer, and a show starts with its series name. Numbers become text, 8.5 and 1 here, and
    // the cast is joined with a comma and a space.
    const Case cases[] = {
        {"movie",
         result(MetadataMediaKind::movie, {{K::genre, "Crime"},
                                           {K::name, "Heat"},
                                           {K::rating, 8.5},
                                           {K::cast, std::vector<std::string>{"Al", "Bob"}}}),
         {{&TagItem::itemQuickTimeName(), "Heat"},
          {&TagItem::itemQuickTimeGenre(), "Crime"},
          {&TagItem::itemQuickTimeRating(), "8.5"},
          {&TagItem::itemQuickTimePerformer(), "Al, Bob"}}},
        // A blank text and the service's own identifier give no pair.
        {"blankAndIdentifier",
         result(MetadataMediaKind::movie,
                {{K::rating, " "}, {K::serviceIdentifier, "tt01"}, {K::name, "Heat"}}),
         {{&TagItem::itemQuickTimeName(), "Heat"}}},
        {"show",
         result(MetadataMediaKind::show, {{K::name, "Pilot"},
                                          {K::seriesName, "The Wire"},
                                          {K::season, std::int64_t(1)},
                                          {K::rating, ""}}),
         {{&TagItem::itemQuickTimeDisplayName(), "The Wire"},
          {&TagItem::itemQuickTimeName(), "Pilot"},
          {&TagItem::itemQuickTimeTVSeason(), "1"}}},
        {"empty", result(MetadataMediaKind::show, {}), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(velloran::sortedValues(c.result), c.pairs) << c.name;
}

TEST(StoreSearchResult, eachKeyButTheIdentifierFillsATagOfItsOwn) {
    std::set<const TagItem*> tags;
    // Walks the keys by number, which relies on them running from 0 to the count less one without
    // gaps.
    for (int position = 0; position < marquetry::kMetadataResultKeyCount; ++position) {
        const auto* tag = velloran::tagItem(MetadataResultKey(position));
        // The identifier sits at position 1 and has no tag; a key put ahead of it would move this
        // exception.
        if (position == 1) {
            EXPECT_FALSE(tag);
            continue;
        }
        ASSERT_TRUE(tag) << position;
        tags.insert(tag);
    }
    // The set drops repeats, so this size is reached only when no two keys share a tag.
    EXPECT_EQ(tags.size(), std::size_t(marquetry::kMetadataResultKeyCount - 1));
    EXPECT_EQ(velloran::tagItem(MetadataResultKey::episodeNumber), &TagItem::itemQuickTimeTVEpisode());
    // One past the last key: a number that stands for no key gives null, not a tag.
    EXPECT_FALSE(velloran::tagItem(MetadataResultKey(marquetry::kMetadataResultKeyCount)));
}

} // namespace
