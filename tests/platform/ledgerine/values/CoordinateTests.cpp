/*
 * Checks coordinate texts in both directions and the JSON form of a coordinate. Places are written
 * in each format and parsed back, within the loss that format's precision allows. Fixed texts then
 * pin the writer and the parser separately, since a round trip alone would pass if both shared the
 * same mistake.
 */
#include <ledgerine/values/CoordinateParser.h>
#include <ledgerine/values/CoordinateWriter.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>

namespace coordinate_tests {

using namespace ledgerine;

namespace {

struct Format {
    const char* name;
    std::function<std::string(const Coordinate&)> write;
    // Half the last printed digit bounds the loss: 0.0000005 degrees at six decimals, 0.0005/60 =
    // 0.0000083 for thousandths of a minute, 0.05/3600 = 0.0000139 for tenths of a second.
    double tolerance; // degrees the printed precision can lose
};

// The lambdas capture the writers by value; a reference would dangle once this function returns.
std::vector<Format> formats() {
    CoordinateWriter plain;
    auto iso = CoordinateWriter::withISO6709Units();
    return {
        {"DDddddd", [=](const Coordinate& c) { return plain.DDddddd(c); }, 1e-6},
        {"ISO 6709", [=](const Coordinate& c) { return iso.DDddddd(c); }, 1e-6},
        {"preDDddddd", [=](const Coordinate& c) { return plain.preDDddddd(c); }, 1e-6},
        {"preDDMMmmm", [=](const Coordinate& c) { return plain.preDDMMmmm(c); }, 1e-5},
        {"preDDMMSSs", [=](const Coordinate& c) { return plain.preDDMMSSs(c); }, 3e-5},
        {"postDDddddd", [=](const Coordinate& c) { return plain.postDDddddd(c); }, 1e-6},
        {"postDDMMmmm", [=](const Coordinate& c) { return plain.postDDMMmmm(c); }, 1e-5},
        {"postDDMMSSs", [=](const Coordinate& c) { return plain.postDDMMSSs(c); }, 3e-5},
    };
}

const Coordinate kPlaces[] = {
    {48.858370, 2.294481, std::nullopt},    // north-east
    {-33.856784, 151.215297, std::nullopt}, // south-east
    {40.689247, -74.044502, std::nullopt},  // north-west
    {-22.951916, -43.210487, std::nullopt}, // south-west
    {90, 0, std::nullopt},                  // north pole
    {-90, 180, std::nullopt},               // south pole on the date line
    {0, -180, std::nullopt},
    {0, 0, std::nullopt},
    {-0.0000004, 179.9999999, std::nullopt}, // rounds up to the meridian
    {12.999999, -45.9999999, std::nullopt},  // minutes and seconds carry into degrees
    {59.5, 10.75, std::nullopt},
};

} // namespace

TEST(CoordinateTests, parserReadsBackEveryFormatTheWriterWrites) {
    CoordinateParser parser;
    for (const auto& format : formats()) {
        for (const auto& place : kPlaces) {
            auto text = format.write(place);
            SCOPED_TRACE(std::string(format.name) + ": " + text);
            auto read = parser.coordinate(text);
            // Stops the test at the first unread text, because the next lines dereference the
            // optional.
            ASSERT_TRUE(read.has_value());
            EXPECT_NEAR(read->latitude, place.latitude, format.tolerance);
            EXPECT_NEAR(read->longitude, place.longitude, format.tolerance);
        }
    }
}

TEST(CoordinateTests, writerTexts) {
    CoordinateWriter writer;
    Coordinate place{-33.856784, 151.215297, std::nullopt};
    EXPECT_EQ(writer.DDddddd(place), "-33.856784, 151.215297");
    EXPECT_EQ(writer.preDDddddd(place), "S 33.856784\u00B0, E 151.215297\u00B0");
    // 0.856784 * 60 = 51.40704 minutes, printed as 51.407; the remaining 0.40704 minutes become
    // 24.4 seconds in the form below.
    EXPECT_EQ(writer.postDDMMmmm(place), "33\u00B051.407\u2019 S, 151\u00B012.918\u2019 E");
    EXPECT_EQ(writer.preDDMMSSs(place), "S 33\u00B051\u201924.4\u201D, E 151\u00B012\u201955.1\u201D");
    EXPECT_EQ(writer.postDDMMSSs({12.999999, -45.9999999, std::nullopt}),
              "13\u00B000\u201900.0\u201D N, 46\u00B000\u201900.0\u201D W");
    EXPECT_EQ(CoordinateWriter::withISO6709Units().DDddddd({40.689247, -74.044502, 93.5}),
              "+40.689247-074.044502+93.5/");
    // The latitude rounds to zero, and a rounded zero must carry a plus sign.
    EXPECT_EQ(CoordinateWriter::withISO6709Units().DDddddd({-0.0000001, 0, std::nullopt}),
              "+00.000000+000.000000/");
}

TEST(CoordinateTests, parserReadsCommonInputAndRefusesTheRest) {
    struct Case {
        const char* text;
        double latitude;
        double longitude;
    };
    // Hemisphere letters decide the axis, so longitude may come first. Expected values are summed
    // by hand: 48 51 30 is 48 + 0.85 + 0.008333 = 48.858333.
    const Case accepted[] = {
        {"48.8584 2.2945", 48.8584, 2.2945},
        {"-33.9,18.4", -33.9, 18.4},
        {"  48.8584 ;  -2.2945 ", 48.8584, -2.2945},
        {"48.8584N 2.2945W", 48.8584, -2.2945},
        {"N48°51'30\" E2°17'40\"", 48 + 51 / 60.0 + 30 / 3600.0, 2 + 17 / 60.0 + 40 / 3600.0},
        {"48 51 30 N 2 17 40 E", 48 + 51 / 60.0 + 30 / 3600.0, 2 + 17 / 60.0 + 40 / 3600.0},
        {"2.2945 E, 48.8584 S", -48.8584, 2.2945},
        {"+48.8584+002.2945+35/", 48.8584, 2.2945},
        {"+48.8584-002.2945CRSWGS_84/", 48.8584, -2.2945},
        {"48° 51.5' N, 2° 17.7' E", 48 + 51.5 / 60, 2 + 17.7 / 60},
    };
    CoordinateParser parser;
    for (const auto& c : accepted) {
        auto read = parser.coordinate(c.text);
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_NEAR(read->latitude, c.latitude, 1e-9) << c.text;
        EXPECT_NEAR(read->longitude, c.longitude, 1e-9) << c.text;
    }
    // The loop above has already asserted that this same text parses, so the arrow reaches a
    // filled optional.
    EXPECT_EQ(parser.coordinate("+48.8584+002.2945+35/")->altitude, 35.0);

    // Refused are, among others, a lone number, values past 90 or 180, 61 minutes, two letters of
    // one axis, a sign on the minutes, and leftover numbers.
    for (const char* text :
         {"", "48.8584", "Paris", "91 0", "0 181", "48°61' N 2° E", "N 48 N 2", "E 2 W 3", "48.8 2.2 3.3",
          "1 2 3 4 5", "-48°-51' 2", "48..5 2", "+48.8584/", "12,34,56", "48 N 2 E 7"})
        EXPECT_FALSE(parser.coordinate(text).has_value()) << text;
}

TEST(CoordinateTests, codesAsJSON) {
    Coordinate place{1.5, -2.25, 10};
    nlohmann::json json = place;
    EXPECT_EQ(json.dump(), R"({"altitude":10.0,"latitude":1.5,"longitude":-2.25})");
    EXPECT_EQ(json.get<Coordinate>(), place);
    // The text is valid JSON, so the exception has to come from the conversion, which refuses
    // latitude 91.
    EXPECT_THROW((void)nlohmann::json::parse(R"({"latitude":91,"longitude":0})").get<Coordinate>(),
                 nlohmann::json::exception);
}

} // namespace coordinate_tests
