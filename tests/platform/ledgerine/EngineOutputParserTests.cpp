/*
 * Feeds hand-written JSON answers to the parser and checks the file metadata or the error code
 * that comes back. Two helpers carry most of the cases: one parses an answer that should describe
 * exactly one file, the other parses an answer that should fail and hands back the code of the
 * thrown error. The accepting tests cover tags, messages and text conversion, and the refusing
 * ones cover wrong shapes and exceeded limits. Each call builds its own parser, so no state passes
 * between cases.
 */
#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/EngineOutputParser.h>

#include <gtest/gtest.h>

#include <string>

using namespace ledgerine;

namespace {

// A wrong count marks the test failed but does not stop it, so an empty result needs the default
// metadata here: calling front() on an empty vector is undefined.
FileMetadata parseOne(const std::string& output) {
    const std::vector<FileMetadata> files = EngineOutputParser().parse(output);
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? FileMetadata{} : files.front();
}

// Only an EngineError counts as the expected failure. When parsing succeeds, the test is already
// marked failed, and the code returned then is one that no case here expects, so the caller's
// comparison fails too.
EngineError::Code failure(const std::string& output, EngineOutputParser::Limits limits = {}) {
    try {
        EngineOutputParser(limits).parse(output);
    } catch (const EngineError& error) {
        return error.code();
    }
    ADD_FAILURE() << "no error for: " << output;
    return EngineError::Code::failedBySetup;
}

} // namespace

TEST(EngineOutputParser, readsStoredAndDisplayedValuesOfEachTag) {
    // A long-form answer gives each tag its printed value and, when it differs, the stored one.
    const FileMetadata file = parseOne(R"([{
        "SourceFile": "/photos/a.jpg",
        "ExifTool:ExifToolVersion": {"desc": "ExifTool Version Number", "val": 12.57},
        "IFD0:Orientation": {"desc": "Orientation", "num": 6, "val": "Rotate 90 CW"},
        "ExifIFD:ExposureTime": {"desc": "Exposure Time", "num": 0.004, "val": "1/250"},
        "ExifIFD:FNumber": {"desc": "F Number", "val": 2.80},
        "IFD0:Artist": {"desc": "Artist", "val": "Ann"},
        "XMP-dc:Subject": {"desc": "Subject", "val": ["a", "b, c", 3]},
        "IFD1:ThumbnailImage": {"desc": "Thumbnail Image", "val": "base64:/9j/4A=="}
    }])");

    EXPECT_EQ(file.path, "/photos/a.jpg");
    // The answer has eight entries; the path and the version entry drop out, leaving six. This has
    // to be an ASSERT, since front() and back() below need a tag to exist.
    ASSERT_EQ(file.tags.size(), 6u) << "the engine's own version entry is not a tag of the file";
    EXPECT_EQ(file.tags.front().qualifiedName(), "IFD0:Orientation") << "tags keep the engine's order";
    EXPECT_EQ(file.tags.back().qualifiedName(), "IFD1:ThumbnailImage");

    const EngineTag* orientation = file.find("IFD0", "Orientation");
    ASSERT_NE(orientation, nullptr);
    // The stored value comes from "num" and the printed one from "val".
    EXPECT_EQ(orientation->raw.text, "6");
    EXPECT_EQ(orientation->display.text, "Rotate 90 CW");
    EXPECT_EQ(orientation->description, "Orientation");

    EXPECT_EQ(file.find("ExifIFD:ExposureTime")->raw.text, "0.004");
    EXPECT_EQ(file.find("ExifIFD:ExposureTime")->display.text, "1/250");
    // There is no "num" here, so the stored value falls back to "val". Passing through a
    // floating-point number would turn 2.80 into 2.8.
    EXPECT_EQ(file.find("ExifIFD:FNumber")->raw.text, "2.80") << "a number keeps the digits the engine wrote";
    EXPECT_EQ(file.find("IFD0:Artist")->raw, file.find("IFD0:Artist")->display);

    const EngineTag* subject = file.find("XMP-dc:Subject");
    ASSERT_NE(subject, nullptr);
    EXPECT_TRUE(subject->display.isList);
    // The comma inside "b, c" does not split the item, and the number 3 becomes text like its
    // neighbours.
    EXPECT_EQ(subject->display.items, (std::vector<std::string>{"a", "b, c", "3"}));
    EXPECT_TRUE(file.find("IFD1:ThumbnailImage")->display.isBinary());
}

TEST(EngineOutputParser, separatesTheFilesErrorsAndWarningsFromItsTags) {
    const FileMetadata file = parseOne(R"([{"SourceFile": "x.jpg",
        "ExifTool:Error": {"val": "File format error"},
        "ExifTool:Warning": "JPEG format error",
        "System:FileName": "x.jpg"}])");
    // The error arrives as an object with "val" and the warning as a bare string; both forms must
    // be read.
    EXPECT_EQ(file.errors, std::vector<std::string>{"File format error"});
    EXPECT_EQ(file.warnings, std::vector<std::string>{"JPEG format error"});
    ASSERT_EQ(file.tags.size(), 1u);
    EXPECT_EQ(file.tags[0].qualifiedName(), "System:FileName");
}

