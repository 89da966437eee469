/*
 * Exercises Geocoder and LocalSearch against a small in-memory gazetteer, so the answers depend on
 * ten known places rather than on installed data. A request returns before its completion has run.
 * The test first checks that nothing was called yet, then turns the main run loop through
 * Outcome::wait and reads what the completion stored. The fixture fixes the locale and clock
 * around each test and drains the loop afterwards. Ranking, narrowing by country or region,
 * cancellation, the 180° meridian and a null gazetteer are covered.
 */
#include <mapkit/Geocoder.h>
#include <mapkit/LocalSearch.h>

#include <foundation/Locale.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using foundation::Error;
using foundation::RunLoop;
using mapkit::Gazetteer;
using mapkit::Geocoder;
using mapkit::LocalSearch;
using mapkit::LocalSearchRequest;
using mapkit::LocalSearchResponse;
using mapkit::Location;
using mapkit::Placemark;

namespace {

// The places are picked to collide. Paris and Springfield each occur twice, so order and narrowing
// show. Suva and the two Dateline entries lie near 180°, where longitudes change sign.
std::shared_ptr<const Gazetteer> places() {
    // Arguments are reordered here: the table reads name, position, population, country, region
    // code, while Place is filled as name, country, region code, population, position. Swapping
    // the two string arguments would still compile.
    auto place = [](std::string name, double latitude, double longitude, long long population,
                    std::string country, std::string admin) {
        return Gazetteer::Place{
            std::move(name), std::move(country), std::move(admin), population, {latitude, longitude}};
    };
    // Built on the first call and shared by the later ones. Sharing works because callers get a
    // pointer to const, so no test can alter the places another one sees. The region names are
    // keyed by country and region code together: "FR.11" and "WS.11" share the code 11 but name
    // different regions.
    static auto gazetteer = Gazetteer::fromPlaces(
        {
            place("Zürich", 47.36667, 8.55, 341730, "CH", "ZH"),
            place("Winterthur", 47.50564, 8.72413, 111851, "CH", "ZH"),
            place("Paris", 48.85341, 2.3488, 2138551, "FR", "11"),
            place("Paris", 33.66094, -95.55551, 24171, "US", "TX"),
            place("Springfield", 39.80172, -89.64371, 114394, "US", "IL"),
            place("Springfield", 37.21533, -93.29824, 169176, "US", "MO"),
            place("Suva", -18.14161, 178.44149, 77366, "FJ", "C"),
            place("Apia", -13.83333, -171.76666, 40407, "WS", "11"),
            place("Dateline East", -16.5, 179.9, 1200, "FJ", "N"),
            place("Dateline West", -16.5, -179.6, 1100, "FJ", "N"),
        },
        mapkit::RegionNames::fromNames({{"CH.ZH", "Zurich"},
                                        {"FR.11", "Île-de-France"},
                                        {"US.TX", "Texas"},
                                        {"US.IL", "Illinois"},
                                        {"US.MO", "Missouri"},
                                        {"FJ.C", "Central"},
                                        {"WS.11", "Vaisigano"},
                                        {"FJ.N", "Northern"}}));
    return gazetteer;
}

// Runs the main queue until the completion has run, within a bound.
template <class Result> struct Outcome {
    // Stays empty until the completion runs. For LocalSearch, Result is itself an optional, so
    // *result is the optional response and **result the response. Dereferencing before wait has
    // succeeded is undefined.
    std::optional<Result> result;
    std::optional<Error> error;
    bool called{false};
    bool onMainThread{false};
    // Counted apart from called, because a flag cannot show that a completion ran twice.
    int calls{0};

    // The returned closure holds a bare pointer to this Outcome. The Outcome must therefore stay
    // at its address and outlive the request, which is why the tests wait on it before it leaves
    // scope.
    auto completion() {
        return [this](Result value, std::optional<Error> failure) {
            called = true;
            ++calls;
            // Recorded inside the callback, since only there does the current thread tell where
            // the completion was delivered.
            onMainThread = RunLoop::isMainThread();
            result = std::move(value);
            error = std::move(failure);
        };
    }
    // The bound of 10 turns a completion that never comes into a failed assertion instead of a
    // hung test run. Callers assert the return value before they touch result.
    bool wait() {
        return RunLoop::main().runUntil([this] { return called; }, 10);
    }
};

class GeocoderTest : public ::testing::Test {
protected:
    // The expectations contain English country names such as "Switzerland", and an address is
    // matched against "United States", so the locale is pinned rather than taken from the machine.
    void SetUp() override {
        RunLoop::main().useRealClock();
        foundation::Locale::setCurrent(foundation::Locale("en_US"));
    }
    // The loop is drained first, while the test's locale still holds, so that leftover work does
    // not run in the next test. The locale override is dropped after that.
    void TearDown() override {
        EXPECT_TRUE(RunLoop::main().settle(10));
        foundation::Locale::setCurrent(std::nullopt);
    }
};

// Flattens each placemark to "name/country code/region", for example "Zürich/CH/Zurich", so that
// one comparison checks content, count and order. A missing name or country shows as "?", and a
// missing region leaves nothing after the last slash.
std::vector<std::string> describe(const std::vector<Placemark>& placemarks) {
    std::vector<std::string> out;
    for (const auto& p : placemarks)
        out.push_back(p.name.value_or("?") + "/" + p.isoCountryCode.value_or("?") + "/" +
                      p.administrativeArea.value_or(""));
    return out;
}

} // namespace

