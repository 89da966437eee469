/*
 * Drives a file list through its public operations and checks three things together: the edition
 * it posts, the order it ends in and the selection it keeps. The fixture subscribes to the list's
 * change notification and records the posted editions, while its helpers refill the list and spell
 * out its order. A table runs one operation per row from a fresh start, so the recorders must be
 * emptied after the refill and before the operation. Separate tests cover sorting with
 * inconsistent predicates, sorting by tag values, the read-only selection queries and the decoding
 * of a notification.
 */
#include <VelloranForPhotos/files/MetadataFileList.h>

#include "../kit/MetadataFileFixtures.h"

#include <VelloranForPhotos/kit/MetadataFileFilter.h>
#include <VelloranForPhotos/kit/MetadataFileSort.h>

#include <foundation/NotificationCenter.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using foundation::IndexSet;
using foundation::Range;
using foundation::Ref;
using quillet::SelectableArrayEdition;
using velloran::MetadataFile;
using velloran::MetadataFileList;

namespace {

// A list of named files and what the list told its observers.
class MetadataFileListTest : public ::testing::Test {
public:
    using Files = MetadataFileList::Files;

    // The file name is given both in the path and as a File:FileName tag, because the sort row in
    // the table orders by that tag.
    void SetUp() override {
        for (int i = 0; i < 8; ++i) {
            const std::string name = "f" + std::to_string(i) + ".jpg";
            m_pool.push_back(velloran::fixtures::file("/p/" + name, {{"File:FileName", name}}));
        }
        m_list = foundation::make<MetadataFileList>();
        // The callback captures this, and the token is kept so that TearDown can take the observer
        // away again.
        m_token = foundation::NotificationCenter::defaultCenter().addObserver(
            MetadataFileList::didChangeFilesNotification, m_list, nullptr,
            [this](const foundation::Notification& note) {
                auto edition = MetadataFileList::fileEdition(note);
                // A failed ASSERT leaves this lambda, not the running test. It keeps the next line
                // from dereferencing an empty optional, and the missing record then shows up in
                // the test body.
                ASSERT_TRUE(edition);
                m_editions.push_back(*edition);
                // The list already holds its new state when it tells.
                m_seenCounts.push_back(m_list->files().size());
            });
    }
    // Must run before the fixture is destroyed, since the observer's callback still points to it.
    void TearDown() override { foundation::NotificationCenter::defaultCenter().removeObserver(m_token); }

    // The first `count` files of the pool, with a selection, without telling anyone.
    void start(std::size_t count, const IndexSet& selection = {}) {
        // The count must not exceed the eight pool files, as the index is not checked. Selection
        // indexes at or beyond the count have no effect, because the loop does not reach them.
        std::vector<MetadataFileList::Entry> entries;
        for (std::size_t i = 0; i < count; ++i)
            entries.push_back({selection.contains(i), m_pool[i]});
        // Filling the list may post a note of its own, so the records are cleared after this call,
        // not before it.
        m_list->setFileEntries(entries);
        m_editions.clear();
        m_seenCounts.clear();
    }

    // The list as "f2 f0 f1".
    std::string order() const {
        // Relies on names ending in the four characters ".jpg": "f2.jpg" becomes "f2". An empty
        // list gives an empty string, which the rows about empty lists expect.
        std::string out;
        for (const auto& file : m_list->files())
            out += (out.empty() ? "" : " ") + file->filename().substr(0, file->filename().size() - 4);
        return out;
    }

    // Builds an argument list in the order given, and an index may be repeated: {2, 2} gives the
    // same file object twice. Comparing with the list's contents therefore compares references to
    // pool files.
    Files pool(std::initializer_list<int> indexes) const {
        Files files;
        for (int i : indexes)
            files.push_back(m_pool[static_cast<std::size_t>(i)]);
        return files;
    }

