/*
 * Checks how edits on several editors reach the engine: typed values, forced writes, preset
 * entries, concurrent blocks and date distribution. A test passes a block to edit, which runs it
 * as a task and hands the task back; the changes the block makes to the editors are written out,
 * and the test then looks at the stored tags, the number of writes and the task's errors. Refused
 * edits matter as much as accepted ones, so many checks compare the write count before and after.
 * Tags live in the engine's memory under paths such as /photos/a.jpg, and the fixture fills it
 * again for every test.
 */
#include "EditingTestSupport.h"
#include "LedgerineTestSupport.h"

#include <ledgerine/editions/DateEdition.h>
#include <ledgerine/editions/DateValues.h>
#include <ledgerine/model/TagEditorEditions.h>
#include <ledgerine/tables/ValueSet.h>

#include <foundation/NotificationCenter.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace tag_editor_editions_tests {

using namespace ledgerine;
using namespace ledgerine::testing;
using Action = PresetEdition::UseCustomActionSettings::Action;

namespace {

PresetItemEntry editionEntry(std::string_view name, PresetEdition edition) {
    return PresetItemEntry(tag(name), std::move(edition));
}

// The regex flag decides how text is read. With true, a text such as "(" is an unclosed group and
// therefore an invalid pattern, which one test below relies on.
PresetEdition searchEdition(std::string text, std::string replacement, bool regex) {
    PresetEdition::SearchAndReplaceSettings settings(std::move(text), std::move(replacement));
    settings.regex = regex;
    return PresetEdition::searchAndReplace(std::move(settings));
}

class TagEditorEditions : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        // The engine's groups are IFD0 and ExifIFD, while the tests ask for EXIF:Artist or
        // EXIF:DateTimeOriginal: import translates engine groups to catalogue names.
        m_engine->memory().setTags("/photos/a.jpg",
                                   {engineTag("IFD0", "Artist", "Ann"), engineTag("IPTC", "City", "Paris"),
                                    engineTag("IFD0", "Copyright", "(c) Ann"),
                                    engineTag("ExifIFD", "DateTimeOriginal", "2021:06:05 14:03:02")});
        m_engine->memory().setTags("/photos/b.jpg", {engineTag("IFD0", "Artist", "Bo")});
        // c.jpg is stored but not imported here, so editors stays at two; tests that need three
        // files import them on their own.
        m_engine->memory().setTags("/photos/c.jpg", {engineTag("IFD0", "Artist", "Cy")});
        editors = import({"/photos/a.jpg", "/photos/b.jpg"});
        ASSERT_EQ(editors.size(), 2u);
    }

    TagEditors editors;
};

} // namespace

// The restore and clear markers are typed values no text can stand for, and an absent value erases nothing.
TEST_F(TagEditorEditions, setValuesTakesTypedEditsAndOnlyTheClearMarkerRemoves) {
    // The init capture copies the list of editors into the block, so the block does not depend on
    // the fixture's member.
    edit([editors = editors] {
        setValues(editors, {{tag("EXIF:Artist"), TagEditValue("Dee")},
                            {tag("IPTC:City"), TagEditValue(TagValueClear{})},
                            {tag("EXIF:Copyright"), std::nullopt},
                            {tag("EXIF:ImageDescription"), TagEditValue("")}});
    });
    EXPECT_EQ(stored("/photos/a.jpg", "EXIF:Artist"), "Dee");
    EXPECT_EQ(stored("/photos/b.jpg", "EXIF:Artist"), "Dee");
    EXPECT_EQ(stored("/photos/a.jpg", "IPTC:City"), std::nullopt);
    EXPECT_EQ(stored("/photos/a.jpg", "EXIF:Copyright"), "(c) Ann") << "no edit given: left as it is";
    EXPECT_EQ(stored("/photos/b.jpg", "EXIF:ImageDescription"), "") << "\"\" is a value";

    // Restore brings back each file's value as read, also after a write.
    edit([editors = editors] {
        // The value as read survives the write of "Dee", so restoring gives "Ann" to one file and
        // "Bo" to the other. b.jpg never had a city, so a.jpg alone is checked for it.
        setValue(editors, TagValueRestore{}, std::vector{tag("EXIF:Artist"), tag("IPTC:City")});
    });
    EXPECT_EQ(stored("/photos/a.jpg", "EXIF:Artist"), "Ann");
    EXPECT_EQ(stored("/photos/b.jpg", "EXIF:Artist"), "Bo");
    EXPECT_EQ(stored("/photos/a.jpg", "IPTC:City"), "Paris");

    const size_t writes = writeCount();
    edit([editors = editors] { setValue(editors, std::nullopt, tag("EXIF:Artist")); });
    EXPECT_EQ(writeCount(), writes) << "an absent value writes nothing";
}

