#include "EditingTestSupport.h"
#include "LedgerineTestSupport.h"

#include <ledgerine/model/TagEditorEditions.h>

namespace edition_flush_tests {

using namespace ledgerine;
using namespace ledgerine::testing;

namespace {

class EditionFlush : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        for (const char* path : {"/photos/a.jpg", "/photos/b.jpg"})
            m_engine->memory().setTags(path, {engineTag("IFD0", "Artist", "Ann"),
                                              engineList("XMP-dc", "Subject", {"sea", "Paris, France"})});
        editors = import({"/photos/a.jpg", "/photos/b.jpg"});
        ASSERT_EQ(editors.size(), 2u);
    }

    TagEditors editors;
};

// A file the engine serves with several requests at once.
class ParallelEditionFlush : public EditingTest {
protected:
    size_t engineConcurrency() const override { return 3; }
};

} // namespace

// Edits queued one after another land in that order, each written before the next one starts, even with
// several workers free to run them.
TEST_F(EditionFlush, queuedEditsOfOneFileLandInTheOrderTheyWereMade) {
    const auto editor = editors[0];
    constexpr int count = 20;
    for (int index = 0; index < count; ++index)
        TaskManager::shared().add(foundation::make<EditionTask>(std::nullopt, [editor, index] {
            setValue({editor}, TagEditValue(std::to_string(index)), tag("EXIF:Artist"));
        }));
    TaskManager::shared().runNow();

    const auto writes = m_engine->writes();
    ASSERT_EQ(writes.size(), static_cast<size_t>(count));
    for (int index = 0; index < count; ++index) {
        ASSERT_EQ(writes[static_cast<size_t>(index)].assignments.size(), 1u);
        EXPECT_EQ(writes[static_cast<size_t>(index)].assignments[0].value,
                  EngineValue::single(std::to_string(index)));
    }
    EXPECT_EQ(m_engine->mostWritesOfOneFileAtOnce(), 1u);
    EXPECT_EQ(stored("/photos/a.jpg", "EXIF:Artist"), std::to_string(count - 1));
}

// The engine warns about a value it leaves out and still writes the rest: only what the file holds counts
// as written, the rest stays to be written and is the task's error.
TEST_F(EditionFlush, aValueTheEngineLeftOutStaysToWriteAndIsReported) {
    m_engine->reject("Artist");
    auto task = edit([editors = editors] {
        setValues(editors,
                  {{tag("EXIF:Artist"), TagEditValue("Bo")}, {tag("IPTC:City"), TagEditValue("Nice")}});
    });
    EXPECT_EQ(stored("/photos/a.jpg", "IPTC:City"), "Nice");
    EXPECT_EQ(stored("/photos/a.jpg", "EXIF:Artist"), "Ann");
    ASSERT_EQ(task->errors().size(), 2u);
    EXPECT_TRUE(mentions(task->errors(), "/photos/a.jpg: EXIF:Artist not written"));
    EXPECT_EQ(
        editors[0]->unwrittenValues(),
        (std::vector<std::pair<tagwright::TagName, std::optional<std::string>>>{{tag("EXIF:Artist"), "Bo"}}));

    m_engine->acceptAll();
    task = edit([editors = editors] { setValue(editors, TagEditValue("Bo"), tag("EXIF:Artist")); });
    EXPECT_TRUE(task->errors().empty());
    EXPECT_EQ(stored("/photos/b.jpg", "EXIF:Artist"), "Bo") << "applying it again writes it";
    EXPECT_TRUE(editors[1]->unwrittenValues().empty());
}

