/*
 * Checks the RTF text that rtfDocument writes for an attributed string. Each test builds a string
 * from runs with known fonts and colours, converts it once and looks for exact fragments of the
 * result: escaped characters, the font and colour tables, and one brace group per run.
 */
#include <graphics/RichText.h>

#include <gtest/gtest.h>

namespace rich_text_tests {

using namespace graphics;

namespace {

// Font::named gives an empty result for a name it does not know, so the names used here must be
// known ones for the run to carry a font.
TextAttributes withFont(const char* name, double size) {
    TextAttributes attributes;
    attributes.font = Font::named(name, size);
    return attributes;
}

} // namespace

TEST(RichText, escapesEveryCharacterThatCouldChangeTheDocument) {
    // Tag values come from files: none of them may close a group or start a control word.
    struct Row {
        // Printed with a failure, since the loop would otherwise not show which row failed.
        const char* name;
        std::string text;
        std::string written;
    };
    const Row rows[] = {
        {"plain", "a b", "a b"},
        {"braces and backslash", "a{b}\\c", "a\\{b\\}\\\\c"},
        {"a control word", "\\par}{\\rtf1", "\\\\par\\}\\{\\\\rtf1"},
        {"line end and tab", "a\nb\tc", "a\\par\nb\\tab c"},
        {"accent", "\u00e9", "\\u233?"},
        {"above the signed range", "\uFFFD", "\\u-3?"},
        {"outside the basic plane", "\U0001F600", "\\u-10179?\\u-8704?"},
        {"control character",
         std::string("a\x01"
                     "b"),
         "a\\u1?b"},
    };
    for (const auto& row : rows) {
        const std::string document = rtfDocument(AttributedString(row.text, withFont("Menlo", 12)));
        // Sizes are in half points, so 12 becomes fs24. Matching from there to the closing brace
        // proves that nothing else stands in the run.
        EXPECT_NE(document.find("\\fs24 " + row.written + "}"), std::string::npos) << row.name << "\n"
                                                                                   << document;
    }
}

TEST(RichText, namesEachFaceOnceAndGivesEveryRunItsFontAndSize) {
    AttributedString string("Title\n", withFont("Menlo-Bold", 15));
    string.append(AttributedString("value", withFont("Menlo", 12)));
    string.append(AttributedString(" more", withFont("Menlo-Bold", 15)));
    TextAttributes coloured = withFont("Menlo", 12);
    coloured.foregroundColor = Color::rgb(1, 0, 0);
    coloured.backgroundColor = Color::rgb(0, 0, 1, 0.3);
    string.append(AttributedString("!", coloured));

    const std::string document = rtfDocument(string);
    EXPECT_TRUE(document.starts_with("{\\rtf1\\ansi")) << document;
    EXPECT_TRUE(document.ends_with("}\n")) << document;
    // Faces are numbered by first use, so the bold one is f0 although it returns later, and Menlo
    // is listed under its full name.
    EXPECT_NE(document.find("{\\fonttbl{\\f0\\fmodern\\fcharset0 Menlo-Bold;}{\\f1\\fmodern\\fcharset0 "
                            "Menlo-Regular;}}"),
              std::string::npos)
        << document;
    // The empty entry before the first semicolon is index 0, so red is 1 and blue is 2. The
    // background's 0.3 alpha leaves no trace here.
    EXPECT_NE(document.find("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"),
              std::string::npos)
        << document;
    // In "\b  more" the first space ends the control word and the second belongs to the text.
    EXPECT_NE(document.find("{\\f0\\fs30\\b Title\\par\n}{\\f1\\fs24 value}{\\f0\\fs30\\b  more}"
                            "{\\f1\\fs24\\cf1\\cb2 !}"),
              std::string::npos)
        << document;
}

TEST(RichText, anEmptyStringIsAnEmptyDocument) {
    const std::string document = rtfDocument(AttributedString());
    EXPECT_TRUE(document.starts_with("{\\rtf1")) << document;
    EXPECT_TRUE(document.ends_with("\\pard\\ql\n\n}\n")) << document; // no run
}

} // namespace rich_text_tests
