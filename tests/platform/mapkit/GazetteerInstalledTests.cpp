// Against the list scripts/setup installs; skipped where it is not installed.
#include <mapkit/Gazetteer.h>
#include <mapkit/Geocoder.h>
#include <mapkit/LocalSearch.h>
#include <mapkit/RegionNames.h>

#include <foundation/Locale.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using foundation::Error;
using foundation::RunLoop;
using mapkit::Gazetteer;

namespace {

// Gives each test the shared list, a fixed language and a run loop on the real clock, and puts the
// language back afterwards.
class InstalledGazetteer : public ::testing::Test {
protected:
    // A list that is absent skips the test, but one that is present and does not load fails it
    // with the loader's reason. The existence check therefore has to come before shared().
    void SetUp() override {
        if (!std::filesystem::exists(Gazetteer::defaultPath()))
            GTEST_SKIP() << "the place list is not installed at " << Gazetteer::defaultPath();
        gazetteer = Gazetteer::shared();
        ASSERT_NE(gazetteer, nullptr) << Gazetteer::sharedLoadError();
        // Country names follow the current locale, and the tests expect English ones such as
        // "France".
        foundation::Locale::setCurrent(foundation::Locale("en_US"));
        RunLoop::main().useRealClock();
    }
    // GoogleTest calls this even when SetUp skipped the test, at which point gazetteer is still
    // null, so nothing here may use it.
    void TearDown() override {
        foundation::Locale::setCurrent(std::nullopt);
        EXPECT_TRUE(RunLoop::main().settle(10));
    }

    // Joins name and country code, as in "Paris/FR", so that a place of the same name in another
    // country does not pass.
    std::string describe(std::size_t index) const {
        const auto& place = gazetteer->place(index);
        return place.name + "/" + place.countryCode;
    }

    std::shared_ptr<const Gazetteer> gazetteer;
};

} // namespace

TEST_F(InstalledGazetteer, findsTheWorldsBestKnownPlaces) {
    EXPECT_GT(gazetteer->size(), 100'000u);

    struct Near {
        mapkit::LocationCoordinate2D from;
        std::string found;
    };
    // City coordinates that need not match the list's own to the last digit; the place only has to
    // be the nearest within the geocoder's radius.
    const Near nearRows[] = {
        {{48.8566, 2.3522}, "Paris/FR"},
        {{35.6895, 139.6917}, "Tokyo/JP"},
        {{-33.8688, 151.2093}, "Sydney/AU"},
    };
    for (const auto& row : nearRows) {
        auto found = gazetteer->nearest(row.from, mapkit::Geocoder::reverseRadiusMetres);
        // Stops the test before the empty optional would be read below.
        ASSERT_TRUE(found) << row.found;
        EXPECT_EQ(describe(*found), row.found);
    }

    struct Named {
        std::string query;
        std::string first;
    };
    // Typed without capitals or diacritics, as a user would. Only the first hit is checked: "new
    // york" must lead to New York City ahead of other places that match.
    const Named searchRows[] = {
        {"new york", "New York City/US"}, {"zurich", "Zürich/CH"}, {"san francisco", "San Francisco/US"},
        {"sao paulo", "São Paulo/BR"},    {"koln", "Köln/DE"},
    };
    for (const auto& row : searchRows) {
        auto found = gazetteer->search(row.query, 5);
        ASSERT_FALSE(found.empty()) << row.query;
        EXPECT_EQ(describe(found.front()), row.first) << row.query;
    }
}

TEST_F(InstalledGazetteer, geocoderAndSearchUseTheSharedList) {
    auto geocoder = foundation::make<mapkit::Geocoder>();
    std::vector<mapkit::Placemark> placemarks;
    std::optional<Error> failure;
    bool done = false;
    // The callback writes to locals through references, so they may be read only once runUntil has
    // seen done.
    geocoder->reverseGeocodeLocation(mapkit::Location(48.8566, 2.3522),
                                     [&](std::vector<mapkit::Placemark> found, std::optional<Error> error) {
                                         placemarks = std::move(found);
                                         failure = std::move(error);
                                         done = true;
                                     });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 20));
    ASSERT_FALSE(failure) << failure->description();
    ASSERT_EQ(placemarks.size(), 1u);
    EXPECT_EQ(placemarks[0].name, "Paris");
    EXPECT_EQ(placemarks[0].country, "France");

    mapkit::LocalSearchRequest request;
    request.naturalLanguageQuery = "New York";
    auto search = foundation::make<mapkit::LocalSearch>(request);
    std::optional<mapkit::LocalSearchResponse> response;
    // Must be reset before the second request; left true from the first, it would end the wait
    // below at once.
    done = false;
    search->start([&](std::optional<mapkit::LocalSearchResponse> found, std::optional<Error> error) {
        response = std::move(found);
        failure = std::move(error);
        done = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 20));
    ASSERT_TRUE(response) << failure->description();
    ASSERT_FALSE(response->mapItems.empty());
    EXPECT_EQ(response->mapItems.front().name, "New York City");
}

TEST_F(InstalledGazetteer, aPlacesStateIsItsRegionsNameFoundOrGeocoded) {
    // What a photo's state or province would be written as: "Auvergne-Rhône-Alpes", never the code "84".
    if (!std::filesystem::exists(mapkit::RegionNames::defaultPath()))
        GTEST_SKIP() << "the region names are not installed at " << mapkit::RegionNames::defaultPath();
    struct Row {
        std::string query;
        std::string found;
        std::string state;
    };
    // The query, the place it must find first, and that place's state. State names come from a
    // list of their own, which is why Zürich lies in "Zurich", and why New York City has the state
    // "New York".
    const Row rows[] = {
        {"Lyon", "Lyon/FR", "Auvergne-Rhône-Alpes"},
        {"New York", "New York City/US", "New York"},
        {"Zurich", "Zürich/CH", "Zurich"},
        {"Sydney", "Sydney/AU", "New South Wales"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        auto found = gazetteer->search(row.query, 1);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(describe(found.front()), row.found);
        // The state is checked by two routes, here from the search hit and below by geocoding the
        // same place's coordinate; both must give the same name.
        EXPECT_EQ(gazetteer->placemark(found.front()).administrativeArea, row.state);

        auto geocoder = foundation::make<mapkit::Geocoder>();
        std::vector<mapkit::Placemark> placemarks;
        // Declared inside the loop, so each row waits for its own answer.
        bool done = false;
        geocoder->reverseGeocodeLocation(
            mapkit::Location(gazetteer->place(found.front()).coordinate.latitude,
                             gazetteer->place(found.front()).coordinate.longitude),
            [&](std::vector<mapkit::Placemark> near, std::optional<Error>) {
                // The error is ignored here because a failed lookup shows up below as a wrong
                // number of placemarks.
                placemarks = std::move(near);
                done = true;
            });
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 20));
        ASSERT_EQ(placemarks.size(), 1u);
        EXPECT_EQ(placemarks[0].administrativeArea, row.state);
    }
}
