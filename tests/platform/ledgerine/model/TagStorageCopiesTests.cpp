#include <ledgerine/engine/FileMetadata.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagStorage.h>

#include <gtest/gtest.h>

namespace tag_storage_copies_tests {

using namespace ledgerine;
using tagwright::TagName;

namespace {

// A tag as the engine reads it from a place; a copy keeps its main copy's group.
EngineTag placedTag(std::string group, std::string location, std::string name, std::string raw,
                    std::string description = {}, std::string display = {}) {
    return {std::move(group),         std::move(name),
            EngineValue::single(raw), EngineValue::single(display.empty() ? raw : display),
            std::move(description),   std::move(location)};
}

const TagName city{"IPTC", "City"};
const TagName compression{"EXIF", "Compression"};

} // namespace

TEST(TagStorageCopies, keepsTheFirstCopyAsTheValueAndTheOthersToShow) {
    FileMetadata metadata;
    metadata.tags = {placedTag("IPTC", "IPTC", "City", "Paris"),
                     placedTag("IFD1", "IFD1", "Compression", "6"),
                     placedTag("IPTC", "IPTC2", "City", "Lyons"),
                     placedTag("File", "File", "CurrentIPTCDigest", "abc", "Current IPTC Digest"),
                     placedTag("JFIF", "JFIF", "ResolutionUnit", "0", "Resolution Unit", "None"),
                     placedTag("IFD0", "IFD0", "Compression", "1")};
    TagStorage storage = TagStorage::fromMetadata(metadata);

    EXPECT_EQ(storage.currentValue(city), "Paris");
    EXPECT_EQ(storage.copies(city), (std::vector<TagValueCopy>{{"IPTC2", "Lyons"}}));
    // The thumbnail's directory, read before the main one: the main one's value is still the value.
    EXPECT_EQ(storage.currentValue(compression), "1");
    EXPECT_EQ(storage.copies(compression), (std::vector<TagValueCopy>{{"IFD1", "6"}}));

    // A tag outside the catalogue is described by the engine's words, and cannot be written.
    const TagName digest{"File", "CurrentIPTCDigest"};
    ASSERT_NE(storage.tagItem(digest), nullptr);
    EXPECT_EQ(storage.tagItem(digest)->displayName(), "Current IPTC Digest");
    EXPECT_FALSE(storage.tagItem(digest)->isWritable());
    EXPECT_EQ(storage.tagItem(city), tagwright::TagItem::item(city));
    // Nothing of ours reads its stored form: it keeps the engine's printed one.
    EXPECT_EQ(storage.currentValue(TagName("JFIF", "ResolutionUnit")), "None");

    // A write goes to the tag's own place: the copies are never written.
    EXPECT_TRUE(storage.unwrittenTagNames().empty());
    storage.setCurrentValue(city, "Nice");
    EXPECT_EQ(storage.unwrittenTagNames(), std::vector<TagName>{city});
    EXPECT_EQ(storage.copies(city), (std::vector<TagValueCopy>{{"IPTC2", "Lyons"}}));
}

TEST(TagStorageCopies, aTagHeldOnlyInAFurtherPlaceIsShownWithoutAValue) {
    FileMetadata metadata;
    metadata.tags = {placedTag("IFD0", "IFD0", "Make", "Velloran"),
                     placedTag("IFD1", "IFD1", "Compression", "6")};
    auto editor =
        foundation::make<TagEditor>(TagStorageSource("/photos/a.jpg"), TagStorage::fromMetadata(metadata));

    EXPECT_EQ(editor->tagNames(), std::vector<TagName>{TagName("EXIF", "Make")});
    EXPECT_EQ(editor->shownTagNames(), (std::vector<TagName>{TagName("EXIF", "Make"), compression}));
    EXPECT_FALSE(editor->currentValue(compression));
    EXPECT_EQ(editor->valueCopies(compression), (std::vector<TagValueCopy>{{"IFD1", "6"}}));
    EXPECT_FALSE(editor->storage().hasEdits());
}

} // namespace tag_storage_copies_tests