    // Index i holds the file named "f" plus i, so a row can name its files by number.
    Files m_pool;
    Ref<MetadataFileList> m_list;
    Ref<foundation::ObserverToken> m_token;
    // Grows in step with m_seenCounts: entry i of both comes from the same note.
    std::vector<SelectableArrayEdition> m_editions;
    // The list's size as read from inside the callback, which shows whether the change was
    // complete when the note went out.
    std::vector<std::size_t> m_seenCounts;
};

} // namespace

// A row fills the list, runs one operation and compares the outcome. An operation that changes
// nothing should post nothing, yet a few rows post although the order stays the same, such as
// replacing a file with itself or reversing a single file.
TEST_F(MetadataFileListTest, everyOperationTellsExactlyWhatChangedOrNothing) {
    using Edition = std::optional<SelectableArrayEdition>;
    // The operation receives the fixture as its argument, so the lambdas in the table need no
    // captures.
    struct Row {
        const char* name;
        std::size_t count;
        // Indexes into the list before the operation, whereas selectionAfter counts in the list
        // that results.
        IndexSet selection;
        std::function<void(MetadataFileListTest&)> operation;
        // No value means that the operation must stay silent. Otherwise exactly one note with this
        // edition is expected.
        Edition posted;
        const char* order;
        IndexSet selectionAfter;
    };
    // Insertions are written as count, then index: insertion(1, 3) is one file at index 3.
    // Removals and moves name indexes from before the change, and so does a move's destination:
    // moving {0} to 3 in f0 f1 f2 f3 puts f0 in front of f3, which leaves it at index 2.
    const Row rows[] = {
        {"the same files again",
         3,
         {1},
         [](auto& t) {
             // Equal contents in equal order count as no change, so the selection survives as
             // well.
             t.m_list->setFiles(t.pool({0, 1, 2}));
         },
         std::nullopt,
         "f0 f1 f2",
         {1}},
        {"the same files in another order",
         3,
         {1},
         [](auto& t) {
             // f1 was selected and is still in the list, now at index 2, yet the selection ends up
             // empty. Setting plain files in a new order does not carry the flags over, unlike the
             // sort and reverse rows below.
             t.m_list->setFiles(t.pool({2, 0, 1}));
         },
         SelectableArrayEdition::reload({}),
         "f2 f0 f1",
         {}},
        {"entries with their flags",
         2,
         {},
         [](auto& t) {
             // Entries bring their own flags, so the new selection comes from the argument: f5
             // arrives flagged and index 0 is selected.
             t.m_list->setFileEntries({{true, t.m_pool[5]}});
         },
         SelectableArrayEdition::reload({0}),
         "f5",
         {0}},
        {"insert nothing",
         3,
         {},
         [](auto& t) { t.m_list->insertFiles({}, 1); },
         std::nullopt,
         "f0 f1 f2",
         {}},
        {"append to three",
         3,
         {2},
         [](auto& t) { t.m_list->appendFiles(t.pool({5})); },
         SelectableArrayEdition::insertion(1, 3),
         "f0 f1 f2 f5",
         {2}},
        {"prepend two",
         2,
         {0},
         [](auto& t) {
             // The selection follows its file: f0 stood at 0, two files go in before it, and it is
             // now selected at 2.
             t.m_list->prependFiles(t.pool({5, 6}));
         },
         SelectableArrayEdition::insertion(2, 0),
         "f5 f6 f0 f1",
         {2}},
        {"insert in the middle",
         3,
         {},
         [](auto& t) { t.m_list->insertFiles(t.pool({7}), 1); },
         SelectableArrayEdition::insertion(1, 1),
         "f0 f7 f1 f2",
         {}},
        {"replace with the same file",
         3,
         {1},
         [](auto& t) { t.m_list->replaceFiles(t.m_pool[1], 1); },
         SelectableArrayEdition::replacement(1),
         "f0 f1 f2",
         {1}},
        {"remove nothing", 3, {}, [](auto& t) { t.m_list->removeFiles({}); }, std::nullopt, "f0 f1 f2", {}},
        {"remove two",
         4,
         {1, 3},
         [](auto& t) {
             // Both effects on the selection show here. The flag of f3 disappears with its file,
             // and f1 slides from index 1 to 0 because f0 before it is gone.
             t.m_list->removeFiles({0, 3});
         },
         SelectableArrayEdition::removal({0, 3}),
         "f1 f2",
         {0}},
        {"remove the selection of none",
         3,
         {},
         [](auto& t) { t.m_list->removeSelectedFiles(); },
         std::nullopt,
         "f0 f1 f2",
         {}},
        {"remove the selection",
         3,
         {0, 2},
         [](auto& t) { t.m_list->removeSelectedFiles(); },
         SelectableArrayEdition::removal({0, 2}),
         "f1",
         {}},
        {"remove all of none", 0, {}, [](auto& t) { t.m_list->removeAllFiles(); }, std::nullopt, "", {}},
        {"remove all",
         3,
         {1},
         [](auto& t) { t.m_list->removeAllFiles(); },
         SelectableArrayEdition::removal(IndexSet(Range{0, 3})),
         "",
         {}},
        {"move nothing", 3, {}, [](auto& t) { t.m_list->moveFiles({}, 0); }, std::nullopt, "f0 f1 f2", {}},
        {"move the selection to the start",
         4,
         {2, 3},
         [](auto& t) { t.m_list->moveSelectedFiles(0); },
         SelectableArrayEdition::move({2, 3}, 0),
         "f2 f3 f0 f1",
         {0, 1}},
        {"move one down",
         4,
         {0},
         [](auto& t) { t.m_list->moveFiles({0}, 3); },
         SelectableArrayEdition::move({0}, 3),
         "f1 f2 f0 f3",
         {2}},
        {"sort nothing",
         0,
         {},
         [](auto& t) { t.m_list->sortFiles(velloran::MetadataFileSort()); },
         std::nullopt,
         "",
         {}},
        {"sort by file name, descending",
         3,
         {0},
         [](auto& t) {
             // A sort is reported as a reload that carries the new selection, not as a move. The
             // flag travels with f0 from index 0 to index 2.
             t.m_list->sortFiles(
                 velloran::MetadataFileSort(tagwright::TagItem::itemFileFileName().tagName(),
                                            velloran::MetadataFileSort::SortOrder::descending));
         },
         SelectableArrayEdition::reload({2}),
         "f2 f1 f0",
         {2}},
        {"reverse nothing", 0, {}, [](auto& t) { t.m_list->reverseFilesOrder(); }, std::nullopt, "", {}},
        {"reverse one file",
         1,
         {0},
         [](auto& t) { t.m_list->reverseFilesOrder(); },
         SelectableArrayEdition::reload({0}),
         "f0",
         {0}},
        {"reverse",
         3,
         {0},
         [](auto& t) { t.m_list->reverseFilesOrder(); },
         SelectableArrayEdition::reload({2}),
         "f2 f1 f0",
         {2}},
        {"select the same",
         3,
         {1},
         [](auto& t) { t.m_list->selectFiles({1}); },
         std::nullopt,
         "f0 f1 f2",
         {1}},
        {"select past the end",
         3,
         {},
         [](auto& t) { t.m_list->setSelection({7}); },
         SelectableArrayEdition::selection({}),
         "f0 f1 f2",
         {}},
        {"select first",
         3,
         {2},
         [](auto& t) { t.m_list->selectFirstFile(); },
         SelectableArrayEdition::selection({0}),
         "f0 f1 f2",
         {0}},
        {"select first again",
         3,
         {0},
         [](auto& t) { t.m_list->selectFirstFile(); },
         std::nullopt,
         "f0 f1 f2",
         {0}},
        {"select first of none", 0, {}, [](auto& t) { t.m_list->selectFirstFile(); }, std::nullopt, "", {}},
        {"select last",
         3,
         {},
         [](auto& t) { t.m_list->selectLastFile(); },
         SelectableArrayEdition::selection({2}),
         "f0 f1 f2",
         {2}},
        {"next by five from the highest",
         6,
         {2, 4},
         [](auto& t) { t.m_list->selectNextFile(5); },
         SelectableArrayEdition::selection({5}),
         "f0 f1 f2 f3 f4 f5",
         {5}},
        {"previous by five from the lowest",
         6,
         {2, 4},
         [](auto& t) { t.m_list->selectPreviousFile(5); },
         SelectableArrayEdition::selection({0}),
         "f0 f1 f2 f3 f4 f5",
         {0}},
        {"next with nothing selected",
         6,
         {},
         [](auto& t) { t.m_list->selectNextFile(); },
         std::nullopt,
         "f0 f1 f2 f3 f4 f5",
         {}},
        {"previous with nothing selected",
         6,
         {},
         [](auto& t) { t.m_list->selectPreviousFile(5); },
         std::nullopt,
         "f0 f1 f2 f3 f4 f5",
         {}},
        {"next at the end",
         3,
         {2},
         [](auto& t) { t.m_list->selectNextFile(); },
         std::nullopt,
         "f0 f1 f2",
         {2}},
        {"select all of none", 0, {}, [](auto& t) { t.m_list->selectAllFiles(); }, std::nullopt, "", {}},
        {"select all",
         3,
         {1},
         [](auto& t) { t.m_list->selectAllFiles(); },
         SelectableArrayEdition::selection({0, 1, 2}),
         "f0 f1 f2",
         {0, 1, 2}},
        {"deselect none", 3, {}, [](auto& t) { t.m_list->deselectAllFiles(); }, std::nullopt, "f0 f1 f2", {}},
        {"deselect",
         3,
         {1},
         [](auto& t) { t.m_list->deselectAllFiles(); },
         SelectableArrayEdition::selection({}),
         "f0 f1 f2",
         {}},
        {"invert",
         4,
         {0, 2},
         [](auto& t) { t.m_list->invertFileSelection(); },
         SelectableArrayEdition::selection({1, 3}),
         "f0 f1 f2 f3",
         {1, 3}},
        {"invert none", 0, {}, [](auto& t) { t.m_list->invertFileSelection(); }, std::nullopt, "", {}},
        {"select with a filter",
         4,
         {},
         [](auto& t) {
             // The pattern picks f1 and f3 out of f0 to f3. The next row uses a filter without
             // constraints, which matches both files; as these are already selected, nothing is
             // posted.
             velloran::MetadataFileFilter filter;
             filter.filenameConstraint = velloran::MetadataFileFilter::StringConstraint::matches("f[13]");
             t.m_list->selectWithFilter(filter);
         },
         SelectableArrayEdition::selection({1, 3}),
         "f0 f1 f2 f3",
         {1, 3}},
        {"a filter that selects what is selected",
         2,
         {0, 1},
         [](auto& t) { t.m_list->selectWithFilter(velloran::MetadataFileFilter()); },
         std::nullopt,
         "f0 f1",
         {0, 1}},
    };
    // The rows share one list, so start must reset the contents, the selection and the records
    // before the operation runs.
    for (const auto& row : rows) {
        start(row.count, row.selection);
        row.operation(*this);
        if (row.posted) {
            // This has to be an ASSERT, because front() on an empty vector is undefined. A failure
            // ends the whole test, so the rows after it do not run.
            ASSERT_EQ(m_editions.size(), 1u) << row.name;
            EXPECT_EQ(m_editions.front(), *row.posted) << row.name;
            // The size seen inside the callback must equal the final size. A note sent before the
            // removal in "remove two" would have seen 4 instead of 2.
            EXPECT_EQ(m_seenCounts.front(), m_list->files().size()) << row.name;
        } else {
            // For a silent row the order and selection are still compared below, so a change
            // without a note is caught too.
            EXPECT_TRUE(m_editions.empty()) << row.name;
        }
        EXPECT_EQ(order(), row.order) << row.name;
        EXPECT_EQ(m_list->selection(), row.selectionAfter) << row.name;
    }
}

