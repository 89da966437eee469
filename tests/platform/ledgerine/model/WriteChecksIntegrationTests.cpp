#include "EditionRuns.h"
#include "Fixtures.h"

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagEditorEditions.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

namespace write_checks_integration_tests {

using namespace ledgerine;
using tagwright::TagName;
namespace fs = std::filesystem;

namespace {

TagName rawTag(std::string_view raw) {
    return *TagName::fromRawValue(raw);
}

// A 1x1 GIF: a format that holds XMP but neither EXIF nor IPTC.
constexpr std::string_view gif1x1{"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                  "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                                  35};

using ledgerine::testing::mentions;

// What a write through the task manager and the real engine leaves in real files, read back from them.
class WriteChecksIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::RunLoop::main().resetWithVirtualClock();
        EditionManager::shared().setWritesDisabled(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fixtures::freshFolder(std::string("write-checks-") + info->name());
        m_engine = std::make_shared<ExifToolEngine>();
        setSharedEngine(m_engine);
    }
    void TearDown() override {
        TaskManager::shared().runNow();
        setSharedEngine(nullptr);
    }

    fs::path photo(const std::string& name, std::string_view content = fixtures::bytes(fixtures::jpeg8x8)) {
        const fs::path path = m_folder / name;
        fixtures::writeFile(path, content);
        if (content.starts_with("\xff\xd8"))
            m_engine->write(path, {TagAssignment::set("IFD0", "Artist", "Ann"),
                                   TagAssignment::set("ExifIFD", "DateTimeOriginal", "2021:06:05 14:03:02")});
        return path;
    }

    TagEditors import(const std::vector<fs::path>& paths) { return ledgerine::testing::importEditors(paths); }
    foundation::Ref<EditionTask> edit(EditionTask::Edition edition) {
        return ledgerine::testing::runEdition(std::move(edition));
    }
    std::optional<std::string> stored(const fs::path& path, std::string_view name) {
        return ledgerine::testing::storedValue(*m_engine, path, name);
    }

    fs::path m_folder;
    std::shared_ptr<ExifToolEngine> m_engine;
};

} // namespace

// A GIF answers a write of EXIF and IPTC with "changed nothing" and no warning: the values are not taken
// as written, and the task says so for that file.
TEST_F(WriteChecksIntegration, valuesTheFileCannotHoldAreReportedNotWritten) {
    const fs::path gif = photo("a.gif", gif1x1);
    const TagEditors editors = import({gif});
    ASSERT_EQ(editors.size(), 1u);
    auto task = edit([editors] {
        setValues(editors, {{rawTag("EXIF:Artist"), TagEditValue("Bo")},
                            {rawTag("IPTC:Keywords"), TagEditValue("sea")}});
    });
    ASSERT_EQ(task->errors().size(), 1u) << ::testing::PrintToString(task->errors());
    EXPECT_EQ(task->errors()[0],
              gif.string() + ": EXIF:Artist, IPTC:Keywords not written: this file cannot hold EXIF or IPTC");
    EXPECT_EQ(editors[0]->unwrittenValues().size(), 2u) << "nothing is marked written";
    EXPECT_EQ(stored(gif, "EXIF:Artist"), std::nullopt);

    // What the file can hold is written and needs no complaint.
    task = edit([editors] { setValue(editors, TagEditValue("Bo"), rawTag("XMP-dc:Title")); });
    EXPECT_EQ(stored(gif, "XMP-dc:Title"), "Bo");
}

