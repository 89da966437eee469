/*
 * Checks the keyword tree: how the manager and its items accept or refuse edits, what notices they
 * post, how the selection follows removals, and how the tree survives a save and load. The fixture
 * gives each test a scratch folder, a manager storing into it and a log of notices. Tests usually
 * call fill() for a known tree, act on keywords found by index path, then compare the tree as text
 * and the notices as lines. A restart is played by a second manager on the same store path.
 */
#include <ledgerine/keywords/KeywordManager.h>

#include "KeywordTestSupport.h"
#include "LedgerineTestSupport.h"

#include <ledgerine/DebugLogger.h>

#include <foundation/Error.h>
#include <foundation/NotificationCenter.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace keyword_manager_tests {

using namespace ledgerine;
using namespace ledgerine::testing;
using foundation::IndexSet;
using foundation::Ref;
using Items = std::vector<Ref<KeywordItem>>;

namespace {

// Turns the manager's edition into the text the tests compare. std::visit needs a call operator
// for each alternative, so a new kind of edition does not compile until it is given a text here.
std::string describeEdition(const KeywordManager::ItemEdition& edition) {
    struct Describe {
        std::string operator()(const KeywordManager::Inserted& e) const {
            return "inserted " + indexes(e.indexes);
        }
        std::string operator()(const KeywordManager::Removed& e) const {
            return "removed " + indexes(e.indexes);
        }
        std::string operator()(const KeywordManager::Reloaded&) const { return "reloaded"; }
        std::string operator()(const KeywordManager::Unchanged&) const { return "unchanged"; }
    };
    return std::visit(Describe{}, edition);
}

// The same for the children of one keyword, whose editions have no "unchanged" kind.
std::string describeEdition(const KeywordItem::ChildrenEdition& edition) {
    struct Describe {
        std::string operator()(const KeywordItem::Inserted& e) const {
            return "inserted " + indexes(e.indexes);
        }
        std::string operator()(const KeywordItem::Removed& e) const {
            return "removed " + indexes(e.indexes);
        }
        std::string operator()(const KeywordItem::Reloaded&) const { return "reloaded"; }
    };
    return std::visit(Describe{}, edition);
}

// Every keyword notice, as "<object name>: <what>", in the order posted.
class NoticeLog {
public:
    // Observes the default center rather than one manager, so the log also holds notices of a
    // second manager and of keywords that are in no tree.
    NoticeLog() {
        auto& center = foundation::NotificationCenter::defaultCenter();
        m_tokens.push_back(center.addObserver(
            KeywordManager::didChangeItemsNotification, nullptr, nullptr,
            [this](const foundation::Notification& note) {
                // The edition is optional. A notice without one is logged as such, so that a test
                // comparing lines fails visibly instead of dereferencing nothing.
                auto edition = KeywordManager::itemEdition(note);
                lines.push_back("manager: " + (edition ? describeEdition(*edition) : "no edition"));
            }));
        m_tokens.push_back(center.addObserver(
            KeywordItem::didChangeChildrenNotification, nullptr, nullptr,
            [this](const foundation::Notification& note) {
                auto item = foundation::dynamicCast<KeywordItem>(note.object);
                auto edition = KeywordItem::childrenEdition(note);
                lines.push_back(item->name() + ": children " + (edition ? describeEdition(*edition) : "?"));
            }));
        m_tokens.push_back(center.addObserver(KeywordItem::didChangeInfoNotification, nullptr, nullptr,
                                              [this](const foundation::Notification& note) {
                                                  auto item =
                                                      foundation::dynamicCast<KeywordItem>(note.object);
                                                  // The name is read while the notice is delivered, so
                                                  // after a rename the line already shows the new
                                                  // name.
                                                  lines.push_back(item->name() + ": info");
                                              }));
    }
    // The observers hold a pointer to this log, so they must be gone before its lines are.
    ~NoticeLog() {
        for (auto& token : m_tokens)
            foundation::NotificationCenter::defaultCenter().removeObserver(token);
    }
    // Hands over the lines and leaves the log empty, so each check sees only what was posted since
    // the last one.
    std::vector<std::string> take() { return std::exchange(lines, {}); }