TEST_F(TagEditorEditions, forceValuesWritesTheValuesTheFilesHoldAgain) {
    // Neither file has IPTC:Keywords, so forcing it adds no assignment: each write holds the
    // artist alone, even though its value has not changed.
    edit([editors = editors] { forceValues(editors, {tag("EXIF:Artist"), tag("IPTC:Keywords")}); });
    const auto writes = m_engine->writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].assignments, std::vector<TagAssignment>{TagAssignment::set(
                                         "EXIF", "Artist", "Ann", TagAssignment::Form::raw)});
    EXPECT_EQ(writes[1].assignments, std::vector<TagAssignment>{TagAssignment::set(
                                         "EXIF", "Artist", "Bo", TagAssignment::Form::raw)});
    // An empty edit would write again whatever was still pending. The count staying at 2 shows
    // that a forced tag is forgotten once it has been written.
    edit([] {});
    EXPECT_EQ(writeCount(), 2u) << "written once";
}

// The editing engine refuses what no interface should have let through, and says so in the task's errors.
TEST_F(TagEditorEditions, writesOnlyCatalogueWritableTagsAndNeverTouchesAReadOnlyFile) {
    auto task = edit([editors = editors] {
        setValues(editors, {{tag("File:Directory"), TagEditValue("/tmp")},
                            {tag("File:FilePermissions"), TagEditValue("777")},
                            {tag("File:FileUserID"), TagEditValue("0")},
                            {tag("File:FileGroupID"), TagEditValue("0")},
                            {tag("File:FileSize"), TagEditValue("1")},
                            {tag("IFD0:VendorThing"), TagEditValue("x")},
                            {tag("File:FileName"), TagEditValue("../elsewhere.jpg")},
                            {tag("File:FileName"), TagEditValue(TagValueClear{})}});
        // A preset file is no way around it.
        applyPresetEntries(
            editors, {editionEntry("File:FileGroupID",
                                   PresetEdition::customValue(PresetEdition::UseCustomValueSettings("0")))});
    });
    // Not one entry may slip through, because a single accepted tag would already cause a write.
    // File:FileName is normally writable but is refused here for both its values, a path that
    // leaves the folder and the clear marker.
    EXPECT_EQ(writeCount(), 0u);
    for (const char* name : {"File:Directory", "File:FilePermissions", "File:FileUserID", "File:FileGroupID",
                             "File:FileSize", "IFD0:VendorThing", "File:FileName"})
        EXPECT_TRUE(mentions(task->errors(), name)) << name;

    // A file nobody may write: not editable, and left alone by every edit.
    ScratchFolder folder;
    const std::string locked = folder.file("locked.jpg").string();
    // The content has to be written before the mode is changed to 0444, which takes the write
    // permission away. The file must really exist, since the read-only state comes from the disk
    // while its tags come from the engine's memory.
    ScratchFolder::write(locked, "jpeg");
    ::chmod(locked.c_str(), 0444);
    m_engine->memory().setTags(locked, {engineTag("IFD0", "Artist", "Ann")});
    const TagEditors lockedEditors = import({locked});
    ASSERT_EQ(lockedEditors.size(), 1u);
    // The value set has to report the same rule the edits below enforce, so that a tag is not
    // offered for editing and then refused.
    EXPECT_FALSE(ValueSet({lockedEditors[0]}, {tagwright::TagItem::item(tag("EXIF:Artist"))}).isEditable);
    // Both roads are tried, a direct value and a preset action. The current value must still be
    // "Ann", neither "Bo" nor "ANN", so the refusal has to come before the editor's own value
    // changes and not just before the write.
    task = edit([lockedEditors] {
        setValue(lockedEditors, TagEditValue("Bo"), tag("EXIF:Artist"));
        applyPresetEntries(
            lockedEditors,
            {editionEntry("EXIF:Artist", PresetEdition::customAction(
                                             PresetEdition::UseCustomActionSettings(Action::uppercase)))});
    });
    EXPECT_EQ(writeCount(), 0u);
    EXPECT_EQ(lockedEditors[0]->currentValue(tag("EXIF:Artist")), "Ann");
    EXPECT_TRUE(mentions(task->errors(), "read-only"));
}

