/*
 * Checks a list of favourite places: how it is edited, what it announces, and how it is kept as
 * JSON. The fixture gives each test a scratch folder and a LocationManager, and turns each notice
 * of that manager into a short string, so a test can compare what was reported with what was
 * asked. Tests of the store save with one manager and load with a second one on the same path,
 * which stands for a restart. The decode tests pass text straight to LocationManager::decode() and
 * look at the error code, and the last tests take Location and LocationItem on their own.
 */
#include <ledgerine/location/LocationManager.h>

#include "LedgerineTestSupport.h"

#include <ledgerine/DebugLogger.h>

#include <foundation/Error.h>
#include <foundation/NotificationCenter.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace location_manager_tests {

using namespace ledgerine;
using namespace ledgerine::testing;
using foundation::IndexSet;
using foundation::Ref;

namespace {

// Leaves the altitude and the other optional fields unset, so comparing with it also shows that
// nothing was filled in.
Location place(double latitude, double longitude) {
    Location location;
    location.coordinate = {latitude, longitude, std::nullopt};
    return location;
}

// Sets the optional fields that place() leaves out, so that one lost on the way through the store
// or through JSON makes the comparison fail.
Location fullPlace() {
    Location location;
    location.coordinate = {43.6045, 1.4440, 146.5};
    location.direction = 271.25;
    location.name = "Capitole";
    location.textLocation.sublocation = "Place du Capitole";
    location.textLocation.city = "Toulouse";
    location.textLocation.state = "Occitanie";
    location.textLocation.country = "France";
    location.textLocation.countryCode = "FR";
    return location;
}

// The default place is a valid one, so a test that gives only a name is never refused because of
// its coordinate.
Ref<LocationItem> item(std::string name, Location location = place(10, 20)) {
    return foundation::make<LocationItem>(std::move(name), std::move(location));
}

std::vector<std::string> names(const std::vector<Ref<LocationItem>>& items) {
    std::vector<std::string> result;
    for (const auto& entry : items)
        result.push_back(entry->name());
    return result;
}

// The separator goes before each index but the first, when the text is still empty: 0 and 2 become
// "0,2", and an empty set gives an empty string.
std::string indexes(const IndexSet& set) {
    std::string text;
    for (auto index : set)
        text += (text.empty() ? "" : ",") + std::to_string(index);
    return text;
}

// One line per edition, so that a table can say what a change must report.
std::string describe(const LocationManager::ItemEdition& edition) {
    // One overload per kind of edition and no catch-all, so a kind added to the variant does not
    // compile here until it is given a text.
    struct Describe {
        std::string operator()(const LocationManager::Inserted& e) const {
            return "inserted " + indexes(e.indexes);
        }
        std::string operator()(const LocationManager::Removed& e) const {
            return "removed " + indexes(e.indexes);
        }
        std::string operator()(const LocationManager::Moved& e) const {
            return "moved " + indexes(e.indexes) + " to " + std::to_string(e.row);
        }
        std::string operator()(const LocationManager::Reloaded&) const { return "reloaded"; }
        std::string operator()(const LocationManager::SelectionChanged&) const { return "selection"; }
    };
    return std::visit(Describe{}, edition);
}

// Records the notices of one manager. The two vectors grow together, one entry in each per notice,
// and fill() empties both so that a test sees only what comes after its setup.
class LocationManagerTest : public ::testing::Test {
protected:
    // The manager has to exist before the observer is added, because the registration names it as
    // the sender to listen to.
    void SetUp() override {
        manager = makeManager();
        observer = foundation::NotificationCenter::defaultCenter().addObserver(
            LocationManager::didChangeItemsNotification, manager, nullptr,
            [this](const foundation::Notification& note) {
                auto edition = LocationManager::itemEdition(note);
                // A notice without an edition is recorded as text, so it shows up as a mismatch
                // instead of being dereferenced while empty.
                editions.push_back(edition ? describe(*edition) : "no edition");
                // Posted outside the manager's lock, or this would block.
                countsWhenPosted.push_back(manager->count());
            });
    }
    // The callback captures the fixture, so it must be unregistered before the fixture is
    // destroyed.
    void TearDown() override { foundation::NotificationCenter::defaultCenter().removeObserver(observer); }

    // Each manager made here uses the same store path, so a second one reads what the first saved.
    Ref<LocationManager> makeManager() { return foundation::make<LocationManager>(storePath()); }
    // The "store" folder is not made in advance: saving has to create it, and a test that writes
    // the store by hand creates it first.
    std::string storePath() const { return scratch.file("store/LocationFavorites.json").string(); }

