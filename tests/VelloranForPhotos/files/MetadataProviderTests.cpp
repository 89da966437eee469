/*
 * Checks the read-only view that a provider gives of a tag storage: which streams and keys it
 * lists, in what order, and what it answers for a tag. A storage goes in at construction and
 * queries are made afterwards, by stream or by full tag name. The comparator value in the answers
 * pairs a changed flag with an optional text, so an edited, a removed and an absent tag can be
 * told apart.
 */
#include <VelloranForPhotos/files/MetadataProvider.h>

#include "../kit/MetadataFileFixtures.h"

#include <ledgerine/model/TagStorage.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tagwright::TagKey;
using tagwright::TagStream;
using velloran::MetadataProvider;
using velloran::fixtures::tagName;

namespace {

// Turns keys into plain strings, keeping their order, so that a failed comparison prints readable
// names.
std::vector<std::string> texts(const std::vector<TagKey>& keys) {
    std::vector<std::string> out;
    for (const auto& key : keys)
        out.push_back(key.text());
    return out;
}

// The same for streams, through their raw value.
std::vector<std::string> texts(const std::vector<TagStream>& streams) {
    std::vector<std::string> out;
    for (const auto& stream : streams)
        out.push_back(stream.rawValue());
    return out;
}

} // namespace

TEST(MetadataProvider, anEmptyStorageHasNoStreamsAndAnswersEveryTagWithNothing) {
    const auto provider = foundation::make<MetadataProvider>("a.jpg", ledgerine::TagStorage());
    EXPECT_EQ(provider->title(), "a.jpg");
    EXPECT_TRUE(provider->streams().empty());
    EXPECT_TRUE(provider->keys(TagStream("EXIF")).empty());
    EXPECT_EQ(provider->valuesCount(TagStream("EXIF")), 0u);
    EXPECT_FALSE(provider->containsStream(TagStream("EXIF")));
    // An unknown tag answers with an unset flag and no text, the same as a tag that was not
    // changed and has no value.
    EXPECT_EQ(provider->value(tagName("EXIF:Make")), velloran::TagComparatorValue(false, std::nullopt));
    // Index 0 is already out of range in an empty stream, and the answer is an empty optional.
    EXPECT_EQ(provider->key(0, TagStream("EXIF")), std::nullopt);
}

TEST(MetadataProvider, keepsTheVocabularysTagsSortedWithRemovedValuesStillListed) {
    // Stored out of order, with a tag outside the vocabulary and a removed value.
    auto storage = velloran::fixtures::readStorage({{"XMP-dc:Title", "Night"},
                                                    {"EXIF:Model", "R5"},
                                                    {"EXIF:NoSuchTag", "x"},
                                                    {"EXIF:Artist", "Ana"},
                                                    {"IPTC:City", "Paris"},
                                                    {"File:FileName", "a.jpg"}});
    // Done after the reading, so both calls count as edits: City loses its text and Make, which
    // was not read, gains one.
    storage.setCurrentValue(tagName("IPTC:City"), std::nullopt);
    storage.setCurrentValue(tagName("EXIF:Make"), "Canon");
    const auto provider = foundation::make<MetadataProvider>("a.jpg", storage);

    // Neither the stored order, where XMP-dc came first, nor the alphabetical one, where EXIF
    // would precede File.
    EXPECT_EQ(texts(provider->streams()), (std::vector<std::string>{"File", "EXIF", "IPTC", "XMP-dc"}));
    EXPECT_EQ(texts(provider->keys(TagStream("EXIF"))),
              (std::vector<std::string>{"Artist", "Make", "Model"}));
    EXPECT_EQ(provider->key(1, TagStream("EXIF")), TagKey("Make"));
    EXPECT_EQ(provider->valuesCount(TagStream("EXIF")), 3u);
    // Make was set after the reading and carries the flag; Model was read and left alone, so its
    // flag is off.
    EXPECT_EQ(provider->value(tagName("EXIF:Make")), velloran::TagComparatorValue(true, "Canon"));
    EXPECT_EQ(provider->value(tagName("EXIF:Model")), velloran::TagComparatorValue(false, "R5"));

    // The tag outside the vocabulary is nowhere.
    EXPECT_EQ(provider->value(tagName("EXIF:NoSuchTag")), velloran::TagComparatorValue(false, std::nullopt));
    EXPECT_FALSE(provider->tagEditions().contains(tagName("EXIF:NoSuchTag")));

    // The removed value keeps its key and flag, not its text, and is not counted.
    EXPECT_EQ(texts(provider->keys(TagStream("IPTC"))), (std::vector<std::string>{"City"}));
    EXPECT_EQ(provider->value(tagName("IPTC:City")), velloran::TagComparatorValue(true, std::nullopt));
    EXPECT_TRUE(provider->containsStream(TagStream("IPTC")));
    EXPECT_EQ(provider->valuesCount(TagStream("IPTC")), 0u);

    // A snapshot: later edits of the storage do not reach it.
    storage.setCurrentValue(tagName("EXIF:Model"), "R6");
    EXPECT_EQ(provider->value(tagName("EXIF:Model")).string, "R5");
}
