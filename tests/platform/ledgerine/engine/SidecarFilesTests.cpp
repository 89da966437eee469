/*
 * Checks the text and the files of sidecar exports, and the in-memory engine that stands in for
 * the real one in unit tests. The SidecarFiles tests go from the quoting of one CSV field to whole
 * CSV and JSON texts and then to installing a file under a free name. The InMemoryEngine tests
 * give the engine its tags first, then read, write and export them, and check the errors it
 * throws. Tests that touch the disk ask for a fresh folder of their own.
 */
#include "FileTags.h"
#include "Fixtures.h"

#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/InMemoryEngine.h>
#include <ledgerine/engine/SidecarFiles.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sidecar_files_tests {

using namespace ledgerine;
using ledgerine::testing::tagIn;
namespace fs = std::filesystem;

// A comma, a quote, a line feed or a carriage return forces quotes, and so does white space at
// either end, tab and form feed included. Quotes inside are doubled. Inner spaces, semicolons and
// the empty field stay bare.
TEST(SidecarFiles, quotesExactlyTheCSVFieldsThatNeedIt) {
    struct Case {
        std::string field;
        std::string written;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {" padded", "\" padded\""},
        {"padded ", "\"padded \""},
        {"inner space", "inner space"},
        {"\tindented", "\"\tindented\""},
        {"form feed\f", "\"form feed\f\""},
        {"semi; colon", "semi; colon"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(SidecarFiles::csvField(row.field), row.written) << row.field;
}

TEST(SidecarFiles, writesTheEngineCommandsCSVAndJSONForms) {
    // As the engine's own command writes them, so that other tools read both alike.
    EXPECT_EQ(SidecarFiles::engineCSVText("/p/a \"1\".jpg", {{"IFD0:Artist", "Ann, Bo"},
                                                             {"IFD0:Make", " padded"},
                                                             {"XMP-dc:Title", "two\nlines"},
                                                             {"IPTC:City", "Paris"}}),
              "SourceFile,IFD0:Artist,IFD0:Make,XMP-dc:Title,IPTC:City\n"
              "\"/p/a \"\"1\"\".jpg\",\"Ann, Bo\",\" padded\",\"two\nlines\",Paris\n");

    // The JSON form guesses types from the text: 2.80 becomes a number, True a boolean, and the
    // list entry 12 a number as well. 0232 stays a string, since JSON allows no leading zero in a
    // number. A byte that is not valid UTF-8 becomes U+FFFD.
    const std::string text =
        SidecarFiles::engineJSONText("/p/a.jpg", {{"ExifIFD:FNumber", EngineValue::single("2.80")},
                                                  {"ExifIFD:ExifVersion", EngineValue::single("0232")},
                                                  {"XMP-xmpRights:Marked", EngineValue::single("True")},
                                                  {"XMP-dc:Subject", EngineValue::list({"a", "12"})},
                                                  {"X:Bad", EngineValue::single("\xFF")}});
    // Searched in the raw text because parsing turns 2.80 and 2.8 into the same number, so the
    // comparison below cannot see a lost zero.
    EXPECT_NE(text.find("\"ExifIFD:FNumber\": 2.80"), std::string::npos)
        << "a number is written bare, as it was";
    const nlohmann::json json = nlohmann::json::parse(text);
    ASSERT_TRUE(json.is_array());
    EXPECT_EQ(json[0], nlohmann::json::parse(R"({"SourceFile": "/p/a.jpg", "ExifIFD:FNumber": 2.80,
        "ExifIFD:ExifVersion": "0232", "XMP-xmpRights:Marked": true, "XMP-dc:Subject": ["a", 12],
        "X:Bad": "\ufffd"})"));
}

TEST(SidecarFiles, neverReplacesAnExistingFileAndLeavesNoTemporaryBehind) {
    // A user exporting twice into the same folder keeps both files.
    const fs::path folder = fixtures::freshFolder("SidecarFiles-counter");
    // With the plain name taken, the counter starts at 2: the installs below get photo-2.json and
    // photo-3.json.
    fixtures::writeFile(folder / "photo.json", "mine");

    const fs::path second = SidecarFiles::install("one", folder, "photo", "json");
    const fs::path third = SidecarFiles::install("two", folder, "photo", "json");

    EXPECT_EQ(second, folder / "photo-2.json");
    EXPECT_EQ(third, folder / "photo-3.json");
    EXPECT_EQ(fixtures::readFile(folder / "photo.json"), "mine");
    EXPECT_EQ(fixtures::readFile(second), "one");
    EXPECT_EQ(fixtures::readFile(third), "two");
    // Exactly three entries, the user's file and the two installed ones, so a leftover temporary
    // file would be counted here.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

TEST(SidecarFiles, failsIntoAFolderThatDoesNotExist) {
    // Only the parent is created; install must report the absent folder instead of making it.
    const fs::path folder = fixtures::freshFolder("SidecarFiles-missing") / "absent";
    EXPECT_THROW(SidecarFiles::install("x", folder, "photo", "csv"), EngineError);
}

TEST(InMemoryEngine, readsWritesAndFailsAsToldForUnitTests) {
    InMemoryEngine engine;
    engine.setTags("/a.jpg",
                   {{"IFD0", "Artist", EngineValue::single("Ann"), EngineValue::single("Ann"), "Artist"}});

    EXPECT_EQ(tagIn(engine.read("/a.jpg"), "IFD0:Artist").display.text, "Ann");
    EXPECT_THROW(engine.read("/missing.jpg"), EngineError);

    // One tag replaces a value and the other is new to the file. Both go in one call, which is
    // recorded as one write holding two assignments.
    const WriteResult result = engine.write(
        "/a.jpg", {TagAssignment::set("IFD0", "Artist", "Bo"), TagAssignment::set("IPTC", "City", "Paris")});
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(tagIn(engine.read("/a.jpg"), "IFD0:Artist").display.text, "Bo");
    EXPECT_EQ(tagIn(engine.read("/a.jpg"), "IPTC:City").display.text, "Paris");
    ASSERT_EQ(engine.writes().size(), 1u);
    EXPECT_EQ(engine.writes()[0].assignments.size(), 2u);

    engine.write("/a.jpg", {TagAssignment::remove("IPTC", "City")});
    // A removed tag is gone from the next read, not left behind with an empty value.
    EXPECT_EQ(engine.read("/a.jpg").find("IPTC:City"), nullptr);

    // The failure set here lasts until stopFailing, and the error carries the code and path given.
    engine.failWith(EngineError::Code::timedOut, "/a.jpg");
    try {
        engine.read("/a.jpg");
        FAIL() << "no failure";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.code(), EngineError::Code::timedOut);
        EXPECT_EQ(error.path(), "/a.jpg");
    }
    engine.stopFailing();
    EXPECT_NO_THROW(engine.read("/a.jpg"));
}

TEST(InMemoryEngine, exportsTheSevenSidecarTypes) {
    const fs::path folder = fixtures::freshFolder("InMemoryEngine-export");
    InMemoryEngine engine;
    // The two values differ on purpose: the CSV and JSON exports below must show the second, "Ann,
    // Bo", and not the first.
    engine.setTags("/photos/a.jpg",
                   {{"IFD0", "Artist", EngineValue::single("1"), EngineValue::single("Ann, Bo"), {}}});
    engine.setContainerSidecar("/photos/a.jpg", SidecarType::icc, "profile");

    EXPECT_EQ(fixtures::readFile(engine.exportSidecar("/photos/a.jpg", SidecarType::csv, folder)),
              "SourceFile,IFD0:Artist\n/photos/a.jpg,\"Ann, Bo\"\n");
    EXPECT_EQ(nlohmann::json::parse(
                  fixtures::readFile(engine.exportSidecar("/photos/a.jpg", SidecarType::json, folder))),
              nlohmann::json::parse(R"([{"SourceFile": "/photos/a.jpg", "IFD0:Artist": "Ann, Bo"}])"));
    EXPECT_EQ(engine.exportSidecar("/photos/a.jpg", SidecarType::icc, folder), folder / "a.icc");
    // The file has tags and an icc sidecar but nothing for vrd, so this export must fail with its
    // own code and leave no empty a.vrd in the folder.
    try {
        engine.exportSidecar("/photos/a.jpg", SidecarType::vrd, folder);
        FAIL() << "a vrd sidecar of a file without a recipe";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.code(), EngineError::Code::sidecarDataMissing);
    }
    EXPECT_FALSE(fs::exists(folder / "a.vrd"));

    // Type to extension and back must give the same type, so no two types may share an extension.
    for (SidecarType type : allSidecarTypes())
        EXPECT_EQ(sidecarType(fileExtension(type)), type);
    EXPECT_EQ(allSidecarTypes().size(), 7u);
    EXPECT_FALSE(sidecarType("xmp").has_value());
}

} // namespace sidecar_files_tests
