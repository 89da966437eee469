#include <ledgerine/tagsets/TagSetFile.h>

#include "LedgerineTestSupport.h"

#include <ledgerine/tagsets/TagSetManager.h>

#include <foundation/Error.h>
#include <foundation/URL.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tag_set_file_tests {

using namespace ledgerine;
using namespace ledgerine::testing;
namespace fs = std::filesystem;

namespace {

foundation::URL url(const fs::path& path) {
    return foundation::URL::fileURL(path.string(), false);
}

std::string fileWith(const std::string& entries) {
    return R"({"format":"velloran.tagset","version":1,"entries":)" + entries + "}";
}

std::string deeplyNested(int depth) {
    return fileWith("[{\"section\":{\"_0\":{\"name\":\"x\",\"extra\":" + std::string(depth, '[') +
                    std::string(depth, ']') + "}}}]");
}

std::vector<std::string> folderContents(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Every way a file can be wrong fails the whole import; nothing of it reaches the domain's set.
TEST(TagSetFile, badFilesAreRefusedWholeAndLeaveTheSetAlone) {
    ScratchFolder scratch;
    struct BadFile {
        const char* name;
        std::string bytes;
    };
    std::string manyEntries = "[";
    for (int i = 0; i < 60000; ++i)
        manyEntries += std::string(i ? "," : "") + R"({"tagName":{"_0":"EXIF:Make"}})";
    manyEntries += "]";
    const BadFile cases[] = {
        {"empty file", ""},
        {"not JSON", "Make, Model"},
        {"truncated JSON", fileWith(R"([{"section":{"_0":{"name":"A"}})")},
        {"not an object", "[]"},
        {"another format",
         R"({"format":"velloran.presets","version":1,"entries":[{"tagName":{"_0":"EXIF:Make"}}]})"},
        {"no format", R"({"version":1,"entries":[{"tagName":{"_0":"EXIF:Make"}}]})"},
        {"unknown version",
         R"({"format":"velloran.tagset","version":2,"entries":[{"tagName":{"_0":"EXIF:Make"}}]})"},
        {"version as text",
         R"({"format":"velloran.tagset","version":"1","entries":[{"tagName":{"_0":"EXIF:Make"}}]})"},
        {"entries not a list", fileWith(R"({"tagName":{"_0":"EXIF:Make"}})")},
        {"entry not an object", fileWith("[1]")},
        {"unknown entry kind", fileWith(R"([{"tagName":{"_0":"EXIF:Make"}},{"group":{"_0":"EXIF"}}])")},
        {"two kinds in one entry",
         fileWith(R"([{"tagName":{"_0":"EXIF:Make"},"section":{"_0":{"name":"A"}}}])")},
        {"section name of the wrong type", fileWith(R"([{"section":{"_0":{"name":5}}}])")},
        {"section without a name", fileWith(R"([{"section":{"_0":{}}}])")},
        {"section as a text", fileWith(R"([{"section":{"_0":"A"}}])")},
        {"tag name of the wrong type", fileWith(R"([{"tagName":{"_0":["EXIF:Make"]}}])")},
        {"tag name without a stream", fileWith(R"([{"tagName":{"_0":"Make"}}])")},
        {"payload missing", fileWith(R"([{"tagName":{}}])")},
        {"too deep", deeplyNested(40)},
        {"too many entries", fileWith(manyEntries)},
        {"text too long", fileWith(R"([{"section":{"_0":{"name":")" + std::string(5000, 'x') + R"("}}}])")},
        {"invalid UTF-8", fileWith("[{\"section\":{\"_0\":{\"name\":\"\xC3\x28\"}}}]")},
    };
    auto manager = foundation::make<TagSetManager>();
    const auto original = makeTagSet({"§Mine", "EXIF:Model"});
    manager->setTagSet(TagSetManager::Domain::images, original);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = scratch.file("bad.vltagset");
        ScratchFolder::write(path, c.bytes);
        EXPECT_THROW(TagSetFile::from(url(path)), foundation::Error);
        // The sheet's import: keep the set it was given when the file fails.
        manager->updateTagSet(TagSetManager::Domain::images, [&](const TagSet& current) {
            try {
                return TagSetFile::from(url(path)).tagSet;
            } catch (const foundation::Error&) {
                return current;
            }
        });
        EXPECT_EQ(manager->tagSet(TagSetManager::Domain::images), original);
    }
}

// Regression: reading bounded JSON through a parse callback took time quadratic in the number of entries
// (minutes for a file at the limit). A file at the limit must read in one pass.
TEST(TagSetFile, fileAtTheEntryLimitIsRead) {
    std::string entries = "[";
    for (std::size_t i = 0; i < TagSetFile::Limits{}.maxEntries; ++i)
        entries += std::string(i ? "," : "") +
                   (i % 2 ? R"({"tagName":{"_0":"EXIF:Make"}})" : R"({"section":{"_0":{"name":"A"}}})");
    entries += "]";
    EXPECT_EQ(TagSetFile::fromData(fileWith(entries)).tagSet.count(), TagSetFile::Limits{}.maxEntries);
}

TEST(TagSetFile, largeFilesAreRefusedBeforeTheyAreRead) {
    ScratchFolder scratch;
    auto path = scratch.file("large.vltagset");
    ScratchFolder::write(path, fileWith("[" + std::string(TagSetFile::Limits{}.maxBytes, ' ') + "]"));
    EXPECT_THROW(TagSetFile::from(url(path)), foundation::Error);
    EXPECT_THROW(TagSetFile::from(url(scratch.file("missing.vltagset"))), foundation::Error);
    EXPECT_THROW(TagSetFile::from(url(scratch.path())), foundation::Error);
}

// What is exported reads back equal, under either extension, empty or not, and a name from a newer
// catalogue survives the trip (the sheet shows it as unknown).
TEST(TagSetFile, exportedSetReadsBackWithUnknownTagNamesKept) {
    ScratchFolder scratch;
    auto set =
        makeTagSet({"EXIF:Make", "§Camera «1»", "EXIF:Model", "Future:BrandNewTag", "§", "GPS:GPSLatitude"});
    set.exportTo(url(scratch.file("mine.vltagset")));
    EXPECT_EQ(TagSetFile::from(url(scratch.file("mine.vltagset"))).tagSet, set);
    fs::copy_file(scratch.file("mine.vltagset"), scratch.file("old.vltagsset"));
    EXPECT_EQ(TagSetFile::from(url(scratch.file("old.vltagsset"))).tagSet, set);

    // A set with no entries left is a set too (regression: it was written but refused when read back).
    TagSet{}.exportTo(url(scratch.file("empty.vltagset")));
    EXPECT_EQ(TagSetFile::from(url(scratch.file("empty.vltagset"))).tagSet, TagSet{});
    EXPECT_EQ(TagSetFile::fromData(fileWith("[]")).tagSet, TagSet{});

    // The documented form, so that other tools can write it.
    auto hand =
        fileWith(R"([{"section":{"_0":{"name":"A"}}},{"tagName":{"_0":"Future:X"}}],"comment":"ignored")");
    EXPECT_EQ(TagSetFile::fromData(hand).tagSet, makeTagSet({"§A", "Future:X"}));
}

// The user agreed to replace the file: it is replaced whole, and nothing is left beside it.
TEST(TagSetFile, exportReplacesAnExistingFileAtomically) {
    ScratchFolder scratch;
    auto path = scratch.file("mine.vltagset");
    ScratchFolder::write(path, "an older export");
    auto set = makeTagSet({"§A", "EXIF:Make"});
    set.exportTo(url(path));
    EXPECT_EQ(TagSetFile::from(url(path)).tagSet, set);
    EXPECT_EQ(folderContents(scratch.path()), (std::vector<std::string>{"data", "mine.vltagset"}));
}

// A folder at the chosen address is never removed or written into; the export fails instead.
TEST(TagSetFile, exportOntoAFolderFailsAndLeavesTheFolderUntouched) {
    ScratchFolder scratch;
    auto folder = scratch.file("Photos.vltagset");
    fs::create_directories(folder);
    ScratchFolder::write(folder / "keep.jpg", "photo");
    EXPECT_THROW(makeTagSet({"EXIF:Make"}).exportTo(url(folder)), foundation::Error);
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(folderContents(folder), (std::vector<std::string>{"keep.jpg"}));
    EXPECT_EQ(ScratchFolder::read(folder / "keep.jpg"), "photo");
    EXPECT_EQ(folderContents(scratch.path()), (std::vector<std::string>{"Photos.vltagset", "data"}));
}

// Exporting to a link replaces the link by the file; the file it pointed at is not touched.
TEST(TagSetFile, exportThroughASymlinkLeavesTheLinkTargetIntact) {
    ScratchFolder scratch;
    auto target = scratch.file("precious.txt");
    ScratchFolder::write(target, "keep me");
    auto link = scratch.file("link.vltagset");
    fs::create_symlink(target, link);
    auto set = makeTagSet({"§A", "EXIF:Make"});
    set.exportTo(url(link));
    EXPECT_EQ(ScratchFolder::read(target), "keep me");
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(TagSetFile::from(url(link)).tagSet, set);

    // A link to a folder: the folder keeps its contents.
    auto folder = scratch.file("folder");
    fs::create_directories(folder);
    ScratchFolder::write(folder / "inside", "x");
    auto folderLink = scratch.file("folder-link.vltagset");
    fs::create_symlink(folder, folderLink);
    set.exportTo(url(folderLink));
    EXPECT_EQ(folderContents(folder), (std::vector<std::string>{"inside"}));
}

TEST(TagSetFile, exportIntoAMissingFolderFails) {
    ScratchFolder scratch;
    EXPECT_THROW(makeTagSet({"EXIF:Make"}).exportTo(url(scratch.file("nowhere/mine.vltagset"))),
                 foundation::Error);
}

} // namespace tag_set_file_tests