// These predicates break the strict weak ordering that std::sort requires, so no particular order
// can be expected. The test checks instead that the files before and after are the same objects
// and that the flags stay with them.
TEST_F(MetadataFileListTest, sortsEndAndKeepEveryFileWithItsFlagWhateverThePredicateAnswers) {
    // The file sort answers true both ways for equal values: no answer may lose, repeat or stall a file.
    std::mt19937 random(23);
    // The generator is captured by reference because its state has to advance from call to call,
    // and a copy inside a non-mutable lambda would be const. Its fixed seed makes a failure
    // repeatable.
    const std::vector<std::pair<const char*, MetadataFileList::Predicate>> predicates{
        {"always true", [](const MetadataFile&, const MetadataFile&) { return true; }},
        {"always false", [](const MetadataFile&, const MetadataFile&) { return false; }},
        {"random", [&random](const MetadataFile&, const MetadataFile&) { return random() % 2 == 0; }},
    };
    // Zero, one and two files are the edge cases, while a thousand gives inconsistent answers many
    // chances to do harm.
    for (std::size_t count : {0u, 1u, 2u, 1000u}) {
        for (const auto& [name, predicate] : predicates) {
            // Holds references to the new files until the round ends, so the raw pointers gathered
            // in the sets stay valid and cannot be reused by another file.
            std::vector<MetadataFileList::Entry> entries;
            std::set<const MetadataFile*> selected;
            for (std::size_t i = 0; i < count; ++i) {
                auto file = velloran::fixtures::file("/p/" + std::to_string(i) + ".jpg");
                // Flags indexes 0, 3, 6 and so on. With 1000 files that makes 334 selected ones
                // mixed among the others, so a flag that stayed at its index instead of following
                // its file would be likely to show.
                entries.push_back({i % 3 == 0, file});
                if (i % 3 == 0) selected.insert(file.get());
            }
            m_list->setFileEntries(entries);
            m_list->sortFiles(predicate);
            const auto files = m_list->files();
            ASSERT_EQ(files.size(), count) << name;
            std::set<const MetadataFile*> distinct;
            for (const auto& file : files)
                distinct.insert(file.get());
            // The size alone is not enough: a result of a, a, c has three entries but has lost b.
            // Counting distinct pointers finds that.
            EXPECT_EQ(distinct.size(), count) << name << " on " << count;
            std::set<const MetadataFile*> stillSelected;
            for (const auto& file : m_list->selectedFiles())
                stillSelected.insert(file.get());
            // Compares file objects, not indexes, since the sort is free to place them anywhere.
            EXPECT_EQ(stillSelected, selected) << name << " on " << count;
        }
    }
}

