/*
 * Exercises edits end to end: a small JPEG is written to a fresh folder, imported into editors,
 * changed by tasks, and then read again from disk through the engine. The fixture owns the folder
 * and the engine, and installs that engine as the shared one, so a test has to choose its engine
 * before it imports or reads. The tests cover ordinary edits and restores, a refused value, tasks
 * queued in a row, and an engine stopped in the middle of a write. Beyond the stored tags they
 * check what stays unwritten and that the picture bytes survive.
 */
#include "EditionRuns.h"
#include "Fixtures.h"
#include "WriteStopPoint.h"

#include <ledgerine/editions/DateEdition.h>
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

namespace editing_integration_tests {

using namespace ledgerine;
using tagwright::TagName;
namespace fs = std::filesystem;
using Action = PresetEdition::UseCustomActionSettings::Action;

namespace {

// Dereferences the parse result unchecked, so pass only raw names that are known to parse.
TagName rawTag(std::string_view raw) {
    return *TagName::fromRawValue(raw);
}

// The coded picture of a JPEG: everything from its first scan on, which no metadata edit may change.
std::string picture(const fs::path& path) {
    const std::string bytes = fixtures::readFile(path);
    // FF DA is the JPEG start-of-scan marker. Tags sit in segments before it and may grow or
    // shrink, so comparing from here ignores their change of size.
    const size_t scan = bytes.find("\xff\xda");
    return scan == std::string::npos ? std::string() : bytes.substr(scan);
}

// Edits real copies of a small photo through the task manager and the real engine, and reads every
// edit back from the files.
class EditingIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::RunLoop::main().resetWithVirtualClock();
        // The manager is shared by the whole process, so writes switched off elsewhere would
        // otherwise stay off here and no edit would reach a file.
        EditionManager::shared().setWritesDisabled(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fixtures::freshFolder(std::string("editing-") + info->name());
    }
    void TearDown() override {
        // Tasks still queued run before the shared engine is taken away, so none is left over to
        // run without it or in the next test.
        TaskManager::shared().runNow();
        setSharedEngine(nullptr);
    }

    // Keeps the same engine in the fixture and as the shared one. stored() dereferences m_engine,
    // so call this before reading anything back.
    void useEngine(ExifToolEngine::Options options = {}) {
        m_engine = std::make_shared<ExifToolEngine>(options);
        setSharedEngine(m_engine);
    }

    // Tags the new photo through a temporary engine of its own, so it works before useEngine() and
    // is untouched by the options of the engine under test. An empty tag list means the three
    // default tags, not a photo without tags.
    fs::path photo(const std::string& name, const std::vector<TagAssignment>& tags = {}) {
        const fs::path path = m_folder / name;
        fixtures::writeFile(path, fixtures::bytes(fixtures::jpeg8x8));
        ExifToolEngine::Options options;
        options.poolSize = 1;
        ExifToolEngine(options).write(
            path, tags.empty()
                      ? std::vector{TagAssignment::set("IFD0", "Artist", "Ann"),
                                    TagAssignment::set("ExifIFD", "DateTimeOriginal", "2021:06:05 14:03:02"),
                                    TagAssignment::setList("XMP-dc", "Subject", {"tower", "night"})}
                      : tags);
        return path;
    }

    TagEditors import(const std::vector<fs::path>& paths) { return ledgerine::testing::importEditors(paths); }
    foundation::Ref<EditionTask> edit(EditionTask::Edition edition) {
        return ledgerine::testing::runEdition(std::move(edition));
    }
    // Gives nullopt when the file does not hold the tag, which is how the tests tell a removed or
    // refused value from an empty one.
    std::optional<std::string> stored(const fs::path& path, std::string_view name) {
        return ledgerine::testing::storedValue(*m_engine, path, name);
    }

    fs::path m_folder;
    std::shared_ptr<ExifToolEngine> m_engine;
};

} // namespace

TEST_F(EditingIntegration, everyKindOfEditReadsBackFromTheFiles) {
    useEngine();
    const std::vector<fs::path> paths{photo("a.jpg"), photo("b.jpg")};
    const std::string before = picture(paths[0]);
    const TagEditors editors = import(paths);
    ASSERT_EQ(editors.size(), 2u);

    auto task = edit([editors] {
        // The backslash keeps a comma inside its element: the Subject text holds two elements,
        // "tower" and "Paris, France", while Keywords splits into "one" and "two".
        setValues(editors, {{rawTag("IPTC:City"), TagEditValue("Paris")},
                            {rawTag("XMP-dc:Subject"), TagEditValue("tower, Paris\\, France")},
                            {rawTag("IPTC:Keywords"), TagEditValue("one, two")}});
        // The entries build on the values set just above in the same edit. The photo starts
        // without a City, so Title can only become "Paris" by copying the value still waiting to
        // be written. The shift moves 14:03:02 to 15:03:02.
        applyPresetEntries(editors,
                           {PresetItemEntry(rawTag("EXIF:Artist"),
                                            PresetEdition::customAction(
                                                PresetEdition::UseCustomActionSettings(Action::uppercase))),
                            PresetItemEntry(rawTag("XMP-dc:Title"),
                                            PresetEdition::copyTagValue(PresetEdition::CopyTagValueSettings(
                                                rawTag("IPTC:City"), PresetEdition::Insertion::replace))),
                            PresetItemEntry(rawTag("EXIF:DateTimeOriginal"),
                                            PresetEdition::customValue(PresetEdition::UseCustomValueSettings(
                                                "date-edition:shift hour=1")))});
    });
    EXPECT_TRUE(task->errors().empty()) << ::testing::PrintToString(task->errors());
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(stored(path, "IPTC:City"), "Paris");
        EXPECT_EQ(stored(path, "EXIF:Artist"), "ANN");
        EXPECT_EQ(stored(path, "XMP-dc:Title"), "Paris");
        EXPECT_EQ(stored(path, "EXIF:DateTimeOriginal"), "2021:06:05 15:03:02");
        EXPECT_EQ(stored(path, "XMP-dc:Subject"), "tower, Paris\\, France") << "one element holds a comma";
        EXPECT_EQ(stored(path, "IPTC:Keywords"), "one, two") << "a list new to the file";
    }
    for (const auto& editor : editors)
        EXPECT_TRUE(editor->unwrittenValues().empty());

    // By now the files hold "ANN", so restoring has to bring back the "Ann" of the import rather
    // than the value last written.
    edit([editors] {
        setValues(editors, {{rawTag("IPTC:City"), TagEditValue(TagValueClear{})},
                            {rawTag("EXIF:Artist"), TagEditValue(TagValueRestore{})}});
    });
    EXPECT_EQ(stored(paths[1], "IPTC:City"), std::nullopt);
    EXPECT_EQ(stored(paths[1], "EXIF:Artist"), "Ann");
    EXPECT_EQ(picture(paths[0]), before) << "the picture itself is never touched";
}