    std::vector<std::string> lines;

private:
    std::vector<Ref<foundation::ObserverToken>> m_tokens;
};

// The log is declared last and so destroyed first: it stops observing before the manager and the
// scratch folder go away. It also exists before SetUp makes the manager.
class KeywordManagerTest : public ::testing::Test {
public:
    void SetUp() override { manager = makeManager(); }
    Ref<KeywordManager> makeManager() { return foundation::make<KeywordManager>(storePath()); }
    // Neither the store nor its folder is made here; tests that need the file to be there first
    // create it themselves.
    std::string storePath() const { return scratch.file("store/Keywords.json").string(); }

    // Places(France(Paris),Spain) People(Ada)
    void fill() {
        // Inserts at index 0 and does not clear, so a test that fills again must load first or it
        // gets a second tree in front of the old one.
        ASSERT_TRUE(manager->insertItems(
            {keyword("Places", {keyword("France", {keyword("Paris")}), keyword("Spain")}),
             keyword("People", {keyword("Ada")})},
            0));
        // Drops the notices of the filling itself, so that a test sees only those of its own edit.
        log.take();
    }
    // Walks down from the top level, one index per level: after fill(), {0, 0, 0} is Paris and {1,
    // 0} is Ada. It reads the tree as it is now, so a path can mean another keyword after an edit.
    Ref<KeywordItem> at(std::initializer_list<std::size_t> path) const {
        Ref<KeywordItem> item;
        for (auto index : path)
            item = item ? item->children().at(index) : manager->items().at(index);
        return item;
    }

    ScratchFolder scratch;
    Ref<KeywordManager> manager;
    NoticeLog log;
};

} // namespace