    // Appends to the list and does not replace it: after fill({"A"}), fill({"B"}) leaves A and B.
    // The assertion ends only this helper, not the test that called it.
    void fill(std::initializer_list<const char*> list) {
        std::vector<Ref<LocationItem>> items;
        for (const char* name : list)
            items.push_back(item(name));
        ASSERT_TRUE(manager->insertItems(items, manager->count()));
        editions.clear();
        countsWhenPosted.clear();
    }

    // Declared first and therefore destroyed last, after the fixture has let go of the manager
    // that keeps its store in it.
    ScratchFolder scratch;
    Ref<LocationManager> manager;
    Ref<foundation::ObserverToken> observer;
    std::vector<std::string> editions;
    // The count as the observer read it during each notice, which shows whether the change was
    // already in place by then.
    std::vector<std::size_t> countsWhenPosted;
};

// One row of the edit table. As an empty result means a refusal, an edit that really empties the
// list is written as "(empty)".
struct EditCase {
    const char* name;
    // Receives the manager and the items listed before the edit, so that a case can offer one that
    // is already there.
    std::function<bool(LocationManager&, const std::vector<Ref<LocationItem>>&)> edit;
    std::vector<std::string> result; // empty: refused, the list unchanged
    std::string edition;
};

} // namespace

// Stale interface indexes are refused without change or notice; every applied edit reports once, with the
// indexes and row as asked.
TEST_F(LocationManagerTest, editsApplyInBoundsAndReportTheirEdition) {
    using Items = std::vector<Ref<LocationItem>>;
    const std::vector<std::string> start{"A", "B", "C", "D"};
    // Rows and indexes refer to the list A, B, C, D before the edit, so 4 is a valid row to insert
    // at or move to, but not a valid index to remove or move.
    const EditCase cases[] = {
        {"insert two at the top",
         [](auto& m, const Items&) {
             return m.insertItems({item("X"), item("Y")}, 0);
         },
         {"X", "Y", "A", "B", "C", "D"},
         "inserted 0,1"},
        {"insert in the middle",
         [](auto& m, const Items&) { return m.insertItems({item("X")}, 2); },
         {"A", "B", "X", "C", "D"},
         "inserted 2"},
        {"insert at the count appends",
         [](auto& m, const Items&) { return m.insertItems({item("X")}, 4); },
         {"A", "B", "C", "D", "X"},
         "inserted 4"},
        {"insert past the count",
         [](auto& m, const Items&) { return m.insertItems({item("X")}, 5); },
         {},
         ""},
        {"insert nothing", [](auto& m, const Items&) { return m.insertItems({}, 0); }, {}, ""},
        {"insert an item already listed",
         [](auto& m, const Items& items) { return m.insertItems({items[1]}, 0); },
         {},
         ""},
        {"insert one new item twice",
         [](auto& m, const Items&) {
             // Neither copy is in the list yet, so the repeat can only be noticed by comparing the
             // new items with each other.
             auto x = item("X");
             return m.insertItems({x, x}, 0);
         },
         {},
         ""},
        {"insert no item", [](auto& m, const Items&) { return m.insertItems({nullptr}, 0); }, {}, ""},
        {"insert a place off the globe",
         [](auto& m, const Items&) { return m.insertItems({item("X", place(91, 0))}, 0); },
         {},
         ""},
        {"remove two",
         [](auto& m, const Items&) {
             return m.removeItems(IndexSet{0, 2});
         },
         {"B", "D"},
         "removed 0,2"},
        {"remove all",
         [](auto& m, const Items&) {
             return m.removeItems(IndexSet(foundation::Range{0, 4}));
         },
         {"(empty)"},
         "removed 0,1,2,3"},
        {"remove with one index outside",
         [](auto& m, const Items&) {
             // Index 1 is good, but 4 is one past the last of four items, and a single bad index
             // refuses the whole removal.
             return m.removeItems(IndexSet{1, 4});
         },
         {},
         ""},
        {"remove nothing", [](auto& m, const Items&) { return m.removeItems(IndexSet{}); }, {}, ""},
        {"move two down",
         [](auto& m, const Items&) {
             // The row counts positions before anything is taken out. Of the three items ahead of
             // row 3 only C stays, so A and B land after it: C, A, B, D.
             return m.moveItems(IndexSet{0, 1}, 3);
         },
         {"C", "A", "B", "D"},
         "moved 0,1 to 3"},
        {"move up to the top",
         [](auto& m, const Items&) { return m.moveItems(IndexSet{3}, 0); },
         {"D", "A", "B", "C"},
         "moved 3 to 0"},
        {"move to the end",
         [](auto& m, const Items&) {
             return m.moveItems(IndexSet{1, 2}, 4);
         },
         {"A", "D", "B", "C"},
         "moved 1,2 to 4"},
        {"move both ways at once",
         [](auto& m, const Items&) {
             // The moved items close up around the row and keep their order: B stays ahead of row
             // 2, then come A from above and D from below, then C.
             return m.moveItems(IndexSet{0, 3}, 2);
         },
         {"B", "A", "D", "C"},
         "moved 0,3 to 2"},
        {"move onto itself", [](auto& m, const Items&) { return m.moveItems(IndexSet{1}, 1); }, {}, ""},
        {"move before the next one",
         [](auto& m, const Items&) { return m.moveItems(IndexSet{1}, 2); },
         {},
         ""},
        {"move past the end", [](auto& m, const Items&) { return m.moveItems(IndexSet{0}, 5); }, {}, ""},
        {"move an index outside",
         [](auto& m, const Items&) {
             return m.moveItems(IndexSet{0, 4}, 0);
         },
         {},
         ""},
        {"move nothing", [](auto& m, const Items&) { return m.moveItems(IndexSet{}, 0); }, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts afresh: loading drops what the previous case left, and fill() then
        // clears the notices from both steps.
        manager->load(); // the store does not exist: empty
        fill({"A", "B", "C", "D"});
        const auto before = manager->items();
        const bool applied = !c.result.empty();
        // The return value has to agree with the outcome: true for an applied edit, false for a
        // refused one.
        EXPECT_EQ(c.edit(*manager, before), applied);
        auto after = names(manager->items());
        // Matches the placeholder that the table uses for an emptied list.
        if (after.empty()) after.push_back("(empty)");
        EXPECT_EQ(after, applied ? c.result : start);
        // Exactly one notice for an applied edit and none for a refused one.
        EXPECT_EQ(editions, applied ? std::vector<std::string>{c.edition} : std::vector<std::string>{});
        if (applied) {
            // The observer must already have seen the final count, so the notice has to come after
            // the list has changed.
            EXPECT_EQ(countsWhenPosted, std::vector<std::size_t>{manager->count()});
        }
    }
}

TEST_F(LocationManagerTest, insertingBeyondTheMaximumIsRefused) {
    std::vector<Ref<LocationItem>> many;
    // The items share a name and a place but are separate objects, so they do not count as one
    // item listed twice.
    for (std::size_t n = 0; n < LocationManager::maximumItems; ++n)
        many.push_back(item("P"));
    ASSERT_TRUE(manager->insertItems(many, 0));
    // One more is refused as a whole; the list is not trimmed to make room.
    EXPECT_FALSE(manager->insertItems({item("one more")}, 0));
    EXPECT_EQ(manager->count(), LocationManager::maximumItems);
}

// The selection follows the item, says so only when it changes, and goes with a removed item.
TEST_F(LocationManagerTest, selectionNotifiesOnChangeAndFollowsTheItem) {
    fill({"A", "B", "C"});
    const auto items = manager->items();

    manager->setSelectedItem(items[1]);
    // Selecting the same item again must stay silent, which leaves a single entry in the record
    // below.
    manager->setSelectedItem(items[1]);
    EXPECT_EQ(manager->selectedItem(), items[1]);
    EXPECT_EQ(editions, std::vector<std::string>{"selection"});

    ASSERT_TRUE(manager->moveItems(IndexSet{1}, 0));
    EXPECT_EQ(manager->selectedItem(), items[1]);
    // The list is now B, A, C, so index 2 takes out C and the selected B stays.
    ASSERT_TRUE(manager->removeItems(IndexSet{2}));
    EXPECT_EQ(manager->selectedItem(), items[1]);

    // An item that is not listed selects nothing, once.
    editions.clear();
    // The first call clears the selection of B and is reported. The next two find nothing selected
    // already and add no notice.
    manager->setSelectedItem(item("elsewhere"));
    manager->setSelectedItem(item("elsewhere"));
    manager->setSelectedItem(nullptr);
    EXPECT_EQ(manager->selectedItem(), nullptr);
    EXPECT_EQ(editions, std::vector<std::string>{"selection"});

    manager->setSelectedItem(items[0]);
    editions.clear();
    // The list is now B, A, so index 1 is the selected A. Its removal clears the selection without
    // a second notice; observers have to take that from the removal itself.
    ASSERT_TRUE(manager->removeItems(IndexSet{1}));
    EXPECT_EQ(manager->selectedItem(), nullptr);
    EXPECT_EQ(editions, std::vector<std::string>{"removed 1"});
}

TEST_F(LocationManagerTest, itemEditionIsNoneForOtherNotifications) {
    // A proper edition under another notification's name: the name is checked, not just the
    // contents.
    foundation::Notification other{
        LocationItem::didChangeInfoNotification, manager, {{"edition", LocationManager::ItemEdition{}}}};
    EXPECT_FALSE(LocationManager::itemEdition(other));
    // The right name with no edition attached gives none, so callers must test the result before
    // using it.
    foundation::Notification bare{LocationManager::didChangeItemsNotification, manager, {}};
    EXPECT_FALSE(LocationManager::itemEdition(bare));
}

// What one run saved, the next run reads: order, identifiers, names, places and the selection.
TEST_F(LocationManagerTest, savedListIsReadBackAfterARestart) {
    fill({"A", "B"});
    // Inserted between the two, giving A, Capitole, B. The rename below therefore hits B at index
    // 2, and the selection is Capitole at index 1.
    ASSERT_TRUE(manager->insertItems({item("Capitole", fullPlace())}, 1));
    manager->items()[2]->setName("B renamed");
    manager->setSelectedItem(manager->items()[1]);
    manager->save();

    auto restarted = makeManager();
    std::vector<std::string> reloads;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        LocationManager::didChangeItemsNotification, restarted, nullptr,
        [&](const foundation::Notification& note) {
            reloads.push_back(describe(*LocationManager::itemEdition(note)));
        });
    restarted->load();
    foundation::NotificationCenter::defaultCenter().removeObserver(token);

    // A single notice covers the whole load; the restored selection is not announced separately.
    EXPECT_EQ(reloads, std::vector<std::string>{"reloaded"});
    const auto saved = manager->items();
    const auto read = restarted->items();
    ASSERT_EQ(read.size(), saved.size());
    for (std::size_t n = 0; n < read.size(); ++n) {
        EXPECT_EQ(read[n]->identifier(), saved[n]->identifier());
        EXPECT_EQ(read[n]->name(), saved[n]->name());
        EXPECT_EQ(read[n]->location(), saved[n]->location());
    }
    EXPECT_EQ(names(read), (std::vector<std::string>{"A", "Capitole", "B renamed"}));
    ASSERT_NE(restarted->selectedItem(), nullptr);
    // The selection must be the object in the reloaded list itself, not merely one with equal
    // contents.
    EXPECT_EQ(restarted->selectedItem(), read[1]);

    // Nothing selected is stored as no selection.
    manager->setSelectedItem(nullptr);
    manager->save();
    restarted->load();
    EXPECT_EQ(restarted->selectedItem(), nullptr);
    // The key is left out altogether, not written as null.
    EXPECT_EQ(nlohmann::json::parse(ScratchFolder::read(storePath())).count("selected"), 0u);
}

