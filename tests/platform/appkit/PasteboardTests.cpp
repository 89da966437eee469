/*
 * Drives pasteboards through the calls a copying program makes and reads the results back. Data
 * written straight to a board gathers in one item, while writeObjects and writeFileURLs give each
 * object or URL an item of its own. Reads then work across the items: a typed read is answered by
 * an item holding that type, and fileURLs leaves out entries that are not file URLs. Named boards
 * are shared by all who ask for the name, so the fixture resets them around each test.
 */
#include <appkit/Pasteboard.h>
#include <appkit/PasteboardItem.h>

#include <gtest/gtest.h>

namespace pasteboard_tests {

using namespace appkit;

namespace {

// Resets on both sides, so a test neither sees what ran before it in the same process nor leaves
// contents on a shared board such as general().
class PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override { Pasteboard::resetAllForTesting(); }
    void TearDown() override { Pasteboard::resetAllForTesting(); }
};

} // namespace

TEST_F(PasteboardTest, whatIsWrittenIsReadBackByType) {
    // Copying text and a private payload: a reader gets each back under its own type, and nothing else.
    auto board = Pasteboard::general();
    board->clearContents();
    ASSERT_TRUE(board->setString("Caption: été", PasteboardTypes::plainText));
    foundation::Data payload{0, 1, 2, 255};
    ASSERT_TRUE(board->setData(payload, "private.rows"));

    EXPECT_EQ(board->string(PasteboardTypes::plainText), "Caption: été");
    EXPECT_EQ(board->data("private.rows"), payload);
    // The types come back in the order they were written, so the comparison is of a sequence, not
    // a set.
    EXPECT_EQ(board->types(), (std::vector<PasteboardType>{PasteboardTypes::plainText, "private.rows"}));
    // Both writes after the clear land in the same item, as two representations of one copied
    // thing.
    EXPECT_EQ(board->pasteboardItems().size(), 1u);
    EXPECT_FALSE(board->string(PasteboardTypes::fileURL).has_value());
    // The asked-for list is tried against what the board holds: fileURL is absent, so the second
    // entry is the answer.
    EXPECT_EQ(board->availableType({PasteboardTypes::fileURL, "private.rows"}), "private.rows");
    EXPECT_FALSE(board->canReadItem({PasteboardTypes::png}));
}

TEST_F(PasteboardTest, writeObjectsAddsOneItemPerWriterAndClearingEmptiesIt) {
    auto board = Pasteboard::withUniqueName();
    int before = board->changeCount();
    // clearContents returns the new change count, here exactly one more than before. The write
    // below must raise it again, which lets a reader notice new contents by comparing counts.
    EXPECT_EQ(board->clearContents(), before + 1);

    auto first = foundation::make<PasteboardItem>();
    first->setString("a", PasteboardTypes::plainText);
    first->setString("b", PasteboardTypes::plainText); // replaces, keeps its place
    auto second = foundation::make<PasteboardItem>();
    second->setData({7}, "private.one");
    second->setString("c", PasteboardTypes::plainText);
    ASSERT_TRUE(board->writeObjects({first, second}));
    EXPECT_GT(board->changeCount(), before + 1);

    ASSERT_EQ(board->pasteboardItems().size(), 2u);
    EXPECT_EQ(board->pasteboardItems()[0]->string(PasteboardTypes::plainText), "b");
    // The second item keeps its own order, private type first, since the types are listed per item
    // as they were set.
    EXPECT_EQ(board->pasteboardItems()[1]->types(),
              (std::vector<PasteboardType>{"private.one", PasteboardTypes::plainText}));
    // The first item holding a type answers for the pasteboard.
    EXPECT_EQ(board->string(PasteboardTypes::plainText), "b");

    // An item with no data is not written.
    EXPECT_FALSE(board->writeObjects({foundation::make<PasteboardItem>()}));
    // The refused write leaves the two earlier items as they were.
    EXPECT_EQ(board->pasteboardItems().size(), 2u);

    board->clearContents();
    EXPECT_TRUE(board->pasteboardItems().empty());
    EXPECT_TRUE(board->types().empty());
}

TEST_F(PasteboardTest, namesGiveTheSamePasteboardAndRunTypesDiffer) {
    EXPECT_EQ(Pasteboard::withName("find"), Pasteboard::withName("find"));
    EXPECT_NE(Pasteboard::general(), Pasteboard::drag());
    EXPECT_NE(Pasteboard::withUniqueName(), Pasteboard::withUniqueName());

    auto general = Pasteboard::general();
    general->setString("kept", PasteboardTypes::plainText);
    Pasteboard::resetAllForTesting();
    // Asks for general() afresh after the reset instead of reading through the reference taken
    // before it.
    EXPECT_FALSE(Pasteboard::general()->string(PasteboardTypes::plainText).has_value());

    auto a = makeRunUniquePasteboardType("private.availableTagTableViewRow");
    auto b = makeRunUniquePasteboardType("private.availableTagTableViewRow");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("private.availableTagTableViewRow", 0), 0u);
    // The made type is the given name, unchanged at the front, followed by 36 more characters that
    // differ from call to call.
    EXPECT_EQ(a.size(), std::string("private.availableTagTableViewRow").size() + 36);
}

TEST_F(PasteboardTest, fileURLsTravelOneItemEachAndOnlyFileURLsReadBack) {
    // Files dragged from outside: each one an item; an item that holds anything but a file URL is not
    // taken for a file.
    auto board = Pasteboard::withUniqueName();
    board->clearContents();
    EXPECT_FALSE(board->writeFileURLs({}));
    ASSERT_TRUE(board->writeFileURLs({foundation::URL::fileURL("/photos/a b.jpg", false),
                                      foundation::URL::fileURL("/photos/c.png", false)}));
    auto odd = foundation::make<PasteboardItem>();
    // The type claims a file URL but the text is a web address, so the item counts among the three
    // below and is missing from the two URLs.
    odd->setString("https://example.org/d.jpg", PasteboardTypes::fileURL);
    board->writeObjects({odd});
    EXPECT_EQ(board->pasteboardItems().size(), 3u);
    // The item's string is the encoded URL, with the space as %20; path() further down gives the
    // plain space back.
    EXPECT_EQ(board->pasteboardItems()[0]->string(PasteboardTypes::fileURL), "file:///photos/a%20b.jpg");

    auto urls = board->fileURLs();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0].path(), "/photos/a b.jpg");
    EXPECT_EQ(urls[1].path(), "/photos/c.png");
}

} // namespace pasteboard_tests
