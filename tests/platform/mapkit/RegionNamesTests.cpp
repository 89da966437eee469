/*
 * Checks how RegionNames turns a JSON list of region codes and names into a lookup by country and
 * region code. The tests parse text directly through read, then go through load for the file on
 * disk. A list is taken whole or refused with an error that names the source and the reason, and a
 * file that is absent gives a different error code from one that is damaged.
 */
#include <mapkit/RegionNames.h>

#include <foundation/Error.h>
#include <foundation/FileManager.h>

#include "platform/foundation/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using foundation::Error;
using mapkit::RegionNames;

TEST(RegionNamesReading, findsEachNameByItsCountryAndRegionCode) {
    // As the installed list holds them: the same region code in two countries names two regions.
    const auto names = RegionNames::read(R"([{"code":"FR.84","name":"Auvergne-Rhône-Alpes"},
        {"code":"WS.11","name":"Vaisigano"}, {"code":"FR.11","name":"Île-de-France"},
        {"code":"US.NY","name":"New York"}, {"code":"GB.ENG","name":"England"},
        {"code":"XK.7476928","name":"Prizren", "geonameId": 7476928}])",
                                         "admin1.json");
    // All six entries count, including the last, whose additional geonameId member is passed over.
    EXPECT_EQ(names.size(), 6u);
    struct Row {
        const char* country;
        const char* region;
        std::optional<std::string> name;
    } const rows[] = {
        {"FR", "84", "Auvergne-Rhône-Alpes"},
        {"FR", "11", "Île-de-France"},
        {"WS", "11", "Vaisigano"},
        {"US", "NY", "New York"},
        {"GB", "ENG", "England"},
        {"XK", "7476928", "Prizren"},
        {"FR", "85", std::nullopt},
        {"fr", "84", std::nullopt},
        {"FR", "", std::nullopt},
        {"", "84", std::nullopt},
        {"DE", "84", std::nullopt},
    };
    // The rows without a name show that lookup is exact. "fr" does not stand for "FR", an empty
    // country or region matches nothing, and DE.84 does not fall back on the 84 of France.
    for (const auto& row : rows) {
        const auto found = names.name(row.country, row.region);
        // Absence is turned into an empty optional, so found and missing rows go through the same
        // comparison, without dereferencing a result that is not there.
        EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, row.name)
            << row.country << "." << row.region;
    }
}

TEST(RegionNamesReading, malformedListsAreRefusedWithTheirReason) {
    // The file is outside input: whatever stands there must read whole or fail, naming what is wrong.
    struct Row {
        const char* name;
        // A std::string because some rows are put together at run time. The last one holds
        // maximumFileSize blanks between two brackets, two bytes over the limit. Parsed, it would
        // be an empty list, so its reason "too long" shows that the length is checked first.
        std::string text;
        const char* reason;
    } const rows[] = {
        {"empty", "", "not JSON"},
        {"not JSON", "[{\"code\":", "not JSON"},
        {"an object", R"({"FR.84":"Auvergne-Rhône-Alpes"})", "no list of regions"},
        {"an empty list", "[]", "no list of regions"},
        {"an entry that is no object", R"([{"code":"FR.84","name":"A"}, "FR.11"])", "region 2 is no object"},
        {"no code", R"([{"name":"A"}])", "region 1 has no country and region code"},
        {"a code that is a number", R"([{"code":84,"name":"A"}])", "no country and region code"},
        {"a country in small letters", R"([{"code":"fr.84","name":"A"}])", "no country and region code"},
        {"no dot", R"([{"code":"FR84","name":"A"}])", "no country and region code"},
        {"no region code", R"([{"code":"FR.","name":"A"}])", "no country and region code"},
        {"a space in the code", R"([{"code":"FR.8 4","name":"A"}])", "no country and region code"},
        {"a code past 20 characters", R"([{"code":"FR.123456789012345678901","name":"A"}])",
         "no country and region code"},
        {"no name", R"([{"code":"FR.84"}])", "region 1 has no name of a line"},
        {"an empty name", R"([{"code":"FR.84","name":""}])", "no name of a line"},
        {"a name with a line break", R"([{"code":"FR.84","name":"A\nB"}])", "no name of a line"},
        {"a name with an escape", R"([{"code":"FR.84","name":"A\u001b[2J"}])", "no name of a line"},
        {"a name past 200 bytes", R"([{"code":"FR.84","name":")" + std::string(201, 'n') + "\"}]",
         "no name of a line"},
        {"a name that is not UTF-8", "[{\"code\":\"FR.84\",\"name\":\"Rh\xf4ne\"}]", "not JSON"},
        {"too long a text", "[" + std::string(RegionNames::maximumFileSize, ' ') + "]", "too long"},
    };
    for (const auto& row : rows) {
        try {
            // The result is dropped on purpose, as only the exception matters. Reaching the next
            // line means that a malformed list was accepted.
            RegionNames::read(row.text, "admin1.json");
            ADD_FAILURE() << row.name << ": read";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), Error::Code::corruptData) << row.name;
            // The reason is looked for anywhere in the context, so a row may give just the telling
            // part of it.
            EXPECT_NE(error.context().find(row.reason), std::string::npos)
                << row.name << ": " << error.context();
            // rfind with position 0 can match only at the start, which makes this a prefix test:
            // the message must begin with the source name handed to read.
            EXPECT_EQ(error.context().rfind("admin1.json: ", 0), 0u) << row.name << ": " << error.context();
        }
    }
    // At the bounds: a 20-character region code and a 200-byte name are names like any other.
    const auto longest = RegionNames::read(
        R"([{"code":"FR.12345678901234567890","name":")" + std::string(200, 'n') + "\"}]", "admin1.json");
    // The counterpart of the rows above with 21 characters and 201 bytes. Together they fix both
    // limits as inclusive, so a change from "more than" to "at least" would fail here.
    EXPECT_EQ(longest.name("FR", "12345678901234567890"), std::string(200, 'n'));
}

TEST(RegionNamesReading, aMissingFileIsAFileError) {
    TempFolder folder;
    try {
        // Nothing has been written to the folder yet. The error must be fileNotFound and not
        // corruptData, so that callers can tell a list that is not there from a broken one.
        RegionNames::load(folder.file("absent.json"));
        ADD_FAILURE() << "loaded";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Error::Code::fileNotFound) << error.description();
    }
    // The same folder then gets a valid one-entry list, which shows that load reads a file that
    // exists and that the failure above came from its absence.
    foundation::FileManager::writeAtomically(folder.file("admin1.json"),
                                             std::string_view(R"([{"code":"FR.84","name":"A"}])"));
    EXPECT_EQ(RegionNames::load(folder.file("admin1.json")).name("FR", "84"), "A");
}