TEST_F(LocationManagerTest, defaultStoreIsInTheDataFolderWhichSavingCreates) {
    auto defaultManager = foundation::make<LocationManager>();
    // The default path lies below the data folder, here one inside the scratch folder. Nothing in
    // the test creates it, so reading the file back shows that saving did.
    const auto expected = scratch.path() / "data/velloran/LocationFavorites.json";
    EXPECT_EQ(defaultManager->storagePath(), expected.string());
    ASSERT_TRUE(defaultManager->insertItems({item("A")}, 0));
    defaultManager->save();
    const auto stored = nlohmann::json::parse(ScratchFolder::read(expected));
    EXPECT_EQ(stored["version"], 1);
    ASSERT_EQ(stored["items"].size(), 1u);
    EXPECT_EQ(stored["items"][0]["name"], "A");
    EXPECT_EQ(stored["items"][0]["id"], defaultManager->items()[0]->identifier().uuidString());

    // Pointed at another data folder, the next load reads that folder's store.
    ::setenv("XDG_DATA_HOME", scratch.file("other").c_str(), 1);
    defaultManager->load();
    EXPECT_EQ(defaultManager->storagePath(), scratch.file("other/velloran/LocationFavorites.json").string());
    EXPECT_EQ(defaultManager->count(), 0u);
}

