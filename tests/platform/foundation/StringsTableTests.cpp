/*
 * Parses .strings-style text into a table and reads it back through lookup, warnings and entries.
 * Good input must load without a warning, a malformed entry must cost only itself and one warning,
 * and input that stops early must leave no half-read entry.
 */
#include <foundation/StringsTable.h>

#include <gtest/gtest.h>

using foundation::StringsTable;

TEST(StringsTable, ParsesEntriesEscapesAndComments) {
    // The text opens with a UTF-8 byte order mark, which must be skipped and not reported as a
    // stray character. "Plain" appears twice, and the later entry replaces the earlier one without
    // a warning.
    auto table = StringsTable::parse("\xEF\xBB\xBF/* Viewer */\n"
                                     "\"Plain\" = \"Text\";\n"
                                     "// a line comment\n"
                                     "\"Escapes\" = \"a \\\"quoted\\\" \\\\ word\\nnext\\tTab\";\n"
                                     "\"Spaced\"   =   /* inline */ \"x\" ;\n"
                                     "\"Unicode\" = \"\\U00e9\";\n"
                                     "\"Percent\" = \"100 % of %@\";\n"
                                     "\"Plain\" = \"Later wins\";\n"
                                     "\"Empty\" = \"\";");
    EXPECT_TRUE(table.warnings().empty());
    EXPECT_EQ(table.lookup("Plain"), "Later wins");
    EXPECT_EQ(table.lookup("Escapes"), "a \"quoted\" \\ word\nnext\tTab");
    EXPECT_EQ(table.lookup("Spaced"), "x");
    EXPECT_EQ(table.lookup("Unicode"), "é");
    EXPECT_EQ(table.lookup("Percent"), "100 % of %@");
    EXPECT_EQ(table.lookup("Empty"), "");
    // A missing key gives nullopt while "Empty" gives an empty string, so a caller can tell the
    // two apart.
    EXPECT_EQ(table.lookup("Missing"), std::nullopt);
}

TEST(StringsTable, MalformedEntriesAreSkippedWithAWarning) {
    struct Case {
        const char* line;
    };
    const Case cases[] = {
        {"\"NoSemicolon\" = \"x\"\n"},
        {"\"NoEquals\" \"x\";\n"},
        {"Unquoted = \"x\";\n"},
        {"\"BadEscape\" = \"\\q\";\n"},
        {"\"BadUnicode\" = \"\\U12\";\n"},
        {"\"Open\" = \"never closed\n"},
        {"\"Key\" = ;\n"},
    };
    for (const auto& c : cases) {
        std::string text = std::string("\"Before\" = \"1\";\n") + c.line + "\"After\" = \"2\";\n";
        auto table = StringsTable::parse(text);
        EXPECT_EQ(table.warnings().size(), 1u) << c.line;
        // EXPECT_EQ lets the test go on after a failure, so this guard keeps the index below in
        // range.
        if (!table.warnings().empty()) {
            EXPECT_EQ(table.warnings()[0].rfind("line 2:", 0), 0u) << table.warnings()[0];
        }
        EXPECT_EQ(table.lookup("Before"), "1") << c.line;
        EXPECT_EQ(table.lookup("After"), "2") << c.line;
    }
}

TEST(StringsTable, TruncatedInputEndsQuietly) {
    // The last text lacks only its semicolon and still yields no entry.
    for (const char* text : {"", "/* open comment", "\"a", "\"a\" =", "\"a\" = \"b\\", "\"a\" = \"b\""}) {
        auto table = StringsTable::parse(text);
        EXPECT_TRUE(table.entries().empty()) << text;
    }
}