// The values are chosen so that text and number order differ. As text, "1600" comes before "800";
// as numbers the order is 100, 800, 1600, which is what the ascending sort must give.
TEST_F(MetadataFileListTest, sortingByATagOrdersByItsConvertedValuesWithFilesWithoutOneFirst) {
    using velloran::fixtures::file;
    const auto iso800 = file("/p/a.jpg", {{"EXIF:ISO", "800"}});
    const auto iso100 = file("/p/b.jpg", {{"EXIF:ISO", "100"}});
    const auto none = file("/p/c.jpg");
    const auto iso1600 = file("/p/d.jpg", {{"EXIF:ISO", "1600"}});
    m_list->setFiles({iso800, iso100, none, iso1600});
    const auto iso = velloran::fixtures::tagName("EXIF:ISO");
    m_list->sortFiles(velloran::MetadataFileSort(iso, velloran::MetadataFileSort::SortOrder::ascending));
    EXPECT_EQ(m_list->files(), (MetadataFileList::Files{none, iso100, iso800, iso1600}));
    // Descending is not the ascending result read backwards. The three values turn around, but the
    // file without a value stays in front.
    m_list->sortFiles(velloran::MetadataFileSort(iso, velloran::MetadataFileSort::SortOrder::descending));
    EXPECT_EQ(m_list->files(), (MetadataFileList::Files{none, iso1600, iso800, iso100}));
}