TEST(EngineOutputParser, turnsEveryKindOfValueIntoText) {
    struct Case {
        const char* json;
        const char* text;
    };
    // 18446744073709551615 is the largest unsigned 64-bit number, too big for a signed one and not
    // exact in a double. A null still yields a tag, with empty text, and a nested object becomes
    // JSON without the spaces.
    const Case cases[] = {
        {R"("text")", "text"},
        {"42", "42"},
        {"-7", "-7"},
        {"18446744073709551615", "18446744073709551615"},
        {"1.50", "1.50"},
        {"1e+20", "1e+20"},
        {"true", "True"},
        {"false", "False"},
        {"null", ""},
        {R"("caf\u00e9 \"q\"\n")", "caf\xC3\xA9 \"q\"\n"},
        {R"({"Name": "x", "Role": 2})", R"({"Name":"x","Role":2})"},
    };
    for (const Case& row : cases) {
        // The value is wrapped in "val" because a bare object would itself be taken for the long
        // form: 42 becomes [{"G:T": {"val": 42}}].
        const FileMetadata file = parseOne(std::string(R"([{"G:T": {"val": )") + row.json + "}}]");
        ASSERT_EQ(file.tags.size(), 1u) << row.json;
        EXPECT_EQ(file.tags[0].display.text, row.text) << row.json;
    }
}

TEST(EngineOutputParser, replacesBytesThatAreNotUTF8) {
    // The literal is split because b is a hex digit and would otherwise join the \xFF escape. The
    // \xC3 opens a two-byte sequence, yet the quote after it must still end the JSON string.
    const FileMetadata file = parseOne("[{\"G:T\": \"a\xFF"
                                       "b\xC3\"}]");
    EXPECT_EQ(file.tags.at(0).display.text, "a\xEF\xBF\xBD"
                                            "b\xEF\xBF\xBD");

    struct Case {
        std::string input;
        std::string output;
    };
    // Each invalid byte gets its own U+FFFD (EF BF BD), not one per broken sequence: the cut-off
    // E2 82 gives two, and F4 90 80 80, beyond U+10FFFF, gives four.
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

TEST(EngineOutputParser, rejectsAnswersOfTheWrongShape) {
    struct Case {
        const char* output;
        EngineError::Code code;
    };
    // A missing "SourceFile" is not what fails these rows, since other tests parse answers without
    // one.
    const Case cases[] = {
        {"", EngineError::Code::malformedOutput},
        {"[{", EngineError::Code::malformedOutput},
        {R"({"G:T": 1})", EngineError::Code::malformedOutput},
        {"[1]", EngineError::Code::malformedOutput},
        {R"([{"SourceFile": 3}])", EngineError::Code::malformedOutput},
        {R"([{"NoGroup": "x"}])", EngineError::Code::malformedOutput},
        {R"([{":T": "x"}])", EngineError::Code::malformedOutput},
        {R"([{"G:T": {"num": 1}}])", EngineError::Code::malformedOutput},
        {R"([{"G:T": {"val": 1, "desc": 2}}])", EngineError::Code::malformedOutput},
        {R"([{"G:T": "x"}] trailing)", EngineError::Code::malformedOutput},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
         EngineError::Code::malformedOutput},
    };
    for (const Case& row : cases)
        EXPECT_EQ(failure(row.output), row.code) << row.output;
}

TEST(EngineOutputParser, boundsSizesAndCounts) {
    EngineOutputParser::Limits small;
    small.maximumBytes = 64;
    // The answer is 113 bytes long against a limit of 64. Each block here lowers a single limit
    // and leaves the others at their defaults, so the refusal can be traced to that one.
    EXPECT_EQ(failure(R"([{"G:T": ")" + std::string(100, 'x') + "\"}]", small),
              EngineError::Code::outputTooLarge);

    EngineOutputParser::Limits fewTags;
    fewTags.maximumTagsPerFile = 2;
    EXPECT_EQ(failure(R"([{"G:A": 1, "G:B": 2, "G:C": 3, "G:D": 4}])", fewTags),
              EngineError::Code::outputTooLarge);

    EngineOutputParser::Limits fewItems;
    fewItems.maximumListItems = 2;
    EXPECT_EQ(failure(R"([{"G:A": [1, 2, 3]}])", fewItems), EngineError::Code::outputTooLarge);

    EngineOutputParser::Limits fewFiles;
    fewFiles.maximumFiles = 1;
    // Empty objects count as files too, so two of them exceed a limit of one.
    EXPECT_EQ(failure(R"([{}, {}])", fewFiles), EngineError::Code::outputTooLarge);
}
