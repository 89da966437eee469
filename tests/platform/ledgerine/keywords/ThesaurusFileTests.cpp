/*
 * Sends keyword trees through ThesaurusWriter and ThesaurusReader, in memory and on disk, and pins
 * the indented text that passes between them. Trees are built with keyword() or chain() and mostly
 * compared through the one-line string of describe(), so a lost child, synonym or name shows as a
 * text difference. Input that breaks the form has to throw foundation::Error, and the tests then
 * look at its code and at the line number in its description.
 */
#include <ledgerine/keywords/ThesaurusReader.h>
#include <ledgerine/keywords/ThesaurusWriter.h>

#include "KeywordTestSupport.h"
#include "LedgerineTestSupport.h"

#include <foundation/Error.h>
#include <foundation/NotificationCenter.h>
#include <foundation/URL.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace thesaurus_file_tests {

using namespace ledgerine;
using namespace ledgerine::testing;
using foundation::Ref;
using Items = std::vector<Ref<KeywordItem>>;

namespace {

// A tree with every kind of keyword and the names that need escapes.
Items awkwardTree() {
    // Other tests count on these positions: there are five roots, and under "Places" the children
    // 8, 9 and 10 are the name with a NUL, the empty name and the name of spaces. Add new names at
    // the end of a list, or adjust those indexes. The NUL name passes its length, 3 + 1 + 4 = 8,
    // because a string built from the bare literal would stop at "nul".
    return {keyword("Places",
                    {keyword("Europe", {keyword("France", {}, false, false, {"République française"})}, true,
                             false, {"Old World", ""}),
                     keyword("  spaced  "), keyword("tab\there"), keyword("two\nlines\r\n"),
                     keyword("back\\slash"), keyword("#not a header"), keyword("@not a person"),
                     keyword("=not a synonym"), keyword(std::string("nul\0byte", 8)), keyword(""),
                     keyword("   ")},
                    true),
            keyword("People", {keyword("Ada Lovelace", {}, false, true), keyword("@Family", {}, true, true)}),
            keyword("\\e"), keyword("日本"), keyword("\xEF\xBB\xBFstarts with a byte order mark")};
}

} // namespace

// The form is pinned on a small tree, so that a change of it shows here first.
TEST(ThesaurusFile, writesTheDocumentedForm) {
    // The two flags of keyword() come out as the marks # and @, in that order. The last keyword
    // has both flags and a name that itself starts with #, so its line is the marks "#@" followed
    // by the escaped name "\#x".
    Items items{keyword("Places", {keyword("Europe", {keyword("France", {}, false, false, {"République"})},
                                           true, false, {"Old World"})}),
                keyword("People", {keyword("Ada", {}, false, true), keyword("#x", {}, true, true)})};
    // Synonyms stand one tab deeper than their keyword, as children do, and come before the
    // children.
    EXPECT_EQ(ThesaurusWriter().encode(items),
              "Places\n\t#Europe\n\t\t=Old World\n\t\tFrance\n\t\t\t=République\nPeople\n\t@Ada\n\t#@\\#x\n");
}

// Whatever the writer writes reads back as the same tree, whatever the names hold.
TEST(ThesaurusFile, readsBackExactlyWhatItWrites) {
    const auto items = awkwardTree();
    const std::string text = ThesaurusWriter().encode(items);
    const auto read = ThesaurusReader().read(text);
    EXPECT_EQ(describe(read), describe(items));
    // An assertion that stops the test, because the lines below index into the result.
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0]->children()[8]->name(), std::string("nul\0byte", 8));
    EXPECT_EQ(read[0]->children()[9]->name(), "");
    EXPECT_EQ(read[0]->children()[10]->name(), "   ") << "a name of spaces is not a blank line";
    EXPECT_EQ(read[0]->children()[0]->synonyms(), (std::vector<std::string>{"Old World", ""}));
    // Encoding the tree that was read must give the same text again, so a difference that
    // describe() does not show but the writer does is caught too.
    EXPECT_EQ(ThesaurusWriter().encode(read), text);

    // Found by the fuzzer: a first name that starts with a byte order mark.
    const Items marked{keyword("\xEF\xBB\xBF")};
    // The reader drops a byte order mark at the head of a file, so the encoded text has to keep
    // this one apart as part of the name.
    EXPECT_EQ(describe(ThesaurusReader().read(ThesaurusWriter().encode(marked))), "\xEF\xBB\xBF");
}

