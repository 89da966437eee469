/*
 * Checks how a manager keeps a tag set for a domain: editing it by index, storing it as JSON,
 * loading it back and telling observers. The fixture supplies a scratch folder, a manager holding
 * five image rows and an observer that counts that manager's notices. Edits go in through the
 * manager, rows are mostly read back as strings through describe(), and the count shows whether
 * observers heard of the change. Storage tests build further managers to stand for a restart. A
 * load can throw, and a reset then moves the bad store aside before it writes a new one.
 */
#include <ledgerine/tagsets/TagSetManager.h>

#include "LedgerineTestSupport.h"

#include <ledgerine/DebugLogger.h>
#include <ledgerine/tagsets/TagSetFile.h>

#include <foundation/Error.h>
#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

#include <sys/stat.h>

namespace tag_set_manager_tests {

using namespace ledgerine;
using namespace ledgerine::testing;
using Domain = TagSetManager::Domain;
using foundation::IndexSet;

namespace {

class TagSetManagerTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        manager = foundation::make<TagSetManager>();
        // Rows 0 to 4, where a leading § marks a section and the others are tags. Indexes in the
        // tests below count from this arrangement: 3 is §B, and 5 is the count, which is valid as
        // an insertion point but not as a row.
        manager->setTagSet(Domain::images,
                           makeTagSet({"§A", "EXIF:Make", "EXIF:Model", "§B", "GPS:GPSLatitude"}));
        // Registered after the first setTagSet, so filling in the rows is not counted. Passing the
        // manager as the sender keeps out notices from the other managers a test creates.
        observer = foundation::NotificationCenter::defaultCenter().addObserver(
            TagSetManager::didEditSetsNotification, manager, nullptr,
            [this](const foundation::Notification& note) {
                ++posts;
                // Once false this stays false, so a single notice off the main thread is still
                // visible at the end of a test.
                postedOnMain = postedOnMain && foundation::RunLoop::isMainThread();
                EXPECT_EQ(TagSetManager::domain(note), Domain::images);
            });
    }
    void TearDown() override {
        // The callback captures this, so it has to be gone before the fixture is destroyed.
        foundation::NotificationCenter::defaultCenter().removeObserver(observer);
        MainLoopTest::TearDown();
    }

    // Declared before the manager, so it is destroyed after it. The manager's storage path lies
    // inside this folder.
    ScratchFolder scratch;
    foundation::Ref<TagSetManager> manager;
    foundation::Ref<foundation::ObserverToken> observer;
    int posts{0};
    bool postedOnMain{true};
};

// The flag applied stands for two expectations at once: the value the edit returns, and whether
// exactly one notice or none is posted.
struct TagSetEditCase {
    const char* name;
    std::function<bool(TagSetManager&)> edit;
    bool applied;
    std::vector<std::string> result;
};

// Must stay equal to the set that the loop below installs before each case, or the refused edits
// would seem to have changed something.
const std::vector<std::string> unchanged{"§A", "EXIF:Make", "EXIF:Model", "§B", "GPS:GPSLatitude"};

} // namespace