// A value the engine rejects is not taken for written: it stays to write and is the task's error, while
// the file takes the rest.
TEST_F(EditingIntegration, aValueTheEngineRejectsIsNotMarkedWritten) {
    useEngine();
    const fs::path path = photo("a.jpg");
    const TagEditors editors = import({path});
    auto task = edit([editors] {
        setValues(editors,
                  {{rawTag("EXIF:ISO"), TagEditValue("many")}, {rawTag("EXIF:Artist"), TagEditValue("Bo")}});
    });
    EXPECT_EQ(stored(path, "EXIF:Artist"), "Bo");
    // The photo starts without an ISO, so nullopt shows that nothing was stored in place of the
    // refused text.
    EXPECT_EQ(stored(path, "EXIF:ISO"), std::nullopt);
    ASSERT_FALSE(task->errors().empty());
    EXPECT_NE(task->errors().front().find("EXIF:ISO"), std::string::npos) << task->errors().front();
    // Only ISO is left; Artist was written and no longer counts.
    EXPECT_EQ(editors[0]->unwrittenValues().size(), 1u);
}

// Two edits queued one after the other, the second reading what the first wrote, land in their order.
TEST_F(EditingIntegration, queuedEditsOfOneFileLandInOrder) {
    useEngine();
    const fs::path path = photo("a.jpg");
    const TagEditors editors = import({path});
    TaskManager::shared().add(foundation::make<EditionTask>(
        std::nullopt, [editors] { setValue(editors, TagEditValue("first"), rawTag("EXIF:Artist")); }));
    // Title tells the order: it would be "Ann" had this edit run before the first, and "second"
    // had it run after the third.
    EditionTask::queue([editors] {
        applyPresetEntries(editors,
                           {PresetItemEntry(rawTag("XMP-dc:Title"),
                                            PresetEdition::copyTagValue(PresetEdition::CopyTagValueSettings(
                                                rawTag("EXIF:Artist"), PresetEdition::Insertion::replace)))});
    });
    TaskManager::shared().add(foundation::make<EditionTask>(
        std::nullopt, [editors] { setValue(editors, TagEditValue("second"), rawTag("EXIF:Artist")); }));
    TaskManager::shared().runNow();
    EXPECT_EQ(stored(path, "XMP-dc:Title"), "first");
    EXPECT_EQ(stored(path, "EXIF:Artist"), "second");
}

// A write whose engine process is killed half way through copying the photo leaves the photo as it was,
// never cut short; the edit stays to write and lands with the next write.
TEST_F(EditingIntegration, aWriteKilledHalfWayLeavesThePhotoWhole) {
    // A photo large enough that its copy is written in several pieces.
    const fs::path path =
        photo("large.jpg", {TagAssignment::set("XMP-dc", "Description", std::string(2 << 20, 'x')),
                            TagAssignment::set("IFD0", "Artist", "Ann")});
    const std::string original = fixtures::readFile(path);
    const std::string before = picture(path);
    // The pipes go beside the photo's folder, not into it, because the test later counts the
    // folder's entries.
    fixtures::WriteStopPoint stop(m_folder.string() + "-pipes", "half");
    useEngine(stop.options());
    const TagEditors editors = import({path});
    ASSERT_EQ(editors.size(), 1u);

    // Armed only after the import, so that the stop falls on the write of this edit.
    stop.arm();
    auto task = edit([editors] { setValue(editors, TagEditValue("Bo"), rawTag("EXIF:Artist")); });
    // Without this the checks below could pass or fail for a write that was never interrupted.
    ASSERT_TRUE(stop.reached());
    EXPECT_FALSE(task->errors().empty());
    EXPECT_EQ(fixtures::readFile(path), original) << "a failed write leaves the photo as it was";
    EXPECT_FALSE(editors[0]->unwrittenValues().empty()) << "the edit stays to write";
    // The one entry is the photo itself, so a partial copy left behind would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1)
        << "nothing left beside it";

    // The edit applied again, with a process that lives, lands.
    EXPECT_TRUE(
        edit([editors] { setValue(editors, TagEditValue("Bo"), rawTag("EXIF:Artist")); })->errors().empty());
    EXPECT_EQ(stored(path, "EXIF:Artist"), "Bo");
    EXPECT_EQ(picture(path), before);
    // The 2 << 20 characters are 2097152, the full length written at the start.
    EXPECT_EQ(stored(path, "XMP-dc:Description")->size(), size_t(2 << 20)) << "nothing cut short";
}

} // namespace editing_integration_tests