TEST(ThesaurusFile, readsTheDeepestTreeTheModelHolds) {
    // The limit is inclusive: a chain of exactly this height passes, while one level more is
    // refused in the test of bad files.
    const Items items{chain(KeywordItem::maximumDepth)};
    const auto read = ThesaurusReader().read(ThesaurusWriter().encode(items));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->height(), KeywordItem::maximumDepth);
}

TEST(ThesaurusFile, takesCRLFAByteOrderMarkAndEmptyLines) {
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows, and "A" is one.
    const auto read = ThesaurusReader().read("\xEF\xBB\xBF"
                                             "A\r\n\r\n\t=a\r\n\tB\r\n\n\t\tC \r\nD");
    // Braces hold synonyms and parentheses hold children. "C " keeps its trailing space, only the
    // line ending goes, and D counts although no line ending follows it.
    EXPECT_EQ(describe(read), "A{a}(B(C )),D");
    EXPECT_TRUE(ThesaurusReader().read("").empty());
    EXPECT_TRUE(ThesaurusReader().read("\n\n").empty());
}

// A line of only tabs and spaces, as editors leave them, is skipped like an empty one: it is neither a
// nameless keyword nor a reason to refuse the file.
TEST(ThesaurusFile, skipsLinesOfOnlyTabsAndSpaces) {
    struct Case {
        const char* name;
        const char* text;
        const char* tree;
    };
    const Case cases[] = {
        {"spaces between keywords", "A\n   \nB\n", "A,B"},
        {"a tab deeper than the rule allows", "A\n\t\t\t\n\tB\n", "A(B)"},
        {"tabs and spaces before a synonym", "A\n\t \t\n\t=a\n", "A{a}"},
        {"a first line of one tab", "\t\nA\n", "A"},
        {"a CRLF line of spaces at the end", "A\r\n\tB\r\n  \t \r\n", "A(B)"},
        {"nothing else", " \n\t\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Caught here so that a refused case is reported under its own name and the cases after it
        // still run.
        try {
            EXPECT_EQ(describe(ThesaurusReader().read(c.text)), c.tree);
        } catch (const foundation::Error& error) {
            ADD_FAILURE() << error.description();
        }
    }
}

// A bad file is an error naming its line, never a part of the tree.
TEST(ThesaurusFile, aBadFileFailsWholeWithItsLineNumber) {
    std::string tooDeep;
    for (std::size_t level = 0; level <= KeywordItem::maximumDepth; ++level)
        tooDeep += std::string(level, '\t') + "x\n";
    struct Case {
        const char* name;
        // A std::string rather than a char pointer, since the case with a NUL byte needs its full
        // six bytes to reach the reader.
        std::string text;
        std::string line; // "" for a file refused as a whole
    };
    const Case cases[] = {
        {"not UTF-8", "A\nB\xC3(\n", "line 2:"},
        {"an overlong form", "A\n\t\xC0\xAF\n", "line 2:"},
        {"a NUL byte", std::string("A\nB\0C\n", 6), "line 2:"},
        {"a lone carriage return", "A\rB\n", "line 1:"},
        {"a first keyword with a tab", "\tA\n", "line 1:"},
        {"two tabs deeper", "A\n\tB\n\t\t\tC\n", "line 3:"},
        {"a synonym first", "=a\nA\n", "line 1:"},
        {"a synonym at the keyword's depth", "A\n=a\n", "line 2:"},
        {"a synonym two tabs deeper", "A\n\t\t=a\n", "line 2:"},
        {"a synonym after a child", "A\n\tB\n\t=a\n", "line 3:"},
        {"a synonym after a sibling", "A\nB\n\t\t=a\n", "line 3:"},
        {"an unknown escape", "A\n\tB\\x\n", "line 2:"},
        {"a backslash at the end", "A\\\n", "line 1:"},
        {"deeper than the limit", tooDeep, "line " + std::to_string(KeywordItem::maximumDepth + 1) + ":"},
        {"too large", std::string(ThesaurusReader::maximumBytes + 1, 'a'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Reached without a throw, the case fails and says how many keywords came back.
            auto items = ThesaurusReader().read(c.text);
            ADD_FAILURE() << "read " << items.size() << " keywords";
        } catch (const foundation::Error& error) {
            if (!c.line.empty()) {
                EXPECT_EQ(error.code(), foundation::Error::Code::corruptData);
                EXPECT_NE(error.description().find(c.line), std::string::npos) << error.description();
            } else {
                // Size is judged for the input as a whole, so this error has its own code and no
                // line to look for.
                EXPECT_EQ(error.code(), foundation::Error::Code::fileTooLarge);
            }
        }
    }
}

// Both a keyword's name and its synonyms are checked: bytes that are not UTF-8 would be refused by
// the reader, so the writer throws instead of producing them.
TEST(ThesaurusFile, theWriterRefusesWhatCouldNotBeReadBack) {
    EXPECT_THROW(ThesaurusWriter().encode({keyword("bad \xC3(")}), foundation::Error);
    EXPECT_THROW(ThesaurusWriter().encode({keyword("ok", {}, false, false, {"\xFF"})}), foundation::Error);
}

// Read on a background queue, the keywords must not talk to the main thread's observers until handed over.
TEST(ThesaurusFile, readingPostsNothing) {
    int notices = 0;
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The callback picks out the two keyword notifications by name, so other traffic through the
    // shared center does not count.
    auto token = center.addObserver("", nullptr, nullptr, [&](const foundation::Notification& note) {
        if (note.name == KeywordItem::didChangeInfoNotification ||
            note.name == KeywordItem::didChangeChildrenNotification)
            ++notices;
    });
    // The tree is also built and encoded while the observer listens, so those steps have to be
    // silent as well.
    auto read = ThesaurusReader().read(ThesaurusWriter().encode(awkwardTree()));
    // The callback holds a reference to the local counter and must be gone before the test
    // returns.
    center.removeObserver(token);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(read.size(), 5u);
}

TEST(ThesaurusFileOnDisk, writesReplaceAFileAndLeaveAFolderAlone) {
    ScratchFolder scratch;
    const auto path = scratch.file("Keywords.txt");
    ScratchFolder::write(path, "old contents");
    const Items items{keyword("A", {keyword("B")})};
    ThesaurusWriter().write(items, foundation::URL::fileURL(path.string()));
    EXPECT_EQ(ScratchFolder::read(path), "A\n\tB\n");
    EXPECT_EQ(describe(ThesaurusReader().read(foundation::URL::fileURL(path.string()))), "A(B)");

    const auto folder = scratch.file("Album.txt");
    // A folder that bears a file's name: replacing it would take the photo inside with it, so the
    // write must throw.
    std::filesystem::create_directories(folder);
    ScratchFolder::write(folder / "photo.jpg", "keep me");
    EXPECT_THROW(ThesaurusWriter().write(items, foundation::URL::fileURL(folder.string())),
                 foundation::Error);
    EXPECT_EQ(ScratchFolder::read(folder / "photo.jpg"), "keep me");

    // A write that fails halfway leaves the old file as it was.
    EXPECT_THROW(ThesaurusWriter().write({keyword("\xFF")}, foundation::URL::fileURL(path.string())),
                 foundation::Error);
    EXPECT_EQ(ScratchFolder::read(path), "A\n\tB\n");
    // A missing file is an error here, not an empty tree.
    EXPECT_THROW(ThesaurusReader().read(foundation::URL::fileURL(scratch.file("missing.txt").string())),
                 foundation::Error);
}

} // namespace thesaurus_file_tests