// Each value is checked against its tag's type and limits before it goes: a refused one leaves the file as
// it was and names the tag and the rule, for its file; a number outside the named choices is written, with
// a warning; text that only looks like binary data is written as text.
TEST_F(WriteChecksIntegration, valuesAreCheckedAgainstTheirTagBeforeTheWrite) {
    const std::string longKeyword(200, 'k');
    const struct Case {
        const char* tag;
        std::string value;
        const char* message; // none: written as it is, without a word
        std::optional<std::string> stored;
    } cases[] = {
        {"EXIF:DateTimeOriginal", "junk", "EXIF:DateTimeOriginal: \"junk\" is no date and time",
         "2021:06:05 14:03:02"},
        {"EXIF:DateTimeOriginal", "2021:02:30 25:61:61",
         "EXIF:DateTimeOriginal: \"2021:02:30 25:61:61\" is no date and time", "2021:06:05 14:03:02"},
        {"EXIF:ISO", "abc", "EXIF:ISO: \"abc\" is no number", std::nullopt},
        {"GPS:GPSLatitude", "999", "GPS:GPSLatitude: 999 is outside the latitudes, -90 to 90", std::nullopt},
        {"IPTC:Keywords", longKeyword,
         "IPTC:Keywords: the text is 200 bytes long, and the tag holds at most 64", std::nullopt},
        {"EXIF:Artist", std::string("a\0b", 3),
         "EXIF:Artist: the text holds a NUL character, at which the tag's text would end", "Ann"},
        {"EXIF:Artist", "caf\xe9", "EXIF:Artist: the text is not valid UTF-8", "Ann"},
        {"XMP-dc:Title", "a\x01z", "XMP-dc:Title: the text holds a control character, which XMP cannot store",
         std::nullopt},
        {"EXIF:Orientation", "99",
         "EXIF:Orientation: \"99\" is none of the tag's named values; it is written as it is", "99"},
        {"EXIF:Artist", "base64:QUJD", nullptr, "base64:QUJD"},
        {"EXIF:DateTimeOriginal", "2016:12:31 23:59:60", nullptr, "2016:12:31 23:59:60"},
    };
    std::vector<fs::path> paths;
    for (size_t index = 0; index < std::size(cases); ++index)
        paths.push_back(photo("p" + std::to_string(index) + ".jpg"));
    const TagEditors editors = import(paths);
    ASSERT_EQ(editors.size(), paths.size());
    auto task = edit([&] {
        for (size_t index = 0; index < std::size(cases); ++index)
            setValue({editors[index]}, TagEditValue(cases[index].value), rawTag(cases[index].tag));
    });
    const auto errors = task->errors();
    for (size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(std::string(c.tag) + " = " + c.value.substr(0, 20));
        const std::string prefix = paths[index].string() + ": ";
        if (c.message)
            EXPECT_TRUE(mentions(errors, prefix + c.message)) << ::testing::PrintToString(errors);
        else
            EXPECT_FALSE(mentions(errors, prefix)) << ::testing::PrintToString(errors);
        EXPECT_EQ(stored(paths[index], c.tag), c.stored);
    }
}

// Renaming a photo through its file name moves its editor with it: the next edit lands in the renamed file.
TEST_F(WriteChecksIntegration, anEditorFollowsItsFileToItsNewName) {
    const fs::path path = photo("before.jpg");
    const TagEditors editors = import({path});
    ASSERT_EQ(editors.size(), 1u);
    auto task = edit([editors] { setValue(editors, TagEditValue("after.jpg"), rawTag("File:FileName")); });
    EXPECT_TRUE(task->errors().empty()) << ::testing::PrintToString(task->errors());
    const fs::path renamed = m_folder / "after.jpg";
    ASSERT_TRUE(fs::exists(renamed));
    EXPECT_EQ(editors[0]->storageSource().url, renamed);

    task = edit([editors] { setValue(editors, TagEditValue("Bo"), rawTag("EXIF:Artist")); });
    EXPECT_TRUE(task->errors().empty()) << ::testing::PrintToString(task->errors());
    EXPECT_EQ(stored(renamed, "EXIF:Artist"), "Bo");
    EXPECT_TRUE(editors[0]->unwrittenValues().empty());
}