// An unreadable store is kept aside under a name of its own, never over an earlier backup, and the list
// starts empty; a missing one is simply empty. Either way the next save writes a good store.
TEST_F(LocationManagerTest, unreadableStoreIsKeptAsBadAndTheListStartsEmpty) {
    std::vector<std::string> lines;
    // The sink refers to the local vector, so it has to be reset before the test ends.
    DebugLogger::shared().setSink([&](std::string_view line) { lines.emplace_back(line); });
    std::filesystem::create_directories(std::filesystem::path(storePath()).parent_path());

    // Three ways to be unreadable: text that is not JSON, an item whose id is no identifier, and a
    // version other than 1.
    const std::vector<std::string> stored = {
        "{not json", R"({"version":1,"items":[{"id":"nope","name":"A","location":{}}]})",
        R"({"version":7,"items":[]})"};
    const std::vector<std::string> backups = {".bad", ".bad.1", ".bad.2"};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(stored[i]);
        // Gives the load something to drop, so that the count of zero below means the old list was
        // really cleared.
        fill({"A"});
        lines.clear();
        ScratchFolder::write(storePath(), stored[i]);
        manager->load();
        EXPECT_EQ(manager->count(), 0u);
        EXPECT_EQ(editions, std::vector<std::string>{"reloaded"});
        // The bad store is moved, not copied, which leaves its path free for the next save.
        EXPECT_FALSE(std::filesystem::exists(storePath()));
        // Reads the earlier backups again on each round: in the third, .bad, .bad.1 and .bad.2
        // must each still hold their own text.
        for (std::size_t j = 0; j <= i; ++j)
            EXPECT_EQ(ScratchFolder::read(storePath() + backups[j]), stored[j]) << backups[j];
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(storePath()), std::string::npos);
    }

    lines.clear();
    // The last round moved the store away, so this load finds no file. That is an ordinary empty
    // start and writes nothing to the log.
    fill({"A"});
    manager->load();
    EXPECT_EQ(manager->count(), 0u);
    EXPECT_TRUE(lines.empty());
    DebugLogger::shared().setSink({});

    fill({"B"});
    manager->save();
    auto restarted = makeManager();
    restarted->load();
    EXPECT_EQ(names(restarted->items()), std::vector<std::string>{"B"});
    // Saving a good store leaves the first backup as it was.
    EXPECT_EQ(ScratchFolder::read(storePath() + ".bad"), stored[0]);
}