// Edits with indexes from the interface: stale ones, loops, second places and trees past the depth limit
// are refused without a change or a notice; every applied edit reports once, where it happened.
TEST_F(KeywordManagerTest, editsApplyOnlyWhenTheTreeStaysSoundAndReportWhereTheyHappened) {
    struct Case {
        const char* name;
        // Returns what the edit itself returned: true when applied, false when refused.
        std::function<bool(KeywordManagerTest&)> edit;
        std::string tree; // empty: refused, the tree unchanged
        std::vector<std::string> notices;
    };
    const std::string start = "Places(France(Paris),Spain),People(Ada)";
    const Case cases[] = {
        {"top-level insert in the middle",
         [](auto& t) {
             return t.manager->insertItems({keyword("X"), keyword("Y")}, 1);
         },
         "Places(France(Paris),Spain),X,Y,People(Ada)",
         {"manager: inserted 1,2"}},
        {"top-level insert past the count",
         [](auto& t) { return t.manager->insertItems({keyword("X")}, 3); },
         "",
         {}},
        {"top-level insert of a keyword already below",
         [](auto& t) {
             // Spain already sits below Places, and a keyword may have one place only.
             return t.manager->insertItems({t.at({0, 1})}, 0);
         },
         "",
         {}},
        {"top-level insert of one keyword twice",
         [](auto& t) {
             // Both entries are the same object, which would give it two places within one insert.
             auto x = keyword("X");
             return t.manager->insertItems({x, x}, 0);
         },
         "",
         {}},
        {"top-level remove",
         [](auto& t) { return t.manager->removeItems(IndexSet{0}); },
         "People(Ada)",
         {"manager: removed 0"}},
        {"top-level remove of an index outside",
         [](auto& t) {
             // Index 1 exists and 2 does not. The whole removal is refused, so People stays too.
             return t.manager->removeItems(IndexSet{1, 2});
         },
         "",
         {}},
        {"child insert at the count",
         [](auto& t) { return t.at({0})->insertChildren({keyword("Italy")}, 2); },
         "Places(France(Paris),Spain,Italy),People(Ada)",
         {"Places: children inserted 2"}},
        {"child insert past the count",
         [](auto& t) { return t.at({0})->insertChildren({keyword("Italy")}, 3); },
         "",
         {}},
        {"child insert of an ancestor makes a loop",
         [](auto& t) {
             // Both keywords are fetched before the removal, since the manager's tree no longer
             // leads to them afterwards. With Places out of the tree, being held elsewhere is no
             // reason to refuse it; only the loop below Paris is.
             auto paris = t.at({0, 0, 0});
             auto places = t.at({0});
             t.manager->removeItems(IndexSet{0});
             // The preparing removal posts its own notice, which must not count as one of the
             // refused insert.
             t.log.take();
             return paris->insertChildren({places}, 0);
         },
         "",
         {}},
        {"child insert of the keyword itself",
         [](auto& t) { return t.at({1})->insertChildren({t.at({1})}, 0); },
         "",
         {}},
        {"child insert of a keyword held at the top",
         [](auto& t) { return t.at({0})->insertChildren({t.at({1})}, 0); },
         "",
         {}},
        {"child insert that would pass the depth limit",
         [](auto& t) {
             // Paris is at depth 3, so a chain of maximumDepth - 2 below it would end at
             // maximumDepth + 1, one too deep.
             return t.at({0, 0, 0})->insertChildren({chain(KeywordItem::maximumDepth - 2)}, 0);
         },
         "",
         {}},
        {"child insert that reaches the depth limit",
         [](auto& t) {
             // One keyword shorter, the chain ends at 3 + maximumDepth - 3, exactly the limit,
             // which is still allowed.
             return t.at({0, 0, 0})->insertChildren({chain(KeywordItem::maximumDepth - 3)}, 0);
         },
         "*",
         {"Paris: children inserted 0"}},
        {"child remove",
         [](auto& t) {
             return t.at({0})->removeChildren(IndexSet{0, 1});
         },
         "Places,People(Ada)",
         {"Places: children removed 0,1"}},
        {"child remove of an index outside",
         [](auto& t) { return t.at({1})->removeChildren(IndexSet{1}); },
         "",
         {}},
        {"remove anywhere",
         [](auto& t) {
             // The caller names only the keyword; the notice comes from France, the parent that
             // held it, with the index it had there.
             return t.manager->removeItem(t.at({0, 0, 0}));
         },
         "Places(France,Spain),People(Ada)",
         {"France: children removed 0"}},
        {"remove anywhere a keyword that is not in the tree",
         [](auto& t) { return t.manager->removeItem(keyword("Paris")); },
         "",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading empties the tree left by the previous case, so that each case starts from the
        // same one.
        manager->load(); // the store does not exist: empty
        fill();
        const bool applied = !c.tree.empty();
        EXPECT_EQ(c.edit(*this), applied);
        // The star marks a tree too deep to spell out, so only the new child of Paris is counted.
        if (c.tree == "*") {
            EXPECT_EQ(at({0, 0, 0})->children().size(), 1u);
        } else if (applied) {
            // The loop case removes Places while preparing and leaves one top-level keyword, so
            // the comparison with the start applies only where both are still there.
            EXPECT_EQ(describe(manager->items()), c.tree);
        } else if (manager->items().size() == 2) {
            EXPECT_EQ(describe(manager->items()), start);
        }
        // Compared in full: a refused edit must have posted nothing, and an applied one exactly
        // its own line.
        EXPECT_EQ(log.take(), c.notices);
    }
}

TEST_F(KeywordManagerTest, aRemovedKeywordLeavesItsPlaceSoItCanMoveElsewhere) {
    fill();
    auto spain = at({0, 1});
    ASSERT_TRUE(at({0})->removeChildren(IndexSet{1}));
    // The removed keyword must let go of its container, or the insert below would be refused as a
    // second place.
    EXPECT_EQ(spain->container(), nullptr);
    EXPECT_FALSE(manager->contains(*spain));
    ASSERT_TRUE(at({1})->insertChildren({spain}, 0));
    EXPECT_EQ(spain->parent(), at({1}));
    // Depth counts from 1 at the top level, so a child of People is at 2.
    EXPECT_EQ(spain->depth(), 2u);
    EXPECT_TRUE(manager->contains(*spain));
    EXPECT_EQ(describe(manager->items()), "Places(France(Paris)),People(Spain,Ada)");
}

TEST_F(KeywordManagerTest, containsAnswersForTheKeywordAndEverythingBelowItOnly) {
    fill();
    auto places = at({0});
    EXPECT_TRUE(places->contains(*places));
    EXPECT_TRUE(places->contains(*at({0, 0, 0})));
    EXPECT_FALSE(at({0, 0})->contains(*places)) << "an ancestor is not below";
    EXPECT_FALSE(places->contains(*at({1, 0})));
    // Membership goes by object, not by name, so two keywords of the same name can live in
    // different places.
    EXPECT_FALSE(places->contains(*keyword("Places"))) << "the same name is another keyword";
    EXPECT_FALSE(places->contains(Ref<KeywordItem>()));
    // Places, France, Paris, Spain, People and Ada make six. The height of Places counts itself,
    // France and Paris.
    EXPECT_EQ(manager->keywordCount(), 6u);
    EXPECT_EQ(places->height(), 3u);
}

// Each property that changes posts one info notice; setting what it holds posts nothing.
TEST_F(KeywordManagerTest, infoNoticesComeOncePerChangedProperty) {
    // This keyword is in no tree, and its changes are reported all the same.
    auto item = keyword("Sea");
    item->setName("Ocean");
    item->setName("Ocean");
    item->setHeader(true);
    item->setHeader(true);
    item->setPerson(true);
    item->setSynonyms({"Mer", "Meer"});
    item->setSynonyms({"Mer", "Meer"});
    // Four properties changed, so four lines; the three repeated calls add none. The first line
    // already says Ocean, so the notice comes after the change.
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"Ocean: info", "Ocean: info", "Ocean: info", "Ocean: info"}));
    EXPECT_TRUE(item->isHeader());
    EXPECT_TRUE(item->isPerson());
    EXPECT_EQ(item->synonyms(), (std::vector<std::string>{"Mer", "Meer"}));
}