// A photo whose path names another file by the time the edit is applied (a link to another photo swapped
// in, another file put in its place, a save by another program) is left alone and the edit says why: the
// values were never read from what would be written.
TEST_F(WriteChecksIntegration, aPathThatNamesAnotherFileSinceItWasReadIsNotWritten) {
    const struct {
        const char* name;
        std::function<void(const fs::path& photo, const fs::path& other)> change;
    } rows[] = {
        {"a link to another photo swapped in",
         [](const fs::path& photo, const fs::path& other) {
             fs::remove(photo);
             fs::create_symlink(other, photo);
         }},
        {"another file put in its place",
         [](const fs::path& photo, const fs::path& other) {
             const fs::path copy = photo.string() + ".new";
             fs::copy_file(other, copy);
             fs::rename(copy, photo);
         }},
        {"saved in place by another program",
         [](const fs::path& photo, const fs::path&) {
             std::ofstream(photo, std::ios::binary | std::ios::app) << '\0';
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path path = photo(std::string("b ") + row.name + ".jpg");
        const fs::path other = photo(std::string("other ") + row.name + ".jpg");
        m_engine->write(other, {TagAssignment::set("IFD0", "Artist", "Other")});
        const TagEditors editors = import({path});
        ASSERT_EQ(editors.size(), 1u);
        row.change(path, other);
        const std::string otherBefore = fixtures::readFile(other), pathBefore = fixtures::readFile(path);

        auto task = edit([editors] { setValue(editors, TagEditValue("Bo"), rawTag("EXIF:Artist")); });
        ASSERT_EQ(task->errors().size(), 1u) << ::testing::PrintToString(task->errors());
        EXPECT_TRUE(mentions(task->errors(), "The file was changed by another program since it was read"))
            << task->errors()[0];
        EXPECT_EQ(fixtures::readFile(other), otherBefore) << "the other photo is left as it was";
        EXPECT_EQ(fixtures::readFile(path), pathBefore);
        EXPECT_FALSE(editors[0]->unwrittenValues().empty()) << "the edit is kept, not taken as written";
    }
}

// Our own writes change the file too: a second and a third edit of a photo in one run land, also through
// another editor of the same photo that read it before the first.
TEST_F(WriteChecksIntegration, editsOfOnePhotoInARowAreEachWritten) {
    const fs::path path = photo("a.jpg");
    const TagEditors first = import({path});
    const TagEditors second = import({path});
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    const struct {
        TagEditors editors;
        const char* artist;
    } rows[] = {{first, "Bo"}, {first, "Cy"}, {second, "Di"}, {first, "Ed"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.artist);
        auto task = edit([&row] { setValue(row.editors, TagEditValue(row.artist), rawTag("EXIF:Artist")); });
        EXPECT_TRUE(task->errors().empty()) << ::testing::PrintToString(task->errors());
        EXPECT_EQ(stored(path, "EXIF:Artist"), row.artist);
    }
}

// A write that finds the disk full says so, in words the user can act on, and leaves the photo whole.
TEST_F(WriteChecksIntegration, aFullDiskIsNamedAsSuch) {
    // A disk of 512 KB of its own, holding a photo of about 300 KB: no room for the new copy.
    const fs::path disk = m_folder / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "no small disk can be mounted here: " << std::strerror(errno);
    const struct Unmount {
        fs::path path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    const fs::path source = photo("large.jpg");
    m_engine->write(source, {TagAssignment::set("XMP-dc", "Description", std::string(300 * 1024, 'd'))});
    const fs::path path = disk / "large.jpg";
    fs::copy_file(source, path);
    const std::string before = fixtures::readFile(path);
    const TagEditors editors = import({path});
    ASSERT_EQ(editors.size(), 1u);
    auto task = edit([editors] { setValue(editors, TagEditValue("Bo"), rawTag("EXIF:Artist")); });
    ASSERT_EQ(task->errors().size(), 1u) << ::testing::PrintToString(task->errors());
    EXPECT_TRUE(task->errors()[0].starts_with(path.string() + ": not written: No space left on device"))
        << task->errors()[0];
    EXPECT_EQ(fixtures::readFile(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1)
        << "no copy is left behind";
}

} // namespace write_checks_integration_tests