// A list the next start could not read back (a place of 17 MB) is not saved: the store keeps what it
// held, instead of being set aside whole at the next start, and the list goes back to it, so that what
// the user sees is what was kept.
TEST_F(LocationManagerTest, aListTheStoreCouldNotReadBackIsNotSavedAndGoesBackToTheStore) {
    fill({"A"});
    manager->setSelectedItem(manager->items()[0]);
    manager->save();
    const std::string before = ScratchFolder::read(storePath());
    // Everything since the save goes: the long name, and the place and selection before it.
    fill({"B"});
    // The list is now A, B, and both the second item and its selection are unsaved. The long name
    // then goes to A, the one item the store does know.
    manager->setSelectedItem(manager->items()[1]);
    manager->items()[0]->setName(std::string(17 * 1024 * 1024, 'n'));
    // Clears the notice of the selection, so that what remains is what the failed save itself
    // posts.
    editions.clear();
    try {
        manager->save();
        FAIL() << "the save is refused";
    } catch (const foundation::Error& error) {
        EXPECT_EQ(error.code(), foundation::Error::Code::fileTooLarge);
        EXPECT_NE(error.description().find("more than their store can read back"), std::string::npos)
            << error.description();
    }
    // The size has to be judged before the store is replaced, since the old text must still be
    // there byte for byte.
    EXPECT_EQ(ScratchFolder::read(storePath()), before);
    // Compared whole, so that a failure does not print the long name.
    EXPECT_TRUE(names(manager->items()) == std::vector<std::string>{"A"});
    ASSERT_TRUE(manager->selectedItem());
    EXPECT_EQ(manager->selectedItem()->name(), "A");
    // Going back to the store is reported like a load, so observers rebuild from the old list.
    EXPECT_EQ(editions, std::vector<std::string>{"reloaded"});
    auto restarted = makeManager();
    restarted->load();
    EXPECT_EQ(names(restarted->items()), std::vector<std::string>{"A"});
    // The store that was kept is a good one, so neither going back to it nor the restart may set
    // it aside.
    EXPECT_FALSE(std::filesystem::exists(storePath() + ".bad"));
}