// The selection reports a change of keyword and is silent when set to what it holds, so that views which
// read it back on every notice do not call each other without end.
TEST_F(KeywordManagerTest, selectionPostsOnlyWhenItChangesAndLeavesWithItsKeyword) {
    fill();
    auto paris = at({0, 0, 0});
    manager->setSelectedItem(paris);
    manager->setSelectedItem(paris);
    EXPECT_EQ(manager->selectedItem(), paris);
    // A new selection travels as an item notice whose edition is "unchanged", since the tree
    // itself stays as it was.
    EXPECT_EQ(log.take(), std::vector<std::string>{"manager: unchanged"});

    // A keyword outside the tree does not become the selection: these two calls post one notice
    // between them, where taking it and then clearing it would post two.
    manager->setSelectedItem(keyword("elsewhere"));
    manager->setSelectedItem(nullptr);
    EXPECT_EQ(manager->selectedItem(), nullptr);
    EXPECT_EQ(log.take(), std::vector<std::string>{"manager: unchanged"});

    // Removed with its top-level keyword, or deeper: either way it is no longer selected.
    manager->setSelectedItem(paris);
    // Removes France, the parent of the selected Paris, so the selection must be checked against
    // the whole removed branch and not only its root.
    ASSERT_TRUE(manager->removeItem(at({0, 0})));
    EXPECT_EQ(manager->selectedItem(), nullptr);
    manager->setSelectedItem(at({1, 0}));
    ASSERT_TRUE(manager->removeItems(IndexSet{1}));
    EXPECT_EQ(manager->selectedItem(), nullptr);
}

TEST_F(KeywordManagerTest, editionsAreNoneForOtherNotifications) {
    // The edition is present under its key, but the notice has another name. Both readers must
    // look at the name as well as the key.
    foundation::Notification other{
        KeywordItem::didChangeInfoNotification, manager, {{"edition", KeywordManager::ItemEdition{}}}};
    EXPECT_FALSE(KeywordManager::itemEdition(other));
    EXPECT_FALSE(KeywordItem::childrenEdition(other));
    // The reverse: the right name with no edition in it gives none, not a default one.
    foundation::Notification bare{KeywordManager::didChangeItemsNotification, manager, {}};
    EXPECT_FALSE(KeywordManager::itemEdition(bare));
}