TEST_F(GeocoderTest, reverseGeocodingAnswersLaterOnTheMainQueueWithTheNearestPlace) {
    auto geocoder = foundation::make<Geocoder>(places());
    Outcome<std::vector<Placemark>> near;
    geocoder->reverseGeocodeLocation(Location(47.37, 8.54), near.completion());
    // The request must not answer from within the call. Callers can rely on the code after it
    // running before their completion does.
    EXPECT_FALSE(near.called);
    EXPECT_TRUE(geocoder->isGeocoding());
    ASSERT_TRUE(near.wait());
    EXPECT_TRUE(near.onMainThread);
    EXPECT_FALSE(near.error);
    // A fatal assertion, because the lines below call front(), which is undefined on an empty
    // list. The region reads "Zurich", the name listed for CH.ZH, and not the code ZH.
    ASSERT_EQ(describe(*near.result), (std::vector<std::string>{"Zürich/CH/Zurich"}));
    EXPECT_EQ(near.result->front().country, "Switzerland");
    EXPECT_EQ(near.result->front().locality, "Zürich");
    EXPECT_FALSE(geocoder->isGeocoding());

    // Over the antimeridian: the nearest place lies on the other side of it.
    Outcome<std::vector<Placemark>> dateline;
    // Dateline East at 179.9 is 0.15 degrees away across the meridian, and Dateline West at -179.6
    // is 0.35 degrees away. Plain subtraction would give 359.85 for the first and wrongly choose
    // the second.
    geocoder->reverseGeocodeLocation(Location(-16.5, -179.95), dateline.completion());
    ASSERT_TRUE(dateline.wait());
    EXPECT_EQ(describe(*dateline.result), (std::vector<std::string>{"Dateline East/FJ/Northern"}));

    // Open sea, further than the radius from any place: nothing, and no error.
    Outcome<std::vector<Placemark>> sea;
    geocoder->reverseGeocodeLocation(Location(0, -30), sea.completion());
    ASSERT_TRUE(sea.wait());
    EXPECT_FALSE(sea.error);
    EXPECT_TRUE(sea.result->empty());

    Outcome<std::vector<Placemark>> invalid;
    // Latitude 95 is past the pole at 90. Even this refusal comes through the completion and not
    // during the call, so callers have one path for errors.
    geocoder->reverseGeocodeLocation(Location(95, 0), invalid.completion());
    EXPECT_FALSE(invalid.called);
    ASSERT_TRUE(invalid.wait());
    ASSERT_TRUE(invalid.error);
    EXPECT_EQ(invalid.error->code(), Error::Code::invalidArgument);
}

TEST_F(GeocoderTest, addressesFindPlacesByNameNarrowedByRegionOrCountry) {
    auto geocoder = foundation::make<Geocoder>(places());
    struct Row {
        std::string address;
        std::vector<std::string> found;
    };
    // Matching ignores case and the umlaut, as "zurich" shows. A qualifier may be a region code, a
    // country code or a country name. "Texas" is none of these and narrows nothing, whereas
    // "Switzerland" is a country without a Springfield and leaves an empty list. No match is an
    // empty result here, not an error.
    const Row rows[] = {
        {"zurich", {"Zürich/CH/Zurich"}},
        {"Paris", {"Paris/FR/Île-de-France", "Paris/US/Texas"}},
        {"Paris, Texas", {"Paris/FR/Île-de-France", "Paris/US/Texas"}}, // addresses name regions by code only
        {"Paris, TX", {"Paris/US/Texas"}},
        {"Paris, United States", {"Paris/US/Texas"}},
        {"paris, fr", {"Paris/FR/Île-de-France"}},
        {"Springfield, IL, US", {"Springfield/US/Illinois"}},
        {"Springfield, Switzerland", {}},
        {"Atlantis", {}},
    };
    // One geocoder serves the rows in turn. Each row has to be waited for before the next starts,
    // since a new request on the same geocoder cancels the running one.
    for (const auto& row : rows) {
        Outcome<std::vector<Placemark>> outcome;
        geocoder->geocodeAddressString(row.address, outcome.completion());
        ASSERT_TRUE(outcome.wait()) << row.address;
        EXPECT_FALSE(outcome.error) << row.address;
        EXPECT_EQ(describe(*outcome.result), row.found) << row.address;
    }
}

