/*
 * Round-trips index sets through the keyed archive and checks that damaged bytes throw instead of
 * decoding to some set.
 */
#include <quillet/KeyedArchive.h>

#include <foundation/Error.h>

#include <gtest/gtest.h>

using foundation::Data;
using foundation::IndexSet;

TEST(KeyedArchive, indexSetReadsBackEqual) {
    for (const IndexSet& rows : {IndexSet{}, IndexSet{0}, IndexSet{1, 2, 3, 7, 100000}}) {
        EXPECT_EQ(quillet::keyedUnarchive(quillet::keyedArchive(rows)), rows);
    }
}

TEST(KeyedArchive, damagedDataIsRefusedWithAnError) {
    const Data good = quillet::keyedArchive(IndexSet{2, 5});
    // Each bad copy differs from a good archive in one way, a byte missing, a byte added or the
    // first byte changed, so that change alone must cause the refusal.
    Data truncated(good.begin(), good.end() - 1);
    Data trailing = good;
    trailing.push_back(0);
    Data wrongMagic = good;
    wrongMagic[0] = 'X';
    for (const Data& bad : {Data{}, truncated, trailing, wrongMagic, foundation::dataFromString("row 3")}) {
        EXPECT_THROW(quillet::keyedUnarchive(bad), foundation::Error);
    }
}
