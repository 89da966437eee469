/*
 * Tests the place list from its bytes up to the answers it gives. PlaceStream builds files in the
 * list's binary form, which the reading tests pass through Gazetteer::load, both sound and broken
 * in one chosen spot; the other tests skip the file and hand places to fromPlaces. Nearest and
 * search return indices, which place() and placemark() turn into names, regions and countries.
 * Nearest-place answers are also compared with a plain look at every place, so the gazetteer's
 * shortcuts cannot change a result unnoticed.
 */
#include <mapkit/Gazetteer.h>
#include <mapkit/Location.h>

#include <foundation/Error.h>
#include <foundation/FileManager.h>
#include <foundation/Locale.h>

#include "platform/foundation/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using foundation::Error;
using mapkit::Gazetteer;
using mapkit::LocationCoordinate2D;

namespace {

// Writes the list the way its maker does: one length-prefixed message per place, coordinates as running
// sums of hundred-thousandths of a degree.
class PlaceStream {
public:
    // Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes AC
    // 02. The loop runs at least once, so zero still takes one byte.
    static std::string varint(std::uint64_t value) {
        std::string out;
        do {
            auto byte = static_cast<char>(value & 0x7F);
            value >>= 7;
            // Value has already been shifted here, so it tells whether another byte is to come.
            out.push_back(static_cast<char>(byte | (value ? 0x80 : 0)));
        } while (value);
        return out;
    }
    // Folds the sign into the lowest bit, so 0, -1, 1, -2 become 0, 1, 2, 3 and small negative
    // steps stay short. The right shift gives all ones for a negative value and zero otherwise;
    // the left shift is done unsigned so that it cannot overflow.
    static std::string zigzag(std::int64_t value) {
        return varint((static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
    }
    // The wire type sits in the low three bits: field 10 with type 0 is 10 * 8 + 0 = 80, a single
    // byte. From field 16 on, a key takes two bytes.
    static std::string key(unsigned field, unsigned wireType) { return varint(field << 3 | wireType); }
    // The length counts bytes, not letters: "Zürich" is 7 long in UTF-8.
    static std::string text(unsigned field, std::string_view value) {
        return key(field, 2) + varint(value.size()) + std::string(value);
    }
    static std::string number(unsigned field, std::uint64_t value) { return key(field, 0) + varint(value); }
    // The file is a bare run of places, so each one has a length in front but no field key.
    static std::string message(const std::string& body) { return varint(body.size()) + body; }

    // The fields of a place up to, not including, its coordinate.
    static std::string head(std::string_view name, std::string_view country = "CH",
                            std::string_view admin = "ZH", std::uint64_t population = 0) {
        std::string body =
            key(1, 0) + zigzag(2657896) + text(2, name) + text(3, country) + text(7, "PPLA") + text(8, admin);
        // A population of zero is left out altogether, so the reader has to supply the zero
        // itself.
        if (population) body += number(9, population);
        return body;
    }

    // Writes the step from the previous place and then moves the sums on, so it must be called
    // once per place, in file order. After 8.55, a longitude of 178.44149 is written as 17844149 -
    // 855000 = 16989149. Rounding matters because a product such as 8.55 * 1e5 may come out a hair
    // below the whole number.
    std::string coordinate(double latitude, double longitude) {
        auto lat = std::llround(latitude * 1e5), lon = std::llround(longitude * 1e5);
        std::string out = key(10, 0) + zigzag(lon - m_longitude) + key(11, 0) + zigzag(lat - m_latitude);
        m_latitude = lat;
        m_longitude = lon;
        return out;
    }

    // Extra holds ready-made fields, put before the coordinate so that the reader has to get past
    // them to find it.
    std::string place(std::string_view name, std::string_view country, std::string_view admin,
                      std::uint64_t population, double latitude, double longitude,
                      const std::string& extra = {}) {
        return message(head(name, country, admin, population) + extra + coordinate(latitude, longitude));
    }

private:
    // Where the last place was, in hundred-thousandths of a degree. Both start at zero, so each
    // file needs a fresh stream.
    std::int64_t m_latitude{0};
    std::int64_t m_longitude{0};
};

// With the default name, a second call in the same folder replaces the first file.
std::string writeFile(const TempFolder& folder, const std::string& bytes,
                      const std::string& name = "cities.pbf") {
    std::string path = folder.file(name);
    foundation::FileManager::writeAtomically(path, bytes);
    return path;
}

// The values must stay in the order of Place's members, since they are filled in by position.
Gazetteer::Place place(std::string name, double latitude, double longitude, long long population = 0,
                       std::string country = "CH", std::string admin = "") {
    return {std::move(name), std::move(country), std::move(admin), population, {latitude, longitude}};
}

std::vector<std::string> namesOf(const Gazetteer& gazetteer, const std::vector<std::size_t>& indices) {
    std::vector<std::string> names;
    for (auto index : indices)
        names.push_back(gazetteer.place(index).name);
    return names;
}

} // namespace

TEST(GazetteerReading, readsEveryFieldSkipsUnknownOnesAndSumsTheCoordinates) {
    TempFolder folder;
    PlaceStream stream;
    // Unknown fields of every wire type, and the fields the list has that the gazetteer does not keep.
    std::string unknown = PlaceStream::number(12, 300) + PlaceStream::key(13, 1) + std::string(8, '\x7f') +
                          PlaceStream::text(14, "skip me") + PlaceStream::key(15, 5) +
                          std::string(4, '\x01') + PlaceStream::text(4, "LI") +
                          PlaceStream::text(5, "Zürich") + PlaceStream::text(6, "Kreis 1");
    // One after the other: each place's coordinate follows from the one before.
    std::string bytes = stream.place("Zürich", "ch", "ZH", 341730, 47.36667, 8.55, unknown);
    // Comes out right only if the reader adds this step to Zürich's coordinate.
    bytes += stream.place("Suva", "FJ", "C", 77366, -18.14161, 178.44149);
    // From 178.44149 to -176.65807 is a step of -355.09956 degrees, the long way round. The reader
    // may limit the sum to the globe, but not the single step.
    bytes += stream.place("Adak", "US", "AK", 0, 51.88, -176.65807);
    auto gazetteer = Gazetteer::load(writeFile(folder, bytes));

    ASSERT_EQ(gazetteer->size(), 3u);
    const auto& zurich = gazetteer->place(0);
    EXPECT_EQ(zurich.name, "Zürich");
    EXPECT_EQ(zurich.countryCode, "CH"); // upper-cased
    EXPECT_EQ(zurich.adminCode, "ZH");
    EXPECT_EQ(zurich.population, 341730);
    EXPECT_NEAR(zurich.coordinate.latitude, 47.36667, 1e-9);
    EXPECT_NEAR(zurich.coordinate.longitude, 8.55, 1e-9);
    EXPECT_NEAR(gazetteer->place(1).coordinate.latitude, -18.14161, 1e-9);
    EXPECT_NEAR(gazetteer->place(1).coordinate.longitude, 178.44149, 1e-9);
    EXPECT_EQ(gazetteer->place(2).population, 0);
    EXPECT_NEAR(gazetteer->place(2).coordinate.longitude, -176.65807, 1e-9);
    // One past the last index must throw, not read beyond the list.
    EXPECT_THROW(gazetteer->place(3), Error);
}

TEST(GazetteerReading, malformedListsAreRefusedWithTheirReason) {
    using S = PlaceStream;
    // A sound place to go first, so that a row can show a fault in what follows it. It also leaves
    // the running longitude at 744740, which the row about leaving the globe relies on.
    const std::string good =
        S::message(S::head("Bern") + S::key(10, 0) + S::zigzag(744740) + S::key(11, 0) + S::zigzag(4694800));
    // A sound coordinate that closes a place, leaving the row's one flaw as the only reason to
    // refuse it.
    const std::string coordinate = S::key(10, 0) + S::zigzag(100) + S::key(11, 0) + S::zigzag(100);
    struct Row {
        std::string name;
        std::string bytes;
        // A piece of the expected message. It keeps a row from passing because the list was
        // refused for some other fault.
        std::string reason;
    };
    // Byte 85 promises another byte that never comes. Nine varint bytes carry 63 bits, so the
    // tenth may add only one more and 2 is too large. The running longitude is taken to 744740 -
    // 18'000'001 - 744740 = -18'000'001, one step past -180 degrees. The largest 64-bit number
    // unfolds to the most negative signed one, far off the globe.
    const Row rows[] = {
        {"empty file", "", "no places"},
        {"length cut off", good + "\x85", "cut off"},
        {"length past the end", good + S::varint(40) + S::head("Thun"), "past the end of the file"},
        {"number cut off inside a place", S::message(S::head("Thun") + S::key(9, 0) + "\xff\xff"), "cut off"},
        {"number longer than 64 bits",
         S::message(S::head("Thun") + S::key(9, 0) + std::string(10, '\xff') + "\x01" + coordinate),
         "64 bits"},
        {"tenth byte too large", S::message(S::head("Thun") + S::key(9, 0) + std::string(9, '\xff') + "\x02"),
         "64 bits"},
        {"group wire type", S::message(S::head("Thun") + S::key(20, 3) + coordinate), "wire type"},
        {"wire type 7", S::message(S::head("Thun") + S::key(20, 7) + coordinate), "wire type"},
        {"name with a varint's wire type", S::message(S::key(2, 0) + S::varint(5) + coordinate), "field 2"},
        {"coordinate with a text's wire type", S::message(S::head("Thun") + S::text(10, "x")), "field 10"},
        {"field number zero", S::message(S::key(0, 0) + S::varint(1) + S::head("Thun") + coordinate),
         "field number"},
        {"text past its place", S::message(S::key(2, 2) + S::varint(50) + "Thun"),
         "past the end of its place"},
        {"fixed field past its place", S::message(S::head("Thun") + S::key(20, 1) + "1234"), "past the end"},
        {"latitude off the globe",
         S::message(S::head("Thun") + S::key(10, 0) + S::zigzag(0) + S::key(11, 0) + S::zigzag(9'000'001)),
         "latitude is off the globe"},
        {"running longitude leaves the globe",
         good + S::message(S::head("Thun") + S::key(10, 0) + S::zigzag(-18'000'001 - 744740) + S::key(11, 0) +
                           S::zigzag(0)),
         "longitude is off the globe"},
        {"delta that overflows",
         S::message(S::head("Thun") + S::key(10, 0) + S::varint(std::numeric_limits<std::uint64_t>::max()) +
                    S::key(11, 0) + S::zigzag(0)),
         "off the globe"},
        {"no name", S::message(S::text(3, "CH") + coordinate), "no name"},
        {"no coordinate", S::message(S::head("Thun") + S::key(10, 0) + S::zigzag(5)), "no coordinate"},
        {"name not UTF-8", S::message(S::text(2, "Z\xfcrich") + coordinate), "not UTF-8"},
        {"population out of range",
         S::message(S::head("Thun") + S::number(9, std::numeric_limits<std::uint64_t>::max()) + coordinate),
         "population"},
    };
    TempFolder folder;
    for (const auto& row : rows) {
        std::string path = writeFile(folder, row.bytes);
        try {
            // Expected to throw; the line after it is reached only if a broken list was accepted.
            // Catching by hand instead of using EXPECT_THROW lets the code and message be looked
            // at.
            Gazetteer::load(path);
            ADD_FAILURE() << row.name << ": loaded";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), Error::Code::corruptData) << row.name;
            EXPECT_NE(error.context().find(row.reason), std::string::npos)
                << row.name << ": " << error.context();
            // The message has to name the file too, or the user could not tell which one to
            // replace.
            EXPECT_NE(error.context().find(path), std::string::npos) << row.name;
        }
    }
}

