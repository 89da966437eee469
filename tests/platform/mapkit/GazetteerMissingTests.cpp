// The shared gazetteer loads once per process, so this binary holds only the runs without one.
#include <mapkit/Gazetteer.h>
#include <mapkit/Geocoder.h>
#include <mapkit/LocalSearch.h>

#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using foundation::Error;
using foundation::RunLoop;

namespace {

// Points the gazetteer at a path in a folder that does not exist, so the tests see what a user
// without the place list would see.
class MissingGazetteer : public ::testing::Test {
protected:
    // Has to happen before anything asks for the shared gazetteer, since the outcome of that one
    // load stays for the whole process. The final 1 replaces a value already set in the
    // environment.
    void SetUp() override {
        ::setenv("VL_GAZETTEER", VL_TEST_TMP "/no-such-folder/cities.pbf", 1);
        RunLoop::main().useRealClock();
    }
    void TearDown() override { EXPECT_TRUE(RunLoop::main().settle(10)); }

    // The message must both name the problem and tell the user which script to run.
    static void expectSetupAdvice(const std::string& text) {
        EXPECT_NE(text.find("place list is not installed"), std::string::npos) << text;
        EXPECT_NE(text.find("scripts/setup"), std::string::npos) << text;
    }
};

} // namespace

TEST_F(MissingGazetteer, sharedIsNoneAndSaysWhy) {
    EXPECT_EQ(mapkit::Gazetteer::defaultPath(), VL_TEST_TMP "/no-such-folder/cities.pbf");
    // A missing list gives null, not an exception; the reason is fetched separately.
    EXPECT_EQ(mapkit::Gazetteer::shared(), nullptr);
    expectSetupAdvice(mapkit::Gazetteer::sharedLoadError());
}

TEST_F(MissingGazetteer, geocoderAndSearchAnswerWithTheSetupAdvice) {
    auto geocoder = foundation::make<mapkit::Geocoder>();
    std::optional<Error> geocodeError;
    bool geocoded = false;
    geocoder->reverseGeocodeLocation(
        mapkit::Location(48.85, 2.35),
        [&](std::vector<mapkit::Placemark> placemarks, std::optional<Error> error) {
            geocoded = true;
            EXPECT_TRUE(placemarks.empty());
            geocodeError = std::move(error);
        });
    // The callback must not run inside the call that starts the lookup, even though the failure
    // could be known at once. It arrives while the run loop turns.
    EXPECT_FALSE(geocoded);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return geocoded; }, 10));
    ASSERT_TRUE(geocodeError);
    EXPECT_EQ(geocodeError->code(), Error::Code::fileNotFound);
    expectSetupAdvice(geocodeError->description());

    mapkit::LocalSearchRequest request;
    request.naturalLanguageQuery = "Paris";
    auto search = foundation::make<mapkit::LocalSearch>(request);
    std::optional<Error> searchError;
    bool searched = false;
    search->start([&](std::optional<mapkit::LocalSearchResponse> response, std::optional<Error> error) {
        searched = true;
        // Failure is an absent response, not a response with an empty list.
        EXPECT_FALSE(response);
        searchError = std::move(error);
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return searched; }, 10));
    ASSERT_TRUE(searchError);
    expectSetupAdvice(searchError->description());
}