// A preset may hold a file name that would leave the folder, or none at all: each file reports the refusal
// instead of the edit ending as if it had been done.
TEST_F(TagEditorEditions, aPresetsRefusedFileNameIsReportedForEachFile) {
    // The detail is the part of the message after the file's path, so a full error reads
    // "/photos/a.jpg: File:FileName: a file keeps its name". The two rows reach the refusal by
    // different editions, a custom value and a remove action.
    const struct {
        const char* name;
        PresetEdition edition;
        const char* detail;
    } rows[] = {
        {"another folder", PresetEdition::customValue(PresetEdition::UseCustomValueSettings("../x.jpg")),
         "File:FileName: a file name cannot lead to another folder"},
        {"no name",
         PresetEdition::customAction(PresetEdition::UseCustomActionSettings(Action::removeCurrentValue)),
         "File:FileName: a file keeps its name"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Capturing row by reference is fine because edit has run the block by the time it
        // returns.
        auto task = edit([editors = editors, &row] {
            applyPresetEntries(editors, {editionEntry("File:FileName", row.edition)});
        });
        EXPECT_EQ(writeCount(), 0u);
        for (const char* file : {"/photos/a.jpg", "/photos/b.jpg"})
            EXPECT_TRUE(mentions(task->errors(), std::string(file) + ": " + row.detail))
                << ::testing::PrintToString(task->errors());
    }
}

// Queued from the main thread, entries land behind the edits queued before them and are written like them.
TEST_F(TagEditorEditions, queuedEntriesLandInTheEditionLaneAndAnnounceTheirWrite) {
    // The callback overwrites this on every flush, so after the run it holds the last history
    // announced.
    std::shared_ptr<const EditionHistory> history;
    // The observer has to be in place before the tasks run, or the flush would go unnoticed. It is
    // removed before the assertions, because the callback refers to the local history and a
    // failing ASSERT leaves the test at once.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        EditionManager::didFlushHistoryNotification, nullptr, nullptr,
        [&](const foundation::Notification& note) { history = EditionManager::history(note); });

    // Adding a task and calling EditionTask::queue must end up in the same order of work. Had the
    // copy read its source when it was queued, the descriptions would be "Ann" and "Bo" instead of
    // "Eve".
    TaskManager::shared().add(foundation::make<EditionTask>(
        std::nullopt, [editors = editors] { setValue(editors, TagEditValue("Eve"), tag("EXIF:Artist")); }));
    // The copy reads its source when it runs, after the edit queued before it.
    EditionTask::queue([editors = editors] {
        applyPresetEntries(editors,
                           {editionEntry("EXIF:ImageDescription",
                                         PresetEdition::copyTagValue(PresetEdition::CopyTagValueSettings(
                                             tag("EXIF:Artist"), PresetEdition::Insertion::replace)))});
    });
    TaskManager::shared().runNow();
    foundation::NotificationCenter::defaultCenter().removeObserver(token);

    EXPECT_EQ(stored("/photos/a.jpg", "EXIF:ImageDescription"), "Eve");
    EXPECT_EQ(stored("/photos/b.jpg", "EXIF:ImageDescription"), "Eve");
    ASSERT_TRUE(history);
    // Artist is missing from this history although it was edited too: the last flush covers the
    // copy alone, as the artist was written before it.
    EXPECT_EQ(history->tagNames(editors), std::set<tagwright::TagName>{tag("EXIF:ImageDescription")});
}