// A store that is there but cannot be opened may hold the user's places: it is not set aside, and saving
// refuses to replace it until a later load can read it.
TEST_F(LocationManagerTest, aStoreThatCannotBeOpenedIsNeverMovedOrSavedOver) {
    std::filesystem::create_directories(std::filesystem::path(storePath()).parent_path());
    const std::string path = storePath();
    // A link to itself exists but cannot be opened, whoever runs the test; taking away read
    // permission would not stop a privileged user.
    ASSERT_EQ(::symlink(path.c_str(), path.c_str()), 0) << "a link that loops";
    manager->load();
    EXPECT_EQ(manager->count(), 0u);
    fill({"A"});
    // The failed load leaves the manager refusing to save, although the list in memory is valid.
    EXPECT_THROW(manager->save(), foundation::Error);
    // Looks at the link itself; following it would fail, because it leads nowhere.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));

    std::filesystem::remove(path);
    // With the link gone there is simply no store, and this load lifts the refusal. It also drops
    // A, so only B is saved.
    manager->load();
    fill({"B"});
    manager->save();
    auto restarted = makeManager();
    restarted->load();
    EXPECT_EQ(names(restarted->items()), std::vector<std::string>{"B"});
}

TEST_F(LocationManagerTest, failedSaveIsLoggedAndThrown) {
    // A plain file takes the folder's name, so the folder cannot be created and the save cannot
    // succeed.
    ScratchFolder::write(scratch.file("store"), "a file where the folder should be");
    std::vector<std::string> lines;
    DebugLogger::shared().setSink([&](std::string_view line) { lines.emplace_back(line); });
    // The error must reach the caller as well as the log, and the log gets one line, not one per
    // layer.
    EXPECT_THROW(manager->save(), foundation::Error);
    DebugLogger::shared().setSink({});
    EXPECT_EQ(lines.size(), 1u);
}

namespace {

// Written in upper case, as uuidString() gives them back, because a test below compares that text
// with this one.
const char* const kId1 = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
const char* const kId2 = "0F9A4C51-2B7D-4E3A-8C6B-1D2E3F405162";

// Wraps item texts in a version 1 store. The extra text goes in right after the list and must
// bring its own comma: ,"selected":0 with no items gives {"version":1,"items":[],"selected":0}.
std::string store(const std::string& items, const std::string& extra = "") {
    return R"({"version":1,"items":[)" + items + "]" + extra + "}";
}

// The location and the name are pasted in as raw JSON, so a name has to bring its own quotes; that
// is how a case can put the number 5 there.
std::string entry(const char* id,
                  const std::string& location = R"({"coordinate":{"latitude":1,"longitude":2}})",
                  const std::string& name = R"("P")") {
    return std::string(R"({"id":")") + id + R"(","name":)" + name + R"(,"location":)" + location + "}";
}

} // namespace

TEST(LocationStoreDecode, refusesWhatIsNotAStore) {
    using Code = foundation::Error::Code;
    // Two valid items, so that index 2 is the first one past the list and the selection alone is
    // wrong.
    const std::string two = entry(kId1) + "," + entry(kId2);
    // A version of the wrong type is corrupt data, while a whole number other than 1 is an
    // unsupported version. The repeated id differs only in letter case, so ids must be compared as
    // identifiers and not as text. The deep nesting sits under an unknown key, which would
    // otherwise be ignored, so its depth is what refuses it.
    const struct {
        const char* name;
        std::string text;
        Code code;
    } cases[] = {
        {"empty", "", Code::corruptData},
        {"not JSON", "{\"version\":1,", Code::corruptData},
        {"a list", "[]", Code::corruptData},
        {"no version", R"({"items":[]})", Code::corruptData},
        {"version as text", R"({"version":"1","items":[]})", Code::corruptData},
        {"fractional version", R"({"version":1.5,"items":[]})", Code::corruptData},
        {"newer version", R"({"version":2,"items":[]})", Code::unsupportedVersion},
        {"version zero", R"({"version":0,"items":[]})", Code::unsupportedVersion},
        {"no items", R"({"version":1})", Code::corruptData},
        {"items not a list", R"({"version":1,"items":{}})", Code::corruptData},
        {"an item not an object", store("3"), Code::corruptData},
        {"no id", store(R"({"name":"P","location":{"coordinate":{"latitude":1,"longitude":2}}})"),
         Code::corruptData},
        {"id not an identifier", store(entry("E621E1F8-C36C-495A-93FC-0C247A3E6E5")), Code::corruptData},
        {"id a number",
         store(R"({"id":7,"name":"P","location":{"coordinate":{"latitude":1,"longitude":2}}})"),
         Code::corruptData},
        {"one id twice", store(entry(kId1) + "," + entry("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")),
         Code::corruptData},
        {"name a number", store(entry(kId1, R"({"coordinate":{"latitude":1,"longitude":2}})", "5")),
         Code::corruptData},
        {"no name",
         store(R"({"id":")" + std::string(kId1) +
               R"(","location":{"coordinate":{"latitude":1,"longitude":2}}})"),
         Code::corruptData},
        {"no location", store(R"({"id":")" + std::string(kId1) + R"(","name":"P"})"), Code::corruptData},
        {"location not an object", store(entry(kId1, "[]")), Code::corruptData},
        {"no coordinate", store(entry(kId1, R"({"name":"x"})")), Code::corruptData},
        {"latitude off the globe", store(entry(kId1, R"({"coordinate":{"latitude":91,"longitude":2}})")),
         Code::corruptData},
        {"latitude a boolean", store(entry(kId1, R"({"coordinate":{"latitude":true,"longitude":2}})")),
         Code::corruptData},
        {"altitude as text",
         store(entry(kId1, R"({"coordinate":{"latitude":1,"longitude":2,"altitude":"3"}})")),
         Code::corruptData},
        {"direction as text",
         store(entry(kId1, R"({"coordinate":{"latitude":1,"longitude":2},"direction":"N"})")),
         Code::corruptData},
        {"place name a list", store(entry(kId1, R"({"coordinate":{"latitude":1,"longitude":2},"name":[]})")),
         Code::corruptData},
        {"text location a list",
         store(entry(kId1, R"({"coordinate":{"latitude":1,"longitude":2},"textLocation":[]})")),
         Code::corruptData},
        {"city a number",
         store(entry(kId1, R"({"coordinate":{"latitude":1,"longitude":2},"textLocation":{"city":4}})")),
         Code::corruptData},
        {"selection past the list", store(two, R"(,"selected":2)"), Code::corruptData},
        {"selection in an empty list", store("", R"(,"selected":0)"), Code::corruptData},
        {"negative selection", store(two, R"(,"selected":-1)"), Code::corruptData},
        {"fractional selection", store(two, R"(,"selected":0.5)"), Code::corruptData},
        {"selection as text", store(two, R"(,"selected":"0")"), Code::corruptData},
        {"nested too deep", store("", ",\"extra\":" + std::string(300, '[') + std::string(300, ']')),
         Code::corruptData},
        {"invalid UTF-8 in a name",
         store(entry(kId1, R"({"coordinate":{"latitude":1,"longitude":2}})", "\"\xff\"")), Code::corruptData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)LocationManager::decode(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const foundation::Error& error) {
            // The code is compared too, so a case refused for another kind of reason does not
            // pass.
            EXPECT_EQ(error.code(), c.code) << error.description();
        }
    }
}