// Every edit of the sheet, with the indexes a stale interface may send: what is outside the set is refused
// and leaves the set as it was, without a notice.
TEST_F(TagSetManagerTest, editsApplyInBoundsAndRefuseIndexesOutsideTheSet) {
    const auto make = TagSet::FlatEntry::tagName(tag("EXIF:Artist"));
    const auto section = TagSet::FlatEntry::section(TagSection("New"));
    // Insertion points run from 0 to 5 and row indexes from 0 to 4, so the cases sit on both sides
    // of each limit: inserting at 5 appends, while inserting at 6 is refused. An edit that would
    // change nothing, such as an empty insertion or a move of row 1 to 1, also counts as refused.
    const TagSetEditCase cases[] = {
        {"insert at the top",
         [&](auto& m) {
             // Both entries keep the order they are given in, and the old rows move down by two.
             return m.insertEntries(Domain::images, {make, section}, 0);
         },
         true,
         {"EXIF:Artist", "§New", "§A", "EXIF:Make", "EXIF:Model", "§B", "GPS:GPSLatitude"}},
        {"insert at the count appends",
         [&](auto& m) { return m.insertEntries(Domain::images, {make}, 5); },
         true,
         {"§A", "EXIF:Make", "EXIF:Model", "§B", "GPS:GPSLatitude", "EXIF:Artist"}},
        {"insert past the count", [&](auto& m) { return m.insertEntries(Domain::images, {make}, 6); }, false,
         unchanged},
        {"insert nothing", [&](auto& m) { return m.insertEntries(Domain::images, {}, 0); }, false, unchanged},
        {"insert a section no file could carry",
         [&](auto& m) {
             // Index 0 is valid here, so the refusal comes from the name of 5000 bytes alone.
             return m.insertEntries(Domain::images,
                                    {TagSet::FlatEntry::section(TagSection(std::string(5000, 'x')))}, 0);
         },
         false, unchanged},
        {"remove two",
         [&](auto& m) {
             // Both indexes refer to the set before the edit, so §A and EXIF:Model go. Removing
             // them one after the other without adjusting would take §B instead, because it has
             // become row 2 once row 0 is gone.
             return m.removeEntries(Domain::images, IndexSet{0, 2});
         },
         true,
         {"EXIF:Make", "§B", "GPS:GPSLatitude"}},
        {"remove with one index outside",
         [&](auto& m) {
             // One bad index refuses the whole edit: row 0 exists, yet §A must stay.
             return m.removeEntries(Domain::images, IndexSet{0, 5});
         },
         false, unchanged},
        {"remove nothing", [&](auto& m) { return m.removeEntries(Domain::images, IndexSet{}); }, false,
         unchanged},
        {"move down before a row",
         [&](auto& m) {
             // The destination is the row to land before, counted in the set as it was. Row 4 is
             // GPS:GPSLatitude; with rows 1 and 2 taken out it becomes row 2, and the moved pair
             // goes in there, after §B. Moving to 5 therefore means the end, and 6 is refused.
             return m.moveEntries(Domain::images, IndexSet{1, 2}, 4);
         },
         true,
         {"§A", "§B", "EXIF:Make", "EXIF:Model", "GPS:GPSLatitude"}},
        {"move to the end",
         [&](auto& m) { return m.moveEntries(Domain::images, IndexSet{0}, 5); },
         true,
         {"EXIF:Make", "EXIF:Model", "§B", "GPS:GPSLatitude", "§A"}},
        {"move up",
         [&](auto& m) { return m.moveEntries(Domain::images, IndexSet{4}, 1); },
         true,
         {"§A", "GPS:GPSLatitude", "EXIF:Make", "EXIF:Model", "§B"}},
        {"move onto itself", [&](auto& m) { return m.moveEntries(Domain::images, IndexSet{1}, 1); }, false,
         unchanged},
        {"move with a row outside",
         [&](auto& m) {
             // Row 1 alone could move to the top, but the unknown row 9 refuses the move for both.
             return m.moveEntries(Domain::images, IndexSet{1, 9}, 0);
         },
         false, unchanged},
        {"move past the end", [&](auto& m) { return m.moveEntries(Domain::images, IndexSet{1}, 6); }, false,
         unchanged},
        {"one up",
         [&](auto& m) { return m.moveEntryUp(Domain::images, 2); },
         true,
         {"§A", "EXIF:Model", "EXIF:Make", "§B", "GPS:GPSLatitude"}},
        {"one up at the top", [&](auto& m) { return m.moveEntryUp(Domain::images, 0); }, false, unchanged},
        {"one up outside", [&](auto& m) { return m.moveEntryUp(Domain::images, 5); }, false, unchanged},
        {"one down",
         [&](auto& m) { return m.moveEntryDown(Domain::images, 0); },
         true,
         {"EXIF:Make", "§A", "EXIF:Model", "§B", "GPS:GPSLatitude"}},
        {"one down at the bottom", [&](auto& m) { return m.moveEntryDown(Domain::images, 4); }, false,
         unchanged},
        {"one down outside", [&](auto& m) { return m.moveEntryDown(Domain::images, 99); }, false, unchanged},
        {"rename a section",
         [&](auto& m) { return m.renameSection(Domain::images, 3, " Place "); },
         true,
         {"§A", "EXIF:Make", "EXIF:Model", "§ Place ", "GPS:GPSLatitude"}},
        {"rename to blank keeps the name", [&](auto& m) { return m.renameSection(Domain::images, 3, " \t"); },
         false, unchanged},
        {"rename to empty keeps the name", [&](auto& m) { return m.renameSection(Domain::images, 0, ""); },
         false, unchanged},
        {"rename a tag row", [&](auto& m) { return m.renameSection(Domain::images, 1, "X"); }, false,
         unchanged},
        {"rename outside", [&](auto& m) { return m.renameSection(Domain::images, 5, "X"); }, false,
         unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting each case from the same rows keeps the indexes meaningful whatever the previous
        // case did.
        manager->setTagSet(Domain::images,
                           makeTagSet({"§A", "EXIF:Make", "EXIF:Model", "§B", "GPS:GPSLatitude"}));
        // Cleared after the rows are put back, so that a notice from doing that is not taken for
        // one from the edit.
        posts = 0;
        EXPECT_EQ(c.edit(*manager), c.applied);
        EXPECT_EQ(describe(manager->tagSet(Domain::images)), c.result);
        // The run loop is not drained first: an edit made on the main thread must have told its
        // observers before it returns.
        EXPECT_EQ(posts, c.applied ? 1 : 0);
    }
}

// The arrangement survives a restart: commit, then a new manager loads it.
TEST_F(TagSetManagerTest, committedSetIsLoadedBackFromTheDataFolder) {
    // Swaps rows 1 and 2, so §B is still row 3 for the rename that follows.
    ASSERT_TRUE(manager->moveEntryDown(Domain::images, 1));
    ASSERT_TRUE(manager->renameSection(Domain::images, 3, "Place"));
    manager->commitTagSet(Domain::images);
    EXPECT_TRUE(std::filesystem::exists(manager->storagePath(Domain::images)));
    EXPECT_EQ(manager->storagePath(Domain::images),
              (scratch.path() / "data/velloran/TagSets/images.json").string());

    auto restarted = foundation::make<TagSetManager>();
    // Gives the new manager a set that differs from the stored one, so the comparison below can
    // only succeed if the load really replaced it.
    restarted->setTagSet(Domain::images, TagSet::forImages());
    restarted->loadTagSet(Domain::images);
    EXPECT_EQ(describe(restarted->tagSet(Domain::images)),
              (std::vector<std::string>{"§A", "EXIF:Model", "EXIF:Make", "§Place", "GPS:GPSLatitude"}));
    // Other domains were not stored and keep their defaults.
    restarted->loadTagSet(Domain::files);
    // A domain without a store loads without an error, and for files the default is an empty set.
    EXPECT_TRUE(restarted->tagSet(Domain::files).isEmpty());
}

// A damaged store fails the load (the viewer then offers quit or reset); reset brings back the default and
// writes a new store, so the next start loads cleanly. What the user had is set aside, each bad store under
// a name of its own: no backup is ever written over.
TEST_F(TagSetManagerTest, anUnusableStoreFailsTheLoadAndTheResetSetsItAside) {
    namespace fs = std::filesystem;
    const fs::path store = manager->storagePath(Domain::images);
    fs::create_directories(store.parent_path());
    // A case plants a bad store with make, and check later looks at what was set aside. The two
    // are apart because the checks run only after all the resets.
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<void(const fs::path& backup)> check;
    };
    // The bytes are captured by value because the closures outlive this call, while store outlives
    // the closures and can be held by reference.
    auto file = [&](std::string bytes) {
        return Case{"", [&store, bytes] { ScratchFolder::write(store, bytes); },
                    [bytes](const fs::path& backup) { EXPECT_EQ(ScratchFolder::read(backup), bytes); }};
    };
    auto named = [](const char* name, Case c) {
        c.name = name;
        return c;
    };
    // The garbage case passes its length of 10 because a plain C string would end at the embedded
    // zero, after 8 bytes. The tooLarge case is two bytes over the limit: maxBytes spaces and the
    // two brackets.
    const Case cases[] = {
        named("empty", file("")),
        named("garbage", file(std::string("\x89PNG\r\n\x1a\n\0\xff", 10))),
        named("notJSON", file("{not json")),
        named("wrongTypes",
              file(R"({"format":"velloran.tagset","version":1,"entries":[{"tagName":{"_0":3}}]})")),
        named("entriesNotAList", file(R"({"format":"velloran.tagset","version":1,"entries":"EXIF:Make"})")),
        named("tooLarge", file("[" + std::string(TagSetFile::Limits{}.maxBytes, ' ') + "]")),
        {"folder",
         [&] {
             // The store path can also be taken by a folder, which has to be set aside with its
             // contents.
             fs::create_directory(store);
             ScratchFolder::write(store / "inside.txt", "kept");
         },
         [](const fs::path& backup) { EXPECT_EQ(ScratchFolder::read(backup / "inside.txt"), "kept"); }},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0); },
         [](const fs::path& backup) { EXPECT_TRUE(fs::is_fifo(backup)); }},
    };
    // A copy of the five rows from SetUp, not of the built-in set. Since the reset below is
    // expected to return to it, the set handed to setTagSet is also what a reset restores.
    const auto defaultSet = manager->tagSet(Domain::images);
    std::vector<std::pair<fs::path, const Case*>> backups;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // For the pipe, the load has to fail without waiting: a plain blocking open for reading
        // would hang, as nothing ever writes to it.
        EXPECT_THROW(manager->loadTagSet(Domain::images), foundation::Error);
        // A failed load must not leave the set in memory half replaced.
        EXPECT_EQ(manager->tagSet(Domain::images), defaultSet);
        // Quitting instead of resetting leaves it where it was.
        auto again = foundation::make<TagSetManager>();
        // A second manager fails in the same way, which shows that the first load neither repaired
        // nor moved the store.
        EXPECT_THROW(again->loadTagSet(Domain::images), foundation::Error);

        // Makes the current set differ from the default, so that the reset has something to undo.
        ASSERT_TRUE(manager->removeEntries(Domain::images, IndexSet{0}));
        manager->resetTagSet(Domain::images);
        EXPECT_EQ(manager->tagSet(Domain::images), defaultSet);
        auto restarted = foundation::make<TagSetManager>();
        // As the built-in set is not the five rows, finding those after the load proves that the
        // reset wrote them to the store.
        restarted->setTagSet(Domain::images, TagSet::forImages());
        EXPECT_NO_THROW(restarted->loadTagSet(Domain::images));
        EXPECT_EQ(restarted->tagSet(Domain::images), defaultSet);
        // The first backup ends in .bad, the second in .bad.1 and the eighth in .bad.7, since the
        // size is read before the new entry is added.
        backups.emplace_back(
            store.string() + (backups.empty() ? ".bad" : ".bad." + std::to_string(backups.size())), &c);
        // Clears the store the reset has just written, because creating a folder or a pipe at that
        // path would fail while a file is there.
        fs::remove(store);
    }
    // Checked only after the last reset, so a backup overwritten by a later one would be noticed.
    for (const auto& [backup, c] : backups) {
        SCOPED_TRACE(c->name);
        ASSERT_TRUE(fs::exists(fs::symlink_status(backup))) << backup;
        c->check(backup);
    }
    // A later commit of a good load writes in place: nothing more is set aside.
    manager->commitTagSet(Domain::images);
    EXPECT_FALSE(fs::exists(store.string() + ".bad." + std::to_string(backups.size())));
}