TEST(GazetteerReading, aMissingFileOrAFolderIsAFileError) {
    TempFolder folder;
    try {
        Gazetteer::load(folder.file("absent.pbf"));
        ADD_FAILURE() << "loaded";
    } catch (const Error& error) {
        // Distinct from corruptData, so a caller can tell a list that is absent from one that is
        // damaged.
        EXPECT_EQ(error.code(), Error::Code::fileNotFound) << error.description();
    }
    EXPECT_THROW(Gazetteer::load(folder.path()), Error);
}

TEST(GazetteerNearest, findsTheClosestPlaceWithinTheRadiusAcrossTheAntimeridianAndThePoles) {
    // Besides two neighbouring towns, the places sit in pairs on either side of the antimeridian,
    // close to each pole, and exactly at 180 degrees, where a search by longitude has to wrap.
    auto gazetteer = Gazetteer::fromPlaces({
        place("Zürich", 47.36667, 8.55),
        place("Winterthur", 47.50564, 8.72413),
        place("Taveuni East", -16.85, 179.99),
        place("Rabi West", -16.5, -179.98),
        place("North Camp", 89.9, 10),
        place("South Camp", -89.95, -120),
        place("Dateline North", 65.0, 180),
    });
    struct Row {
        std::string name;
        LocationCoordinate2D from;
        double radius;
        std::optional<std::string> found;
    };
    // Radii are in metres. At this latitude 0.01 degrees of longitude is about 750 m, so 700 falls
    // short. From -179.995 to 179.99 is only 0.015 degrees, about 1.6 km, while Rabi West on the
    // near side is some 39 km off, so the search must look across the line even when it already
    // has a hit. 180 and -180 are the same meridian, hence the radius of 10. The pole row crosses
    // over: 0.05 + 0.1 degrees, about 17 km.
    const Row rows[] = {
        {"in town", {47.37, 8.54}, 50'000, "Zürich"},
        {"between two towns, nearer the second", {47.47, 8.7}, 50'000, "Winterthur"},
        {"too far for the radius", {46.0, 8.0}, 50'000, std::nullopt},
        {"radius just short", {47.36667, 8.55 + 0.01}, 700, std::nullopt},
        {"east of the antimeridian finds the west side", {-16.85, -179.995}, 50'000, "Taveuni East"},
        {"west of the antimeridian finds the east side", {-16.5, 179.99}, 50'000, "Rabi West"},
        {"on the antimeridian itself", {65.0, -180}, 10, "Dateline North"},
        {"across the north pole", {89.95, -170}, 50'000, "North Camp"},
        {"at the south pole", {-90, 0}, 50'000, "South Camp"},
        {"radius round the whole world", {0, 0}, std::numeric_limits<double>::infinity(), "Zürich"},
        {"invalid coordinate", mapkit::invalidCoordinate, 50'000, std::nullopt},
        {"negative radius", {47.36667, 8.55}, -1, std::nullopt},
        {"radius not a number", {47.36667, 8.55}, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& row : rows) {
        auto found = gazetteer->nearest(row.from, row.radius);
        std::optional<std::string> name;
        if (found) name = gazetteer->place(*found).name;
        EXPECT_EQ(name, row.found) << row.name;
    }

    // A circle wider than a quarter of the world holds both poles: the way there goes over one of them.
    auto farNorth = Gazetteer::fromPlaces({place("Far North", 80, 180)});
    // From the equator over the pole to 80 degrees on the far side is 90 + 10 = 100 degrees of
    // arc, about 11,119 km, which lies between these two radii.
    EXPECT_TRUE(farNorth->nearest({0, 0}, 11'200'000));
    EXPECT_FALSE(farNorth->nearest({0, 0}, 11'100'000));
}

TEST(GazetteerNearest, agreesWithLookingAtEveryPlace) {
    // Random places and queries all over the globe, most near the poles and the antimeridian where the grid
    // cells are narrow or wrap.
    std::mt19937 random(1234);
    // The seed above is fixed, so a failing query comes back on the next run. Edge gives an offset
    // of up to three degrees from a pole or the antimeridian.
    std::uniform_real_distribution<double> latitude(-90, 90), longitude(-180, 180), edge(-3, 3);
    auto somewhere = [&] {
        switch (random() % 3) {
        case 0:
            return LocationCoordinate2D{latitude(random), longitude(random)};
        case 1:
            // Taking the offset's size keeps the point south of the pole: an edge of -2 gives
            // latitude 88.
            return LocationCoordinate2D{std::clamp(90 - std::abs(edge(random)), -90.0, 90.0),
                                        longitude(random)};
        default:
            // Lands on either side of the line: an offset of 2 gives 182, which wraps to -178.
            return LocationCoordinate2D{latitude(random), mapkit::wrappedLongitude(180 + edge(random))};
        }
    };
    // A dense list, where the nearest place is close, and a sparse one, where it may be half a world away.
    for (int count : {3000, 4}) {
        std::vector<Gazetteer::Place> places;
        for (int i = 0; i < count; ++i) {
            auto c = somewhere();
            // The pole case above yields northern points only, so half of the places are mirrored
            // to fill the south as well.
            if (random() % 2) c.latitude = -c.latitude;
            places.push_back(place("p" + std::to_string(i), c.latitude, c.longitude));
        }
        auto gazetteer = Gazetteer::fromPlaces(places);
        const double radii[] = {1'000, 50'000, 300'000, 2'000'000, 12'000'000};
        for (int q = 0; q < 400; ++q) {
            auto from = somewhere();
            // Goes through the radii in turn, so each of the five gets 80 of the 400 queries.
            double radius = radii[q % 5];
            std::optional<double> best;
            // The slow answer to compare with: measure every place and keep the shortest distance.
            // A place exactly on the radius counts as inside.
            for (const auto& p : places) {
                double d = mapkit::greatCircleDistance(from, p.coordinate);
                if (d <= radius && (!best || d < *best)) best = d;
            }
            auto found = gazetteer->nearest(from, radius);
            // Covers both mistakes, missing a place that is in reach and returning one that is
            // not, and stops at the first with its query in the message.
            ASSERT_EQ(found.has_value(), best.has_value()) << count << " places, from " << from.latitude
                                                           << "," << from.longitude << " within " << radius;
            if (found) {
                // Compares distances, not indices, because two places equally far away are both
                // right answers.
                EXPECT_DOUBLE_EQ(mapkit::greatCircleDistance(from, gazetteer->place(*found).coordinate),
                                 *best);
            }
        }
    }
}

TEST(GazetteerSearch, matchesWordStartsIgnoringCaseAndDiacritics) {
    auto gazetteer = Gazetteer::fromPlaces({
        place("Zürich", 47.36667, 8.55, 341730),
        place("San Francisco", 37.77, -122.42, 864816, "US"),
        place("San Jose", 37.34, -121.89, 1026908, "US"),
        place("South San Francisco", 37.65, -122.41, 67789, "US"),
        place("Łódź", 51.77, 19.45, 768755, "PL"),
        place("Köln", 50.93, 6.95, 963395, "DE"),
        place("Sankt-Peterburg", 59.94, 30.31, 5351935, "RU"),
        place("L'Aquila", 42.35, 13.39, 68503, "IT"),
        place("Großröhrsdorf", 51.14, 14.02, 6700, "DE"),
        place("ZÜRICH BAY", -40, 170, 10, "NZ"),
    });
    struct Row {
        std::string query;
        std::vector<std::string> found;
    };
    // Each word of the query must begin some word of the name, in any order, so "zurich paris"
    // finds nothing. Hyphens and apostrophes part words, which is how "aquila" finds L'Aquila.
    // Folding goes beyond dropping accents: Ł has no accent to split off and ß becomes two
    // letters. Hits come by falling population, so "san" starts with Sankt-Peterburg at 5.4
    // million. A query without a letter has no words and finds nothing, not everything.
    const Row rows[] = {
        {"Zurich", {"Zürich", "ZÜRICH BAY"}},
        {"zür", {"Zürich", "ZÜRICH BAY"}},
        {"ich", {}}, // not at a word start
        {"san fran", {"San Francisco", "South San Francisco"}},
        {"FRANCISCO san", {"San Francisco", "South San Francisco"}},
        {"san", {"Sankt-Peterburg", "San Jose", "San Francisco", "South San Francisco"}},
        {"lodz", {"Łódź"}},
        {"koln", {"Köln"}},
        {"peterburg", {"Sankt-Peterburg"}},
        {"sankt peterburg", {"Sankt-Peterburg"}},
        {"aquila", {"L'Aquila"}},
        {"grossrohrs", {"Großröhrsdorf"}},
        {"zurich paris", {}},
        {"", {}},
        {" - , ", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(namesOf(*gazetteer, gazetteer->search(row.query, 10)), row.found) << row.query;
    EXPECT_TRUE(gazetteer->search("san", 0).empty());
    // Four places match, and the limit cuts the list to two.
    EXPECT_EQ(gazetteer->search("san", 2).size(), 2u);
}

TEST(GazetteerSearch, exactNamesComeFirstThenTheMostPopulous) {
    // Listed out of order on purpose of the ranking: the exact names must rise above Springfield
    // Lakes, although its 200'000 people outnumber each of them. Among themselves they go by
    // population, 169'176, 114'394, 59'403, and so do the rest after them.
    auto gazetteer = Gazetteer::fromPlaces({
        place("Springfield Gardens", 40.66, -73.76, 50'000, "US"),
        place("Springfield", 39.8, -89.64, 114'394, "US", "IL"),
        place("West Springfield", 42.1, -72.62, 28'000, "US"),
        place("Springfield", 37.22, -93.3, 169'176, "US", "MO"),
        place("Springfield Lakes", -27.67, 152.92, 200'000, "AU"),
        place("Springfield", 44.05, -123.02, 59'403, "US", "OR"),
    });
    auto found = gazetteer->search("SPRINGFIELD", 10);
    std::vector<std::string> admins;
    // Three places share one name, so only the region code shows which of them came first.
    for (auto index : found)
        admins.push_back(gazetteer->place(index).name + "/" + gazetteer->place(index).adminCode);
    EXPECT_EQ(admins,
              (std::vector<std::string>{"Springfield/MO", "Springfield/IL", "Springfield/OR",
                                        "Springfield Lakes/", "Springfield Gardens/", "West Springfield/"}));
}

TEST(GazetteerPlacemark, namesTheRegionAndTheCountryInTheUsersLanguage) {
    // The state a placemark gives is written as a photo's state or province: the region's name, never
    // its code, looked up with the place's own country.
    auto gazetteer = Gazetteer::fromPlaces(
        {place("Zürich", 47.36667, 8.55, 341730, "CH", "ZH"), place("Nowhere", 1, 1, 0, "", ""),
         place("Paris", 48.85341, 2.3488, 2138551, "FR", "11"),
         place("Apia", -13.83333, -171.76666, 40407, "WS", "11"), place("Unnamed", 2, 2, 0, "FR", "99")},
        mapkit::RegionNames::fromNames(
            {{"CH.ZH", "Zurich"}, {"FR.11", "Île-de-France"}, {"WS.11", "Vaisigano"}}));
    // Set before the first placemark is asked for, since the country's name is given in the
    // current language.
    foundation::Locale::setCurrent(foundation::Locale("en_US"));
    auto placemark = gazetteer->placemark(0);
    EXPECT_EQ(placemark.name, "Zürich");
    EXPECT_EQ(placemark.locality, "Zürich");
    EXPECT_EQ(placemark.administrativeArea, "Zurich");
    // Paris and Apia both have the region code "11". The names are kept under country and code
    // together, "FR.11" and "WS.11", so neither gets the other's region.
    EXPECT_EQ(gazetteer->placemark(2).administrativeArea, "Île-de-France");
    EXPECT_EQ(gazetteer->placemark(3).administrativeArea, "Vaisigano");
    EXPECT_EQ(gazetteer->regionName(3), "Vaisigano");
    EXPECT_FALSE(gazetteer->placemark(4).administrativeArea) << "a code without a name is no state";
    EXPECT_FALSE(gazetteer->regionName(4));
    EXPECT_FALSE(Gazetteer::fromPlaces({place("Zürich", 47.36667, 8.55, 0, "CH", "ZH")})
                     ->placemark(0)
                     .administrativeArea)
        << "without region names, no state";
    EXPECT_EQ(placemark.isoCountryCode, "CH");
    EXPECT_EQ(placemark.country, "Switzerland");
    EXPECT_EQ(placemark.population, 341730);
    ASSERT_TRUE(placemark.location);
    EXPECT_EQ(placemark.location->coordinate(), (LocationCoordinate2D{47.36667, 8.55}));
    // Asking again in the same language must give an equal placemark.
    EXPECT_EQ(gazetteer->placemark(0), placemark);

    foundation::Locale::setCurrent(foundation::Locale("fr_FR"));
    // The same gazetteer answers in the new language without being loaded again, so a country name
    // must not be kept from an earlier call.
    EXPECT_EQ(gazetteer->placemark(0).country, "Suisse");
    // The locale is shared by the whole process; left in French, it would reach tests that run
    // later.
    foundation::Locale::setCurrent(std::nullopt);

    // This place has empty country and region codes. They must turn into absent values, so that no
    // blank text is written as a photo's country or state.
    auto bare = gazetteer->placemark(1);
    EXPECT_FALSE(bare.country);
    EXPECT_FALSE(bare.isoCountryCode);
    EXPECT_FALSE(bare.administrativeArea);
    EXPECT_THROW(gazetteer->placemark(gazetteer->size()), Error);
}

TEST(GazetteerPlaces, placesWithoutAValidCoordinateAreRefused) {
    // Latitude 91 is refused, not clamped to the pole.
    EXPECT_THROW(Gazetteer::fromPlaces({place("Nowhere", 91, 0)}), Error);
    EXPECT_THROW(Gazetteer::fromPlaces({place("Nowhere", 0, std::numeric_limits<double>::quiet_NaN())}),
                 Error);
    // An empty list is allowed when it is built from places, whereas load refuses an empty file
    // with "no places".
    EXPECT_EQ(Gazetteer::fromPlaces({})->size(), 0u);
    // The radius is larger than the earth, so the missing answer can only come from the empty
    // list.
    EXPECT_FALSE(Gazetteer::fromPlaces({})->nearest({0, 0}, 1e9));
}