// The list may hold up to the maximum, not one more, and a huge list of small values is refused before
// anything is built from it.
TEST(LocationStoreDecode, boundsTheNumberOfItems) {
    // Each item gets a random id, since a repeated one would be refused before the number of items
    // mattered.
    auto list = [](std::size_t count) {
        std::string items;
        for (std::size_t n = 0; n < count; ++n) {
            auto id = foundation::UUID::random().uuidString();
            items += (n ? "," : "") + entry(id.c_str());
        }
        return store(items);
    };
    EXPECT_EQ(LocationManager::decode(list(LocationManager::maximumItems)).items.size(),
              LocationManager::maximumItems);
    EXPECT_THROW(LocationManager::decode(list(LocationManager::maximumItems + 1)), foundation::Error);

    // The items list is empty and the flood sits under a key that is otherwise ignored, so the
    // limit has to cover the whole text and not just the listed items.
    std::string flood = R"({"version":1,"items":[],"extra":[)";
    for (int n = 0; n < 1'000'000; ++n)
        flood += "{},";
    // Ends the list without a trailing comma: 1,000,001 empty objects in about 3 MB of valid JSON,
    // so the refusal is not a syntax error.
    flood += "{}]}";
    EXPECT_THROW(LocationManager::decode(flood), foundation::Error);
}

TEST(LocationStoreDecode, readsOptionalFieldsAndIgnoresUnknownOnes) {
    // Null altitude, direction, state and selection must read like absent ones, and the unknown
    // keys "future" and "note" must do no harm.
    const auto contents = LocationManager::decode(store(
        entry(kId1) + "," +
            entry(kId2,
                  R"({"coordinate":{"latitude":-33.5,"longitude":151,"altitude":null},"direction":null,)"
                  R"("textLocation":{"city":"Sydney","state":null},"future":true})",
                  R"("")"),
        R"(,"selected":null,"note":"kept for later")"));
    ASSERT_EQ(contents.items.size(), 2u);
    EXPECT_EQ(contents.items[0]->identifier().uuidString(), kId1);
    // An empty name is accepted, while a missing one is refused in the table above.
    EXPECT_EQ(contents.items[1]->name(), "");
    Location expected = place(-33.5, 151);
    expected.textLocation.city = "Sydney";
    EXPECT_EQ(contents.items[1]->location(), expected);
    EXPECT_FALSE(contents.selection);

    // Writes the same items with the second one selected, to show that the index comes back as
    // given.
    const auto encoded = LocationManager::encode(contents.items, 1);
    const auto again = LocationManager::decode(encoded);
    ASSERT_EQ(again.items.size(), 2u);
    EXPECT_EQ(again.items[1]->identifier(), contents.items[1]->identifier());
    EXPECT_EQ(again.selection, std::optional<std::size_t>(1));
}