// A commit that cannot write leaves a trace in the debug log and reports the error.
TEST_F(TagSetManagerTest, failedCommitIsLoggedAndThrown) {
    std::filesystem::create_directories(scratch.path() / "data/velloran");
    // A plain file in the folder's place makes the commit fail even for a user whom permissions
    // would not stop.
    ScratchFolder::write(scratch.path() / "data/velloran/TagSets", "a file where the folder should be");
    std::vector<std::string> lines;
    // The logger is shared and the sink refers to a local vector, so it must be replaced before
    // this test returns. Each line is copied, since a string_view owns no text.
    DebugLogger::shared().setSink([&](std::string_view line) { lines.emplace_back(line); });
    // An expectation rather than an assertion, so that the sink is taken out even when nothing is
    // thrown.
    EXPECT_THROW(manager->commitTagSet(Domain::images), foundation::Error);
    DebugLogger::shared().setSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("images"), std::string::npos);
}

TEST_F(TagSetManagerTest, builtInImagesSetIsTheDefaultAndListsEverySection) {
    // Nothing is set or loaded here, so what it holds is what a new manager starts with.
    auto fresh = foundation::make<TagSetManager>();
    EXPECT_EQ(fresh->tagSet(Domain::images), TagSet::forImages());
    std::vector<std::string> sections;
    std::size_t tags = 0;
    for (const auto& entry : TagSet::forImages().entries) {
        if (entry.isSection())
            sections.push_back(entry.sectionValue()->name);
        else
            ++tags;
    }
    // The order counts as well as the names.
    EXPECT_EQ(sections,
              (std::vector<std::string>{"EXIF", "GPS", "IPTC", "XMP", "QuickTime", "Property List", "File"}));
    EXPECT_GT(tags, 60u); // every listed name is known to the catalogue, none was dropped wholesale
    // The images domain is the second case; a sheet starts on the first.
    EXPECT_EQ(static_cast<int>(Domain::images), 1);
    EXPECT_EQ(TagSetManager::allDomains.front(), Domain::files);
}

// Edits from a worker thread (an import run elsewhere) still reach observers on the main thread.
TEST_F(TagSetManagerTest, editsOffTheMainThreadNotifyOnTheMainThread) {
    std::thread worker([&] {
        manager->updateTagSet(Domain::images, [](const TagSet&) {
            return makeTagSet({"§Imported", "EXIF:Artist"});
        });
    });
    // Joining first means that the edit is complete, so a count of 0 shows a notice still waiting
    // for the main loop and not an edit still to come.
    worker.join();
    EXPECT_EQ(posts, 0);
    foundation::RunLoop::main().drain();
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(postedOnMain);
    EXPECT_EQ(describe(manager->tagSet(Domain::images)),
              (std::vector<std::string>{"§Imported", "EXIF:Artist"}));

    // The same set again changes nothing and says nothing.
    EXPECT_FALSE(manager->updateTagSet(Domain::images, [](const TagSet& set) { return set; }));
    // No drain is needed before this check, since this update ran on the main thread, where a
    // notice would already have arrived.
    EXPECT_EQ(posts, 1);
}

} // namespace tag_set_manager_tests