// An invalid pattern, a text action on binary data or an entry for an unknown tag change nothing, end
// nothing, and are the task's errors, each once.
TEST_F(TagEditorEditions, entriesThatCannotApplyChangeNothingAndAreTheTasksErrors) {
    // These values are set outside a task and remain unwritten until the empty edit flushes them.
    // The count is taken after that, so the later comparison sees only writes caused by the
    // refused entries.
    for (const auto& editor : editors)
        editor->setValue(tag("IPTC:ObjectPreviewData"), "base64:AAAA");
    edit([] {});
    const size_t writes = writeCount();

    // A worker may end the task before the list could be read: it is caught as it is added.
    std::mutex mutex;
    // Wakes the test once the callback has stored the task; the mutex guards task, which the
    // callback may set on another thread.
    std::condition_variable added;
    foundation::Ref<AbstractTask> task;
    auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
        TaskManager::didAddTaskNotification, nullptr, nullptr, [&](const foundation::Notification& note) {
            std::lock_guard lock(mutex);
            task = TaskManager::task(note);
            added.notify_all();
        });
    // Removes the observer on every way out, including a failed ASSERT. It is declared after
    // mutex, added and task, so it is destroyed before them and the callback cannot touch locals
    // that are gone.
    const struct Removal {
        foundation::Ref<foundation::ObserverToken> token;
        ~Removal() { foundation::NotificationCenter::defaultCenter().removeObserver(token); }
    } removal{observer};
    // One entry per kind of failure: an invalid pattern, a text action on binary data and an
    // unknown tag. The fourth, a copy from a tag no file has, is no failure and simply leaves its
    // target alone.
    EditionTask::queue([editors = editors] {
        applyPresetEntries(
            editors, {editionEntry("EXIF:Artist", searchEdition("(", "x", true)),
                      editionEntry("IPTC:ObjectPreviewData",
                                   PresetEdition::customAction(
                                       PresetEdition::UseCustomActionSettings(Action::uppercase))),
                      editionEntry("IFD0:VendorThing",
                                   PresetEdition::customValue(PresetEdition::UseCustomValueSettings("x"))),
                      editionEntry("EXIF:Copyright",
                                   PresetEdition::copyTagValue(PresetEdition::CopyTagValueSettings(
                                       tag("IPTC:Sub-location"), PresetEdition::Insertion::replace)))});
    });
    TaskManager::shared().runNow();
    {
        std::unique_lock lock(mutex);
        // The predicate is tested before waiting, so a notification that came earlier is not
        // missed. The limit of 30 seconds turns a lost task into a failure instead of a hang.
        ASSERT_TRUE(added.wait_for(lock, std::chrono::seconds(30), [&] { return task != nullptr; }));
    }

    EXPECT_EQ(writeCount(), writes);
    EXPECT_EQ(stored("/photos/a.jpg", "EXIF:Copyright"), "(c) Ann")
        << "a copy of an absent tag leaves the target";
    const auto errors = task->errors();
    // Four entries on two files give three errors: the copy is silent, and a failure shared by
    // both files is folded into one message ending in a file count instead of being repeated.
    ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
    EXPECT_TRUE(mentions(errors, "EXIF:Artist"));
    EXPECT_TRUE(mentions(errors, "IPTC:ObjectPreviewData") && mentions(errors, "(2 files)"));
    EXPECT_TRUE(mentions(errors, "IFD0:VendorThing"));
}

TEST_F(TagEditorEditions, entriesApplyInTheirOrderAndDatesGoThroughEditDate) {
    // The order shows in the result: "Ann" becomes "Ann Smith" and then "ANN SMITH", whereas the
    // uppercase action first would leave "ANN Smith". The date entry is text that stands for a
    // date edition, here a shift that moves 14:03:02 to 15:03:02.
    edit([editors = editors] {
        applyPresetEntries(
            editors,
            {editionEntry("EXIF:Artist", PresetEdition::customValue(PresetEdition::UseCustomValueSettings(
                                             " Smith", PresetEdition::Insertion::append))),
             editionEntry("EXIF:Artist", PresetEdition::customAction(
                                             PresetEdition::UseCustomActionSettings(Action::uppercase))),
             editionEntry("EXIF:DateTimeOriginal",
                          PresetEdition::customValue(
                              PresetEdition::UseCustomValueSettings("date-edition:shift hour=1")))});
    });
    EXPECT_EQ(stored("/photos/a.jpg", "EXIF:Artist"), "ANN SMITH");
    EXPECT_EQ(stored("/photos/b.jpg", "EXIF:Artist"), "BO SMITH");
    EXPECT_EQ(stored("/photos/a.jpg", "EXIF:DateTimeOriginal"), "2021:06:05 15:03:02");
    EXPECT_EQ(stored("/photos/b.jpg", "EXIF:DateTimeOriginal"), std::nullopt)
        << "a shift has no date to move";
}

