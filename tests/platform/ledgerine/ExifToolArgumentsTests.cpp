/*
 * Checks how one argument becomes one line of engine input, and which names may stand as a plain
 * group or tag name. A row pairs an argument with its expected encoding and line, so encoding()
 * and line() must agree: an argument classed as impossible must give no line at all.
 */
#include <ledgerine/engine/ExifToolArguments.h>

#include <gtest/gtest.h>

using namespace ledgerine;
using ExifToolArguments::Encoding;

TEST(ExifToolArguments, carriesEachArgumentSoTheEngineReadsItBackWhole) {
    struct Case {
        std::string argument;
        Encoding encoding;
        const char* line; // for the encodings that have one
    };
    // A leading space or "#", spaces next to the first "=", a newline, a backslash or an empty
    // text need the escaped form; spaces around a later "=" do not. "$" and "@" are plain on their
    // own but cannot be carried together with a newline. The NUL row passes its length, 8, because
    // a bare literal would end at the NUL.
    const Case cases[] = {
        {"/photos/a.jpg", Encoding::plain, "/photos/a.jpg\n"},
        {"/photos/-a b$c@d.jpg", Encoding::plain, "/photos/-a b$c@d.jpg\n"},
        {"-IFD0:Artist=Ann", Encoding::plain, "-IFD0:Artist=Ann\n"},
        {"-IFD0:Artist=a = b", Encoding::plain, "-IFD0:Artist=a = b\n"},
        {"/photos/new\nline.jpg", Encoding::cString, "#[CSTR]/photos/new\\nline.jpg\n"},
        {"/photos/back\\slash\r", Encoding::cString, "#[CSTR]/photos/back\\\\slash\\r\n"},
        {" leading space", Encoding::cString, "#[CSTR] leading space\n"},
        {"#comment-like", Encoding::cString, "#[CSTR]#comment-like\n"},
        {"-IFD0:Artist= Ann", Encoding::cString, "#[CSTR]-IFD0:Artist= Ann\n"},
        {"-IFD0:Artist =Ann", Encoding::cString, "#[CSTR]-IFD0:Artist =Ann\n"},
        {"", Encoding::cString, "#[CSTR]\n"},
        {"/photos/a\nb$c.jpg", Encoding::impossible, nullptr},
        {"/photos/a\n@b.jpg", Encoding::impossible, nullptr},
        {std::string("nul\0byte", 8), Encoding::impossible, nullptr},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(ExifToolArguments::encoding(row.argument), row.encoding) << row.argument;
        const auto line = ExifToolArguments::line(row.argument);
        if (row.line) {
            // Must be an ASSERT: the next check dereferences the optional, which is undefined when
            // it is empty.
            ASSERT_TRUE(line.has_value()) << row.argument;
            EXPECT_EQ(*line, row.line);
        } else {
            EXPECT_FALSE(line.has_value()) << row.argument;
        }
    }
}

TEST(ExifToolArguments, acceptsOnlyPlainGroupAndTagNames) {
    for (const char* name : {"IFD0", "XMP-dc", "Title-fr", "GPSLatitude", "Copy_1"})
        EXPECT_TRUE(ExifToolArguments::isPlainName(name)) << name;
    for (const char* name :
         {"", "All", "all", "*", "Art?st", "-ver", "IFD0:Artist", "a b", "a=b", "a<b", "a#"})
        EXPECT_FALSE(ExifToolArguments::isPlainName(name)) << name;
}