TEST(LocationTests, fromPlacemarkTakesTheCoordinateAndTheAddressWords) {
    mapkit::Placemark placemark;
    placemark.location = mapkit::Location(mapkit::LocationCoordinate2D{48.8584, 2.2945}, 35, 5, 3,
                                          foundation::Date::fromTimeIntervalSince1970(0));
    placemark.name = "Tour Eiffel";
    placemark.subLocality = "Gros-Caillou";
    placemark.locality = "Paris";
    placemark.administrativeArea = "Île-de-France";
    placemark.country = "France";
    placemark.isoCountryCode = "FR";
    // Has no counterpart in Location, so the expected value below does not mention it.
    placemark.population = 2000000;

    auto location = Location::fromPlacemark(placemark);
    ASSERT_TRUE(location);
    Location expected;
    expected.coordinate = {48.8584, 2.2945, 35.0};
    expected.name = "Tour Eiffel";
    // In order: sublocation, city, state, country and country code, which the placemark calls by
    // other names.
    expected.textLocation = {"Gros-Caillou", "Paris", "Île-de-France", "France", "FR"};
    EXPECT_EQ(*location, expected);

    // A fix without a known altitude gives none, and the missing words stay missing.
    mapkit::Placemark bare;
    bare.location = mapkit::Location(-41.29, 174.78);
    location = Location::fromPlacemark(bare);
    ASSERT_TRUE(location);
    EXPECT_EQ(*location, place(-41.29, 174.78));

    // No position at all, the invalid coordinate, a latitude that is not a number, and a longitude
    // of 190, past the limit of 180.
    for (auto fix :
         {std::optional<mapkit::Location>{},
          std::optional(mapkit::Location(mapkit::invalidCoordinate, 0, 0, 0, {})),
          std::optional(mapkit::Location(std::nan(""), 3)), std::optional(mapkit::Location(12, 190))}) {
        // The placemark still has its address words from above, so words without a usable position
        // must not make a location.
        placemark.location = fix;
        EXPECT_FALSE(Location::fromPlacemark(placemark));
    }
}

TEST(LocationTests, jsonRoundTripLeavesAbsentFieldsOut) {
    // The second place sits on the edge of the range: latitude 0 must not be taken for a missing
    // value, and longitude -180 is still valid.
    for (const auto& location : {fullPlace(), place(0, -180)}) {
        const nlohmann::json json = location;
        EXPECT_EQ(json.get<Location>(), location);
        EXPECT_EQ(json.contains("direction"), location.direction.has_value());
        EXPECT_EQ(json.contains("name"), location.name.has_value());
        // Goes through text as well, so the decimals have to survive being printed and parsed.
        EXPECT_EQ(nlohmann::json::parse(json.dump()).get<Location>(), location);
    }
    nlohmann::json infinite = fullPlace();
    // Set on the JSON value in memory, because JSON text has no way to write infinity.
    infinite["direction"] = std::numeric_limits<double>::infinity();
    EXPECT_THROW(infinite.get<Location>(), foundation::Error);
}

TEST(LocationItemTests, renamingNotifiesOnlyOnChange) {
    auto favourite = item("Harbour");
    std::vector<std::string> seen;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        LocationItem::didChangeInfoNotification, favourite, nullptr,
        // Reading the name back from the observer also shows the notice leaves the item's lock first.
        [&](const foundation::Notification& note) {
            seen.push_back(foundation::dynamicCast<LocationItem>(note.object)->name());
        });
    // This is the name it already has, so of the three calls only the second changes anything.
    favourite->setName("Harbour");
    favourite->setName("Old harbour");
    favourite->setName("Old harbour");
    // Removed before the locals that the callback refers to go out of scope.
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(seen, std::vector<std::string>{"Old harbour"});

    // Two favourites with the same name and place are still two.
    auto twin = item("Old harbour", favourite->location());
    EXPECT_FALSE(*twin == *favourite);
    EXPECT_TRUE(*favourite == *favourite);
}

} // namespace location_manager_tests