TEST_F(TagEditorEditions, editConcurrentlyRunsTheBlockOncePerEditorAndReportsToTheTask) {
    const TagEditors all = import({"/photos/a.jpg", "/photos/b.jpg", "/photos/c.jpg"});
    // Atomic because the block may run on several threads at once.
    std::atomic<int> runs{0};
    auto task = edit([&runs, all] {
        editConcurrently(all, [&runs](const foundation::Ref<TagEditor>& editor, size_t index) {
            ++runs;
            // Index 1 is b.jpg. The exception must cost that file alone: the block still runs for
            // the other two, and the message is reported with the path in front of it.
            if (index == 1) throw std::runtime_error("broken block");
            setValue({editor}, TagEditValue("file " + std::to_string(index)), tag("EXIF:Artist"));
        });
    });
    EXPECT_EQ(runs.load(), 3);
    EXPECT_EQ(stored("/photos/a.jpg", "EXIF:Artist"), "file 0");
    EXPECT_EQ(stored("/photos/b.jpg", "EXIF:Artist"), "Bo");
    EXPECT_EQ(stored("/photos/c.jpg", "EXIF:Artist"), "file 2");
    ASSERT_EQ(task->errors().size(), 1u);
    EXPECT_TRUE(mentions(task->errors(), "/photos/b.jpg: broken block"));
}

// The date distribution's plan as the sheet computes it (a start s and a step k per file), applied with
// one select per file: each file's tags hold its own date, and a step that is no number writes nothing.
TEST_F(TagEditorEditions, distributedDatesLandInEachFileAndAnEndlessStepWritesNothing) {
    const TagEditors all = import({"/photos/a.jpg", "/photos/b.jpg", "/photos/c.jpg"});
    // Minutes and seconds are left unset and come out as zero, which is why the expected dates end
    // in 10:00:00.
    DateValues start;
    start.year = 2021;
    start.month = 6;
    start.day = 5;
    start.hour = 10;
    const double s = start.date()->timeIntervalSinceReferenceDate;
    // File i gets the date s + i * k in seconds. With k = 3600, the third file (i = 2) lies 7200
    // seconds after the start, so 10:00 becomes 12:00.
    const auto distribute = [&](const TagEditors& files, double k) {
        return edit([files, s, k] {
            editConcurrently(files, [&](const foundation::Ref<TagEditor>& editor, size_t i) {
                const foundation::Date date{static_cast<double>(i) * k + s};
                // Both tags get the same date, but the XMP value can carry a time zone after it,
                // so the checks below compare only its beginning.
                editor->editDate(DateEdition::select(DateValues(date)),
                                 {tag("EXIF:DateTimeOriginal"), tag("XMP-xmp:CreateDate")});
            });
        });
    };
    // The step k is in seconds, and dates has one entry for each of the files used.
    struct Case {
        const char* label;
        size_t files;
        double k;
        std::vector<const char*> dates;
    };
    // A split divides the span by the number of files less one: 7200 / 2 = 3600. The second row's
    // step is 129600 seconds, or 36 hours, so the second file lands on 6 June at 22:00 and the
    // third on 8 June at 10:00. A single file gets the step 0 directly, since the split formula
    // would divide by zero.
    const Case cases[] = {
        {"split 3 files over 10 to 12 h",
         3,
         (12 - 10) * 3600.0 / (3 - 1),
         {"2021:06:05 10:00:00", "2021:06:05 11:00:00", "2021:06:05 12:00:00"}},
        {"increment by a day and 12 h",
         3,
         1 * 86400.0 + 12 * 3600.0,
         {"2021:06:05 10:00:00", "2021:06:06 22:00:00", "2021:06:08 10:00:00"}},
        {"one file", 1, 0, {"2021:06:05 10:00:00"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        // The rows share the same editors, and a shorter row takes the first ones, so the order of
        // the rows decides what later checks find.
        const TagEditors files(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(row.files));
        distribute(files, row.k);
        for (size_t i = 0; i < row.files; ++i) {
            const std::string path = files[i]->storageSource().url.string();
            EXPECT_EQ(stored(path, "EXIF:DateTimeOriginal"), row.dates[i]) << path;
            const auto zoned = stored(path, "XMP-xmp:CreateDate");
            ASSERT_TRUE(zoned.has_value());
            EXPECT_TRUE(zoned->starts_with(row.dates[i])) << *zoned;
        }
    }

    // An amount like "1e400" makes the step endless: no date to apply, nothing written, no rollover.
    const size_t writes = writeCount();
    // File 0 is affected as well, because 0 times infinity is not a number; for the others the
    // date is infinite.
    auto task = distribute(all, std::numeric_limits<double>::infinity());
    EXPECT_EQ(writeCount(), writes);
    // This is b.jpg's date from the second row: the one-file row after it changed only a.jpg, and
    // the endless step must not have replaced it.
    EXPECT_EQ(stored("/photos/b.jpg", "EXIF:DateTimeOriginal"), "2021:06:06 22:00:00");
    EXPECT_FALSE(task->errors().empty());
}

} // namespace tag_editor_editions_tests
