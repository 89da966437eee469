/*
 * Checks what a file under edit derives from the path of its editor's source, and how it behaves
 * as a key in a hashed set. The editors have empty storage, since only the path matters here.
 */
#include <VelloranForPhotos/kit/MetadataFile.h>

#include <ledgerine/model/TagEditor.h>

#include <foundation/Object.h>

#include <gtest/gtest.h>

#include <unordered_set>

namespace metadata_file_tests {

using namespace velloran;

namespace {
foundation::Ref<ledgerine::TagEditor> editorFor(const std::string& path) {
    return foundation::make<ledgerine::TagEditor>(ledgerine::TagStorageSource(path), ledgerine::TagStorage());
}
} // namespace

TEST(MetadataFile, derivesNameAndFolderReferenceFromTheSourceURL) {
    struct Case {
        const char* path;
        const char* filename;
        bool isFolderReference;
    } cases[] = {
        {"/photos/IMG_0001.JPG", "IMG_0001.JPG", false},
        {"/photos/Holidays", "Holidays", true},
        {"/photos/Album.photoslibrary", "Album.photoslibrary", false}, // only the extension counts
    };
    // The kind is judged from the path text alone; these paths need not exist on disk.
    for (auto& c : cases) {
        auto file = MetadataFile::make(editorFor(c.path));
        EXPECT_EQ(file->url().path(), c.path);
        EXPECT_EQ(file->filename(), c.filename) << c.path;
        EXPECT_EQ(file->isFolderReference(), c.isFolderReference) << c.path;
    }
}

TEST(MetadataFile, isEqualOnlyToItselfButHashesByURL) {
    auto editor = editorFor("/photos/a.jpg");
    auto first = MetadataFile::make(editor);
    auto second = MetadataFile::make(editor);
    EXPECT_TRUE(*first == *first);
    EXPECT_FALSE(*first == *second);
    EXPECT_EQ(first->hashValue(), second->hashValue());
    // Both files share one URL and so one hash, yet the set must keep both, because equality goes
    // by identity. Two objects over the same editor remain two entries.
    std::unordered_set<foundation::Ref<MetadataFile>, MetadataFile::Hash> files{first, second};
    EXPECT_EQ(files.size(), 2u);
}

} // namespace metadata_file_tests
