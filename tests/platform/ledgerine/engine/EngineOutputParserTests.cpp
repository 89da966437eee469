/*
 * Feeds hand-written JSON answers to EngineOutputParser and checks either the values it builds or
 * the error code it refuses them with. One helper wraps tag rows into a complete read answer,
 * another takes the single file's metadata out of the parsed result, and a third turns a thrown
 * EngineError into its code. Each parse uses a fresh parser, so no test depends on what another
 * one parsed. Well-formed answers and text decoding come first, then wrong shapes, limits and the
 * repair of invalid UTF-8.
 */
#include "FileTags.h"

#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/EngineOutputParser.h>

#include <gtest/gtest.h>

#include <string>

namespace engine_output_parser_tests {

using namespace ledgerine;
using ledgerine::testing::tagIn;

namespace {

// Both arguments are spliced in as raw JSON. `tags` is a comma-separated run of rows without the
// outer brackets, and `extra` lands after the closing bracket of the tags, so it must begin with a
// comma.
std::string readAnswer(const std::string& tags, const std::string& extra = "") {
    return R"({"ok":1,"files":[{"tags":[)" + tags + "]" + extra + "}]}";
}

FileMetadata parseOne(const std::string& answer) {
    EngineAnswer parsed = EngineOutputParser().parse(answer);
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.files.size(), 1u);
    // The expectations above record a failure but do not stop, so this guard keeps front() from
    // being called on an empty list. The caller then gets metadata without tags, which its own
    // size check reports.
    if (parsed.files.empty() || !parsed.files.front().metadata) return {};
    return *parsed.files.front().metadata;
}

// Returns the code of the error thrown by parse; an exception of another type is not caught and
// fails the test by itself.
EngineError::Code failure(const std::string& answer, EngineOutputParser::Limits limits = {}) {
    try {
        EngineOutputParser(limits).parse(answer);
    } catch (const EngineError& error) {
        return error.code();
    }
    // Reached only if parse accepted the answer. The code returned next merely satisfies the
    // return type; no caller expects it, so the caller's comparison fails as well.
    ADD_FAILURE() << "no error for: " << answer;
    return EngineError::Code::failedBySetup;
}

} // namespace

// A row holds place, name, table, description, printed value and, optionally, the stored value.
// For Orientation the printed "Rotate 90 CW" becomes `display` and the stored "6" becomes `raw`.
TEST(EngineOutputParser, readsEachTagsPlaceNameDescriptionAndBothValues) {
    const FileMetadata file =
        parseOne(readAnswer(R"(
        ["IFD0", "Orientation", "Exif::Main", "Orientation", "Rotate 90 CW", "6"],
        ["ExifIFD", "FNumber", "Exif::Main", "F Number", "2.80"],
        ["XMP-dc", "Subject", "XMP::dc", "Subject", ["a", "b, c", "3"]],
        ["IFD1", "ThumbnailImage", "Exif::Main", "Thumbnail Image", "base64:/9j/4A=="])",
                            R"(, "errors": ["File format error"], "warnings": ["Bad IFD1"])"));

    // Stops the test here on a wrong count, because front() and the lookups below rely on the tags
    // being there.
    ASSERT_EQ(file.tags.size(), 4u);
    EXPECT_EQ(file.tags.front().qualifiedName(), "IFD0:Orientation") << "tags keep the engine's order";
    const EngineTag* orientation = file.find("IFD0", "Orientation");
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(orientation->location, "IFD0");
    EXPECT_EQ(orientation->raw.text, "6");
    EXPECT_EQ(orientation->display.text, "Rotate 90 CW");
    EXPECT_EQ(orientation->description, "Orientation");
    EXPECT_EQ(tagIn(file, "ExifIFD:FNumber").raw, tagIn(file, "ExifIFD:FNumber").display)
        << "no stored value: the same as the printed one";
    // A tag can be looked up by its joined name as well as by place and name separately, as above.
    const EngineTag* subject = file.find("XMP-dc:Subject");
    ASSERT_NE(subject, nullptr);
    EXPECT_TRUE(subject->display.isList);
    // The elements keep their own commas: "b, c" stays one of three items. The joined text "a, b,
    // c, 3" looks like four, so it cannot be split back and `items` is the form to rely on.
    EXPECT_EQ(subject->display.items, (std::vector<std::string>{"a", "b, c", "3"}));
    EXPECT_EQ(subject->display.text, "a, b, c, 3");
    EXPECT_TRUE(tagIn(file, "IFD1:ThumbnailImage").display.isBinary());
    EXPECT_EQ(file.errors, std::vector<std::string>{"File format error"});
    EXPECT_EQ(file.warnings, std::vector<std::string>{"Bad IFD1"});
}