// Goes through an empty list, two selected files, one selected file and no selected file, since
// the answers differ mainly at these edges.
TEST_F(MetadataFileListTest, readingTheSelectionAndItsPredicates) {
    start(0);
    // An empty list counts as fully selected, because no file is left out, and so there is nothing
    // more to select.
    EXPECT_TRUE(m_list->isFileSelectionFull());
    EXPECT_FALSE(m_list->canSelectAllFiles());
    EXPECT_FALSE(m_list->canInvertFileSelection());
    EXPECT_EQ(m_list->firstSelectedFile(), nullptr);
    EXPECT_EQ(m_list->singleSelectedFile(), nullptr);

    start(4, {1, 3});
    EXPECT_EQ(m_list->firstSelectedFile(), m_pool[1]);
    EXPECT_EQ(m_list->lastSelectedFile(), m_pool[3]);
    // With two files selected there is no single one, so the answer is null and not the first of
    // them.
    EXPECT_EQ(m_list->singleSelectedFile(), nullptr);
    EXPECT_EQ(m_list->selectedEditors(),
              (std::vector<Ref<ledgerine::TagEditor>>{m_pool[1]->editor(), m_pool[3]->editor()}));
    EXPECT_FALSE(m_list->canSelectNextFile()); // the last file is selected
    EXPECT_TRUE(m_list->canSelectPreviousFile());
    // A step must fit as a whole. The lowest selected index is 1, so one step back reaches 0 and
    // two would pass the start. The moves in the table differ: selectNextFile(5) from index 4 of
    // six files stops at 5.
    EXPECT_TRUE(m_list->canSelectPreviousFile(1));
    EXPECT_FALSE(m_list->canSelectPreviousFile(2));
    EXPECT_FALSE(m_list->canSelectNextFile(1000));

    start(4, {0});
    EXPECT_FALSE(m_list->canSelectPreviousFile()); // the first file is selected
    // From index 0 of four files, three steps reach the last index, 3, and a fourth would go past
    // it.
    EXPECT_TRUE(m_list->canSelectNextFile(3));
    EXPECT_FALSE(m_list->canSelectNextFile(4));
    EXPECT_EQ(m_list->singleSelectedFile(), m_pool[0]);
    EXPECT_TRUE(m_list->isFileSelectionSingle());

    // Without a selection there is no place to step from and nothing to move, though removing the
    // whole contents is still possible.
    start(4);
    EXPECT_FALSE(m_list->canSelectPreviousFile());
    EXPECT_FALSE(m_list->canSelectNextFile());
    EXPECT_FALSE(m_list->canMoveSelectedFiles());
    EXPECT_TRUE(m_list->canRemoveAllFiles());

    // A file may stand twice; it is the same file at both places.
    m_list->setFiles(pool({2, 2}));
    // Selection belongs to the place in the list, not to the file, so the repeated file is
    // returned once per selected place.
    m_list->selectAllFiles();
    EXPECT_EQ(m_list->selectedFiles(), pool({2, 2}));
}

// Needs no list, since fileEdition is called on the class and gets what it needs from the note.
TEST(MetadataFileListEdition, aNoteWithoutAnEditionGivesNone) {
    foundation::Notification note{MetadataFileList::didChangeFilesNotification, nullptr, {}};
    EXPECT_EQ(MetadataFileList::fileEdition(note), std::nullopt);
    // A value of the wrong type under the right key must give no edition, just as a missing key
    // does.
    note.userInfo[SelectableArrayEdition::editionKey] = std::string("not an edition");
    EXPECT_EQ(MetadataFileList::fileEdition(note), std::nullopt);
    note.userInfo[SelectableArrayEdition::editionKey] = SelectableArrayEdition::replacement(2);
    EXPECT_EQ(MetadataFileList::fileEdition(note), SelectableArrayEdition::replacement(2));
}