// What one run saved, the next run reads: order, names, flags, synonyms and children.
TEST_F(KeywordManagerTest, savedTreeIsReadBackAfterARestart) {
    fill();
    at({0})->setHeader(true);
    at({1, 0})->setPerson(true);
    // Spaces around a synonym and letters outside ASCII must come back unchanged, as must the
    // comma in the name below.
    at({0, 0})->setSynonyms({"République française", "  spaced  "});
    at({0, 1})->setName("España, Reino de");
    manager->save();

    auto restarted = makeManager();
    restarted->load();
    EXPECT_EQ(describe(restarted->items()), describe(manager->items()));
    // In this text [h] marks a header, [p] a person, and braces hold the synonyms, parted by bars.
    // Spelling it out also catches a flag lost before saving, which comparing the two trees would
    // miss.
    EXPECT_EQ(describe(restarted->items()),
              "Places[h](France{République française|  spaced  }(Paris),España, Reino de),People(Ada[p])");
    // The edits above left info notices in the log, so only the last line belongs to the load.
    EXPECT_EQ(log.take().back(), "manager: reloaded");
    EXPECT_TRUE(restarted->contains(*restarted->items()[0]->children()[0]));
}

TEST_F(KeywordManagerTest, defaultStoreIsInTheDataFolderWhichSavingCreates) {
    // Made without a path, so the manager picks its own store, expected inside the scratch folder.
    // That folder is not created here; save has to do it.
    auto defaultManager = foundation::make<KeywordManager>();
    const auto expected = scratch.path() / "data/velloran/Keywords.json";
    EXPECT_EQ(defaultManager->storagePath(), expected.string());
    ASSERT_TRUE(defaultManager->insertItems({keyword("A", {keyword("B")})}, 0));
    defaultManager->save();
    const auto stored = nlohmann::json::parse(ScratchFolder::read(expected));
    EXPECT_EQ(stored["format"], "velloran.keywords");
    EXPECT_EQ(stored["version"], 1);
    EXPECT_EQ(stored["items"][0]["name"], "A");
    EXPECT_EQ(stored["items"][0]["children"][0]["name"], "B");
}

// An unreadable store is kept aside under a name of its own, never over an earlier backup, and the tree
// starts empty; a missing one is simply empty. Either way the next save writes a good store.
TEST_F(KeywordManagerTest, unreadableStoreIsKeptAsBadAndTheTreeStartsEmpty) {
    std::vector<std::string> lines;
    // The sink writes into a local vector, so it is taken out again before the test ends.
    DebugLogger::shared().setSink([&](std::string_view line) { lines.emplace_back(line); });
    const std::string bad = storePath() + ".bad";
    std::vector<std::string> backups;
    std::filesystem::create_directories(std::filesystem::path(storePath()).parent_path());
    std::string deep = R"({"name":"x"})";
    // Starts with one keyword and wraps it maximumDepth times, which gives maximumDepth + 1
    // levels, one more than the tree takes.
    for (std::size_t n = 0; n < KeywordItem::maximumDepth; ++n)
        deep = R"({"name":"x","children":[)" + deep + "]}";
    const std::string head = R"({"format":"velloran.keywords","version":1,"items":[)";
    // Each text fails for a different reason: broken JSON, another format, another version, a
    // missing name, a flag, synonyms or children of the wrong type, and too great a depth.
    for (const std::string& stored :
         {std::string("{not json"), std::string(R"({"format":"velloran.tagset","version":1,"items":[]})"),
          std::string(R"({"format":"velloran.keywords","version":2,"items":[]})"),
          head + R"({"title":"A"}]})", head + R"({"name":"A","isHeader":"yes"}]})",
          head + R"({"name":"A","synonyms":[1]}]})", head + R"({"name":"A","children":{}}]})",
          head + deep + "]}"}) {
        SCOPED_TRACE(stored.substr(0, 80));
        // Gives the load a tree to throw away, so an empty result shows that the old keywords were
        // dropped too.
        fill();
        lines.clear();
        ScratchFolder::write(storePath(), stored);
        manager->load();
        EXPECT_TRUE(manager->items().empty());
        EXPECT_EQ(log.take(), std::vector<std::string>{"manager: reloaded"});
        EXPECT_FALSE(std::filesystem::exists(storePath()));
        backups.push_back(stored);
        // The first backup is named .bad, the next .bad.1, up to .bad.7 for the eighth text. All
        // earlier ones are read again in each round, so a backup written over another is noticed.
        for (std::size_t n = 0; n < backups.size(); ++n)
            EXPECT_EQ(ScratchFolder::read(n == 0 ? bad : bad + "." + std::to_string(n)), backups[n]);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(storePath()), std::string::npos);
    }
    DebugLogger::shared().setSink({});

    fill();
    manager->save();
    auto restarted = makeManager();
    restarted->load();
    EXPECT_EQ(describe(restarted->items()), "Places(France(Paris),Spain),People(Ada)");
    EXPECT_EQ(ScratchFolder::read(bad), backups.front());
}