TEST(EngineOutputParser, readsACopyOfATagAsThatTagWithItsOwnPlace) {
    // A tag read from a second place is the same tag, after the main copy; a place that the catalogue
    // names on its own (a movie's second track) keeps its own tags.
    const FileMetadata file = parseOne(readAnswer(R"(
        ["IFD0", "XResolution", "Exif::Main", "X Resolution", "300"],
        ["JFIF", "XResolution", "JFIF::Main", "X Resolution", "1"],
        ["IPTC", "City", "IPTC::ApplicationRecord", "City", "Paris"],
        ["IFD1", "XResolution", "Exif::Main", "X Resolution", "72"],
        ["IPTC2", "City", "IPTC::ApplicationRecord", "City", "Lyons"],
        ["IPTC", "City", "IPTC::ApplicationRecord", "City", "Nice"],
        ["Track1", "TrackCreateDate", "QuickTime::TrackHeader", "Track Create Date", "2020"],
        ["Track2", "TrackCreateDate", "QuickTime::TrackHeader", "Track Create Date", "2021"])"));

    // Each tag is flattened to name@place, with a mark for copies. The IFD1 resolution reads
    // "IFD0:XResolution@IFD1 copy": it takes the main tag's name but remembers where it was found.
    // The JFIF resolution comes from another table and stays a tag of its own, and a second City
    // in IPTC itself is not marked as a copy.
    std::vector<std::string> read;
    for (const EngineTag& tag : file.tags)
        read.push_back(tag.qualifiedName() + "@" + tag.location + (tag.isCopy() ? " copy" : ""));
    EXPECT_EQ(read, (std::vector<std::string>{
                        "IFD0:XResolution@IFD0", "JFIF:XResolution@JFIF", "IPTC:City@IPTC",
                        "IFD0:XResolution@IFD1 copy", "IPTC:City@IPTC2 copy", "IPTC:City@IPTC",
                        "Track1:TrackCreateDate@Track1", "Track2:TrackCreateDate@Track2"}));
    EXPECT_EQ(tagIn(file, "IFD0:XResolution").display.text, "300") << "the main copy is found first";
    // Three tags now answer to this name, with Paris, Lyons and Nice; the lookup must give the
    // first.
    EXPECT_EQ(tagIn(file, "IPTC:City").display.text, "Paris");
}

TEST(EngineOutputParser, readsTextsAsTheBytesTheyStandFor) {
    struct Case {
        const char* label;
        std::string wire;
        std::string text;
    };
    const Case cases[] = {
        {"plain", R"("plain")", "plain"},
        {"UTF-8 as bytes", R"("caf\u00c3\u00a9")", "caf\xC3\xA9"},
        {"not UTF-8", R"("a\u00ffb\u00c3")",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {"escapes", R"("q\"\n\\")", "q\"\n\\"},
        {"a character past the bytes", R"("\u20ac")", "\xE2\x82\xAC"},
    };
    for (const Case& row : cases) {
        const FileMetadata file = parseOne(readAnswer(R"(["G", "T", "", "", )" + row.wire + "]"));
        ASSERT_EQ(file.tags.size(), 1u) << row.label;
        EXPECT_EQ(file.tags[0].display.text, row.text) << row.label;
    }
    // The last two strings are given a length; without it, the one with a zero byte would end at
    // "nul".
    for (const std::string& bytes : {std::string("plain"), std::string("line\nbreak \"q\" \\"),
                                     std::string("\xFF\xFE\x01\x7F", 4), std::string("nul\0byte", 8)}) {
        // wireString supplies its own quotes, so none are added around the message. The content
        // beside it is base64, "Zm9v" standing for "foo", and is decoded by a different rule in
        // the same answer.
        const EngineAnswer answer =
            EngineOutputParser().parse(R"({"ok":1,"content":")" + std::string("Zm9v") + R"(","message":)" +
                                       EngineOutputParser::wireString(bytes) + "}");
        // Going out and back loses nothing but invalid bytes: valid text returns as it was, and
        // the string starting with FF FE returns with replacements.
        EXPECT_EQ(answer.message, EngineOutputParser::replacingInvalidUTF8(bytes));
        EXPECT_EQ(answer.content, "foo");
    }
    EXPECT_EQ(EngineOutputParser::wireString("\xC3\xA9\n\""), R"("\u00c3\u00a9\u000a\"")");
}

TEST(EngineOutputParser, readsFailuresAndTheOtherAnswers) {
    // One file's failure does not spoil the answer: the first entry has a failure and no metadata,
    // and the second is still read. Its empty tag list counts as metadata, which is why the
    // pointer-like checks differ.
    const EngineAnswer read = EngineOutputParser().parse(
        R"({"ok":1,"files":[{"failure":{"kind":"notRegular","message":"a folder"}},)"
        R"({"tags":[],"identity":"2049:131:287:1734500000.25"}]})");
    ASSERT_EQ(read.files.size(), 2u);
    EXPECT_FALSE(read.files[0].metadata);
    EXPECT_EQ(read.files[0].failureKind, "notRegular");
    EXPECT_EQ(read.files[0].failureMessage, "a folder");
    ASSERT_TRUE(read.files[1].metadata);
    EXPECT_EQ(read.files[1].metadata->identity, "2049:131:287:1734500000.25");

    // A refusal by the engine is a well-formed answer, so parse returns it with `ok` false instead
    // of throwing. Exceptions are kept for answers that cannot be understood.
    const EngineAnswer refused = EngineOutputParser().parse(
        R"({"ok":0,"kind":"writeFailed","message":"Not a valid JPEG","warnings":["w"]})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.kind, "writeFailed");
    EXPECT_EQ(refused.message, "Not a valid JPEG");
    EXPECT_EQ(refused.warnings, std::vector<std::string>{"w"});
    const EngineAnswer written =
        EngineOutputParser().parse(R"({"ok":1,"changed":1,"identity":"2049:140:290:1.5"})");
    EXPECT_TRUE(written.changed);
    EXPECT_EQ(written.identity, "2049:140:290:1.5");
    const EngineAnswer hello =
        EngineOutputParser().parse(R"({"ok":1,"server":"ledgerine-engine","version":"12.57"})");
    EXPECT_EQ(hello.server, "ledgerine-engine");
    EXPECT_EQ(hello.version, "12.57");
    const EngineAnswer listing = EngineOutputParser().parse(
        R"({"ok":1,"tags":[["ExifTool","Warning","w"],["IFD1","XResolution","72"],["XMP-dc","Subject",["a","\u00c3\u00a9"]]]})");
    EXPECT_EQ(listing.tags, (std::vector<std::pair<std::string, EngineValue>>{
                                {"ExifTool:Warning", EngineValue::single("w")},
                                {"IFD1:XResolution", EngineValue::single("72")},
                                {"XMP-dc:Subject", EngineValue::list({"a", "\u00e9"})}}));
}

// Each answer breaks one expectation. A colon in a place is refused because it separates place
// from name in the joined form, lists may not nest, and the five-field row that is right inside a
// file is wrong at the top level. Text after the closing brace is refused too, so an answer must
// end where its object ends.
TEST(EngineOutputParser, rejectsAnswersOfTheWrongShape) {
    const char* cases[] = {
        "",
        "[]",
        R"({"ok":1)",
        R"({"ok":"yes"})",
        R"({"ok":1,"files":{}})",
        R"({"ok":1,"files":[1]})",
        R"({"ok":1,"files":[{}]})",
        R"({"ok":1,"files":[{"tags":[["G","T","","",1]]}]})",
        R"({"ok":1,"files":[{"tags":[["G","T",""]]}]})",
        R"({"ok":1,"files":[{"tags":[["","T","","","x"]]}]})",
        R"({"ok":1,"files":[{"tags":[["G:H","T","","","x"]]}]})",
        R"({"ok":1,"files":[{"tags":[["G","T","","",{"a":1}]]}]})",
        R"({"ok":1,"files":[{"tags":[["G","T","","",[["nested"]]]]}]})",
        R"({"ok":1,"files":[{"tags":[],"errors":"one"}]})",
        R"({"ok":1,"files":[{"failure":"x"}]})",
        R"({"ok":1,"tags":{}})",
        R"({"ok":1,"tags":[["G","T","","","x"]]})",
        R"({"ok":1,"tags":[["G:H","T","x"]]})",
        R"({"ok":1,"tags":[["G","","x"]]})",
        R"({"ok":1,"tags":[["G","T",1]]})",
        R"({"ok":1,"content":"not base64!"})",
        R"({"ok":1} trailing)",
        R"({"a":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
    };
    for (const char* answer : cases)
        EXPECT_EQ(failure(answer), EngineError::Code::malformedOutput) << answer;
}

// Each case lowers a single limit and leaves the others at their defaults, so the error can only
// come from that one. The answers are valid JSON of the right shape, hence outputTooLarge and not
// malformedOutput.
TEST(EngineOutputParser, boundsSizesAndCounts) {
    EngineOutputParser::Limits small;
    small.maximumBytes = 64;
    // The value alone has 100 characters, so the answer passes 64 bytes whatever its wrapping
    // adds.
    EXPECT_EQ(failure(readAnswer(R"(["G","T","","",")" + std::string(100, 'x') + "\"]"), small),
              EngineError::Code::outputTooLarge);
    EngineOutputParser::Limits fewTags;
    fewTags.maximumTagsPerFile = 1;
    EXPECT_EQ(failure(readAnswer(R"(["G","A","","","1"],["G","B","","","2"])"), fewTags),
              EngineError::Code::outputTooLarge);
    EngineOutputParser::Limits fewItems;
    fewItems.maximumListItems = 2;
    EXPECT_EQ(failure(readAnswer(R"(["G","A","","",["1","2","3"]])"), fewItems),
              EngineError::Code::outputTooLarge);
    EngineOutputParser::Limits fewFiles;
    fewFiles.maximumFiles = 1;
    EXPECT_EQ(failure(R"({"ok":1,"files":[{"tags":[]},{"tags":[]}]})", fewFiles),
              EngineError::Code::outputTooLarge);
}

// Replacement goes byte by byte, not once per broken sequence: the cut-off E2 82 gives two
// replacement characters, and F4 90 80 80, which would lie beyond U+10FFFF, gives four. Complete
// sequences of three and four bytes pass unchanged.
TEST(EngineOutputParser, replacesBytesThatAreNotUTF8) {
    struct Case {
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong slash
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(EngineOutputParser::replacingInvalidUTF8(row.input), row.output);
}

} // namespace engine_output_parser_tests