TEST_F(GeocoderTest, cancellingOrStartingAnotherRequestEndsTheRunningOneWithTheCancelledError) {
    auto geocoder = foundation::make<Geocoder>(places());
    Outcome<std::vector<Placemark>> cancelled;
    geocoder->geocodeAddressString("Paris", cancelled.completion());
    // Cancelling ends the request at once as far as isGeocoding tells, but the completion still
    // arrives later through the queue, with the cancelled error and an empty list.
    geocoder->cancelGeocode();
    EXPECT_FALSE(cancelled.called);
    EXPECT_FALSE(geocoder->isGeocoding());
    ASSERT_TRUE(cancelled.wait());
    ASSERT_TRUE(cancelled.error);
    EXPECT_EQ(cancelled.error->code(), Error::Code::cancelled);
    EXPECT_TRUE(cancelled.result->empty());

    Outcome<std::vector<Placemark>> older, newer;
    geocoder->geocodeAddressString("Paris", older.completion());
    // The second request replaces the first although it is of the other kind: forward and reverse
    // geocoding share one running slot per geocoder.
    geocoder->reverseGeocodeLocation(Location(-18.1, 178.4), newer.completion());
    EXPECT_FALSE(older.called);
    ASSERT_TRUE(newer.wait());
    ASSERT_TRUE(older.wait());
    ASSERT_TRUE(older.error);
    EXPECT_EQ(older.error->code(), Error::Code::cancelled);
    EXPECT_FALSE(newer.error);
    EXPECT_EQ(describe(*newer.result), (std::vector<std::string>{"Suva/FJ/Central"}));

    // Cancelling when nothing runs, or twice, calls nothing more.
    geocoder->cancelGeocode();
    geocoder->cancelGeocode();
    EXPECT_TRUE(RunLoop::main().settle(10));
    // Three requests were made and each completion ran exactly once. The loop is settled
    // beforehand so that a late extra call would be counted.
    EXPECT_EQ(cancelled.calls + older.calls + newer.calls, 3);
}

TEST_F(GeocoderTest, localSearchGivesMapItemsAndARegionAroundThem) {
    LocalSearchRequest request;
    request.naturalLanguageQuery = "paris";
    auto search = foundation::make<LocalSearch>(request, places());
    EXPECT_EQ(search->request().naturalLanguageQuery, "paris");
    Outcome<std::optional<LocalSearchResponse>> outcome;
    search->start(outcome.completion());
    EXPECT_FALSE(outcome.called);
    EXPECT_TRUE(search->isSearching());
    ASSERT_TRUE(outcome.wait());
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(search->isSearching());
    // Tests the inner optional, that is, whether there is a response. The reference below points
    // into outcome, which outlives it.
    ASSERT_TRUE(*outcome.result);
    const auto& response = **outcome.result;
    ASSERT_EQ(response.mapItems.size(), 2u);
    EXPECT_EQ(response.mapItems[0].name, "Paris");
    EXPECT_EQ(response.mapItems[0].placemark.isoCountryCode, "FR");
    EXPECT_EQ(response.mapItems[1].placemark.isoCountryCode, "US");
    EXPECT_TRUE(response.boundingRegion.isValid());
    // Each place must lie within half the span of the centre. Plain differences suffice because
    // the two longitudes, 2.3488 and -95.55551, are about 97.9 degrees apart without crossing
    // 180°.
    for (const auto& item : response.mapItems) {
        auto c = item.placemark.location->coordinate();
        EXPECT_LE(std::abs(c.latitude - response.boundingRegion.center.latitude),
                  response.boundingRegion.span.latitudeDelta / 2);
        EXPECT_LE(std::abs(c.longitude - response.boundingRegion.center.longitude),
                  response.boundingRegion.span.longitudeDelta / 2);
    }
}