// The write is where the write rules hold: a value that reached the editor by a road that checks nothing
// (the editor's own setters, which the keyword manager uses) is refused there for its file and left
// unwritten, while the file's other edits are written.
TEST_F(EditionFlush, theWriteRefusesWhatNoEditMayWriteWhateverRoadItCameBy) {
    const struct {
        const char* tag;
        std::optional<std::string> value;
        const char* error;
    } refused[] = {
        {"File:Directory", "/tmp", "/photos/a.jpg: File:Directory cannot be written"},
        {"File:FilePermissions", "777", "/photos/a.jpg: File:FilePermissions cannot be written"},
        {"IFD0:VendorThing", "x", "/photos/a.jpg: IFD0:VendorThing cannot be written"},
        {"File:FileName", "../elsewhere.jpg",
         "/photos/a.jpg: File:FileName: a file name cannot lead to another folder"},
        {"File:FileName", "", "/photos/a.jpg: File:FileName: a file keeps its name"},
    };
    const auto editor = editors[0];
    for (const auto& row : refused) {
        SCOPED_TRACE(row.tag);
        const std::string artist = std::string("Bo of ") + row.tag;
        auto task = edit([editor, &row, artist] {
            editor->setValues({{tag(row.tag), row.value}, {tag("EXIF:Artist"), artist}});
        });
        EXPECT_EQ(task->errors(), std::vector<std::string>{row.error});
        const auto writes = m_engine->writes();
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back().assignments, std::vector<TagAssignment>{TagAssignment::set(
                                                 "EXIF", "Artist", artist, TagAssignment::Form::raw)});
        EXPECT_EQ(editor->unwrittenValues(),
                  (std::vector<std::pair<tagwright::TagName, std::optional<std::string>>>{
                      {tag(row.tag), row.value}}));
        editor->dropUnwrittenValues();
    }
}

// A failed file's error belongs to the task that tried it: later edits of other files neither retry it
// nor repeat the error, and its edit waits until that file is edited again.
TEST_F(EditionFlush, aFileWhoseWriteFailedKeepsItsEditsUntilItIsEditedAgain) {
    m_engine->memory().failWith(EngineError::Code::writeFailed, "/photos/a.jpg");
    auto task = edit([editors = editors] { setValue(editors, TagEditValue("Cy"), tag("EXIF:Artist")); });
    ASSERT_EQ(task->errors().size(), 1u);
    EXPECT_TRUE(mentions(task->errors(), "/photos/a.jpg"));
    EXPECT_EQ(stored("/photos/b.jpg", "EXIF:Artist"), "Cy");
    EXPECT_FALSE(editors[0]->unwrittenValues().empty());

    const size_t writes = writeCount();
    task = edit([editors = editors] { setValue({editors[1]}, TagEditValue("Di"), tag("IPTC:City")); });
    EXPECT_TRUE(task->errors().empty()) << ::testing::PrintToString(task->errors());
    EXPECT_EQ(writeCount(), writes + 1) << "only b.jpg is written";
    EXPECT_TRUE(edit([] {})->errors().empty());

    m_engine->memory().stopFailing();
    task = edit([editors = editors] { setValue({editors[0]}, TagEditValue("Cy"), tag("EXIF:Artist")); });
    EXPECT_TRUE(task->errors().empty());
    EXPECT_EQ(stored("/photos/a.jpg", "EXIF:Artist"), "Cy");
    EXPECT_TRUE(editors[0]->unwrittenValues().empty());
}

// A flush asked to stop after its first file (as a task cancelled from the task monitor asks) starts no
// further file: what it wrote stays written, the other file keeps its edit, and it told the share written.
TEST_F(EditionFlush, aFlushAskedToStopStartsNoFurtherFileAndToldItsProgress) {
    setValue(editors, TagEditValue("Eve"), tag("EXIF:Artist"));
    std::vector<double> told;
    EditionManager::FlushObserver observer;
    observer.progressed = [&told](double share) { told.push_back(share); };
    observer.shouldStop = [&told] { return !told.empty(); };
    EXPECT_TRUE(EditionManager::shared().flush(observer).empty());
    EXPECT_EQ(told, std::vector<double>{0.5});
    ASSERT_EQ(writeCount(), 1u);
    const bool firstWritten = stored("/photos/a.jpg", "EXIF:Artist") == "Eve";
    EXPECT_NE(firstWritten, stored("/photos/b.jpg", "EXIF:Artist") == "Eve") << "exactly one file written";
    EXPECT_FALSE(editors[firstWritten ? 1 : 0]->unwrittenValues().empty());
    EXPECT_TRUE(editors[firstWritten ? 0 : 1]->unwrittenValues().empty());
}