// A store that is there but cannot be opened may hold the user's keywords: it is not set aside, and
// saving refuses to replace it until a later load can read it.
TEST_F(KeywordManagerTest, aStoreThatCannotBeOpenedIsNeverMovedOrSavedOver) {
    std::filesystem::create_directories(std::filesystem::path(storePath()).parent_path());
    const std::string path = storePath();
    // A link to itself exists but cannot be opened, whatever rights the user running the test has.
    // That sets it apart from a missing store, which a save may simply create.
    ASSERT_EQ(::symlink(path.c_str(), path.c_str()), 0) << "a link that loops";
    manager->load();
    EXPECT_TRUE(manager->items().empty());
    // Editing still works after the failed load; only saving is refused.
    fill();
    EXPECT_THROW(manager->save(), foundation::Error);
    // The link must still be in its place, and the next line checks that no backup was made of it.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));

    std::filesystem::remove(path);
    // With the link gone this load finds no store, which counts as readable and lifts the refusal
    // to save. It also empties the tree, hence the second fill.
    manager->load();
    fill();
    manager->save();
    auto restarted = makeManager();
    restarted->load();
    EXPECT_EQ(describe(restarted->items()), "Places(France(Paris),Spain),People(Ada)");
}

// The deepest tree the model takes is one the store reads back.
TEST_F(KeywordManagerTest, theDeepestTreeIsStoredAndReadBack) {
    // Exactly at the limit. Together with the text one level deeper that load refuses, this pins
    // the reader and the model to the same depth.
    ASSERT_TRUE(manager->insertItems({chain(KeywordItem::maximumDepth)}, 0));
    manager->save();
    auto restarted = makeManager();
    restarted->load();
    ASSERT_EQ(restarted->items().size(), 1u);
    EXPECT_EQ(restarted->items()[0]->height(), KeywordItem::maximumDepth);
}

TEST_F(KeywordManagerTest, failedSaveIsLoggedAndThrown) {
    // A plain file takes the name of the store's folder, so the folder cannot be created and the
    // save fails before any store is written.
    ScratchFolder::write(scratch.file("store"), "a file where the folder should be");
    std::vector<std::string> lines;
    DebugLogger::shared().setSink([&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_THROW(manager->save(), foundation::Error);
    DebugLogger::shared().setSink({});
    // One failure gives one line, in addition to the error thrown to the caller.
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(KeywordManagerTest, aDeepCopyIsANewTreeHeldNowhere) {
    fill();
    at({0})->setHeader(true);
    // Setting the header posted a notice; dropping it lets the last check show that copying posts
    // none.
    log.take();
    auto copy = at({0})->deepCopy();
    EXPECT_EQ(describe(*copy), describe(*at({0})));
    EXPECT_EQ(copy->container(), nullptr);
    // Equal text but different objects: the children are copied too, and their parent is the copy,
    // not the original.
    EXPECT_NE(copy->children()[0], at({0, 0}));
    EXPECT_EQ(copy->children()[0]->parent(), copy);
    EXPECT_TRUE(log.take().empty());
}

} // namespace keyword_manager_tests