TEST_F(GeocoderTest, localSearchRanksTheRegionFirstAndFramesPlacesAcrossTheAntimeridian) {
    LocalSearchRequest inTexas;
    inTexas.naturalLanguageQuery = "Paris";
    // Centre 32, -97 with a span of 10 by 10 degrees covers latitudes 27 to 37 and longitudes -102
    // to -92, which takes in Paris at 33.66, -95.56. The region only changes the order: the French
    // Paris is still found, but second.
    inTexas.region = mapkit::CoordinateRegion{{32, -97}, {10, 10}};
    Outcome<std::optional<LocalSearchResponse>> ranked;
    // The search is held only by a temporary that is gone when this statement ends, yet its
    // completion must still arrive. A caller need not keep the object to get the answer.
    foundation::make<LocalSearch>(inTexas, places())->start(ranked.completion());
    ASSERT_TRUE(ranked.wait());
    ASSERT_TRUE(*ranked.result);
    ASSERT_EQ((*ranked.result)->mapItems.size(), 2u);
    EXPECT_EQ((*ranked.result)->mapItems[0].placemark.isoCountryCode, "US");

    // Two places either side of 180°: a region half a degree wide round it, not one round the rest of the
    // world.
    for (const std::string query : {"suva", "dateline"}) {
        LocalSearchRequest request;
        request.naturalLanguageQuery = query;
        Outcome<std::optional<LocalSearchResponse>> outcome;
        foundation::make<LocalSearch>(request, places())->start(outcome.completion());
        ASSERT_TRUE(outcome.wait()) << query;
        ASSERT_TRUE(*outcome.result) << query;
        const auto& region = (*outcome.result)->boundingRegion;
        EXPECT_TRUE(region.isValid()) << query;
        if (query == "suva") {
            EXPECT_NEAR(region.center.longitude, 178.44149, 1e-6);
            EXPECT_NEAR(region.center.latitude, -18.14161, 1e-6);
            EXPECT_LT(region.span.longitudeDelta, 1);
        } else {
            ASSERT_EQ((*outcome.result)->mapItems.size(), 2u);
            // From 179.9 eastwards to -179.6 is 0.5 degrees, and the middle, 180.15, is written as
            // -179.85. Averaging the raw longitudes would give 0.15, on the other side of the
            // globe.
            EXPECT_NEAR(region.center.longitude, -179.85, 1e-6);
            EXPECT_GE(region.span.longitudeDelta, 0.5);
            EXPECT_LT(region.span.longitudeDelta, 1);
        }
    }
}

TEST_F(GeocoderTest, localSearchWithoutAMatchOrCancelledGivesNoResponseAndAnError) {
    struct Row {
        std::string name;
        std::string query;
        unsigned types;
        bool cancel;
        Error::Code code;
    };
    // Unlike geocoding, a search without a match is an error, keyNotFound. Asking for points of
    // interest alone finds nothing for "Paris", although the gazetteer holds the name twice. A
    // query of blanks is refused as an argument instead of being searched.
    const Row rows[] = {
        {"no match", "Atlantis", LocalSearchRequest::address | LocalSearchRequest::pointOfInterest, false,
         Error::Code::keyNotFound},
        {"blank query", "  ", LocalSearchRequest::address, false, Error::Code::invalidArgument},
        {"points of interest only", "Paris", LocalSearchRequest::pointOfInterest, false,
         Error::Code::keyNotFound},
        {"cancelled", "Paris", LocalSearchRequest::address, true, Error::Code::cancelled},
    };
    for (const auto& row : rows) {
        LocalSearchRequest request;
        request.naturalLanguageQuery = row.query;
        request.resultTypes = row.types;
        auto search = foundation::make<LocalSearch>(request, places());
        Outcome<std::optional<LocalSearchResponse>> outcome;
        search->start(outcome.completion());
        // Cancelled before the loop has turned, so the search cannot have answered yet.
        if (row.cancel) {
            search->cancel();
            EXPECT_FALSE(search->isSearching()) << row.name;
        }
        EXPECT_FALSE(outcome.called) << row.name;
        ASSERT_TRUE(outcome.wait()) << row.name;
        // The completion did run, so the outer optional is set. It is the response inside it that
        // must be absent.
        EXPECT_FALSE(*outcome.result) << row.name;
        ASSERT_TRUE(outcome.error) << row.name;
        EXPECT_EQ(outcome.error->code(), row.code) << row.name << ": " << outcome.error->description();
    }
    EXPECT_TRUE(RunLoop::main().settle(10));
}

TEST_F(GeocoderTest, withoutAGazetteerTheErrorSaysToRunSetup) {
    // A null gazetteer is accepted at construction and reported only when a request is made,
    // through the completion.
    auto geocoder = foundation::make<Geocoder>(std::shared_ptr<const Gazetteer>());
    Outcome<std::vector<Placemark>> geocoded;
    geocoder->geocodeAddressString("Paris", geocoded.completion());
    ASSERT_TRUE(geocoded.wait());
    ASSERT_TRUE(geocoded.error);
    // Only fragments of the messages are compared, so the wording around them may change, but the
    // pointer to the setup script must stay.
    EXPECT_NE(geocoded.error->description().find("scripts/setup"), std::string::npos);

    LocalSearchRequest request;
    request.naturalLanguageQuery = "Paris";
    Outcome<std::optional<LocalSearchResponse>> searched;
    foundation::make<LocalSearch>(request, std::shared_ptr<const Gazetteer>())->start(searched.completion());
    ASSERT_TRUE(searched.wait());
    EXPECT_FALSE(*searched.result);
    ASSERT_TRUE(searched.error);
    EXPECT_NE(searched.error->description().find("not installed"), std::string::npos);
}