// An edit cancelled while it runs writes no file, ends stopped, and its files keep the edit.
TEST_F(EditionFlush, anEditCancelledWhileItRunsWritesNoFile) {
    foundation::Ref<EditionTask> task;
    task = foundation::make<EditionTask>(std::nullopt, [&task, editors = editors] {
        setValue(editors, TagEditValue("Eve"), tag("EXIF:Artist"));
        task->cancel();
    });
    TaskManager::shared().add(task);
    TaskManager::shared().runNow();
    EXPECT_EQ(task->status(), AbstractTask::Status::stopped);
    EXPECT_EQ(writeCount(), 0u);
    for (const auto& editor : editors)
        EXPECT_FALSE(editor->unwrittenValues().empty());
}

// A file deleted since it was opened: its edits are dropped with one error that says so, and never
// come back.
TEST_F(EditionFlush, theEditsOfAFileThatIsGoneAreDroppedOnce) {
    m_engine->memory().removeFile("/photos/a.jpg");
    auto task = edit([editors = editors] { setValue(editors, TagEditValue("Cy"), tag("EXIF:Artist")); });
    ASSERT_EQ(task->errors().size(), 1u);
    EXPECT_EQ(task->errors()[0], "/photos/a.jpg: the file no longer exists; its edits are dropped");
    EXPECT_TRUE(editors[0]->unwrittenValues().empty());
    EXPECT_EQ(editors[0]->currentValue(tag("EXIF:Artist")), "Ann");
    task = edit([editors = editors] { setValue({editors[1]}, TagEditValue("Di"), tag("EXIF:Artist")); });
    EXPECT_TRUE(task->errors().empty());
}

// A list goes to the engine as its elements, commas inside them kept; a tag new to the file is a list
// when the catalogue says so, and a list emptied is removed.
TEST_F(EditionFlush, listsTravelAsListsOfTheirElements) {
    EXPECT_EQ(editors[0]->currentValue(tag("XMP-dc:Subject")), "sea, Paris\\, France");
    edit([editors = editors] {
        setValues(editors, {{tag("XMP-dc:Subject"), TagEditValue("sea, Paris\\, France, night")},
                            {tag("IPTC:Keywords"), TagEditValue("one, two")}});
    });
    const auto writes = m_engine->writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].assignments,
              (std::vector<TagAssignment>{
                  TagAssignment::setList("XMP-dc", "Subject", {"sea", "Paris, France", "night"},
                                         TagAssignment::Form::raw),
                  TagAssignment::setList("IPTC", "Keywords", {"one", "two"}, TagAssignment::Form::raw)}));

    edit([editors = editors] { setValue(editors, TagEditValue(""), tag("IPTC:Keywords")); });
    EXPECT_EQ(m_engine->writes().back().assignments,
              std::vector<TagAssignment>{TagAssignment::remove("IPTC", "Keywords")});
    EXPECT_EQ(stored("/photos/a.jpg", "IPTC:Keywords"), std::nullopt);
}

// Files are written side by side, as many at once as the engine serves and no more, and two editors of one
// file are never written at the same time.
TEST_F(ParallelEditionFlush, writesFilesSideBySideUpToTheEnginesConcurrency) {
    std::vector<std::string> paths;
    for (int index = 0; index < 7; ++index) {
        paths.push_back("/photos/many-" + std::to_string(index) + ".jpg");
        m_engine->memory().setTags(paths.back(), {engineTag("IFD0", "Artist", "Ann")});
    }
    TagEditors editors = import(paths);
    const TagEditors twice = import({paths[0]});
    editors.push_back(twice[0]);
    m_engine->gatherWrites(3);
    auto task = edit([editors] { setValue(editors, TagEditValue("Bo"), tag("EXIF:Artist")); });
    EXPECT_TRUE(task->errors().empty());
    EXPECT_EQ(m_engine->writes().size(), 8u);
    EXPECT_EQ(m_engine->mostWritesAtOnce(), 3u);
    EXPECT_EQ(m_engine->mostWritesOfOneFileAtOnce(), 1u);
    for (const std::string& path : paths)
        EXPECT_EQ(stored(path, "EXIF:Artist"), "Bo");
}

} // namespace edition_flush_tests
