/*
 * Checks presets, groups and the shared PresetManager, from single edits up to the store on disk.
 * Changes are observed through notifications: a NoteRecorder collects those of one name while it
 * lives, and the tests compare their number, order and content with the edits made. The tests work
 * on one shared manager, so the fixture reloads it before and after each. The store tests go
 * through change, save and load, and put a folder or broken text at the storage path to see what a
 * failed load leaves in memory and on disk.
 */
#include "LedgerineTestSupport.h"

#include <ledgerine/StoreNotices.h>
#include <ledgerine/presets/PresetFile.h>
#include <ledgerine/presets/PresetGroup.h>
#include <ledgerine/presets/PresetItem.h>
#include <ledgerine/presets/PresetManager.h>

#include <foundation/Error.h>
#include <foundation/NotificationCenter.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace preset_model_tests {

using namespace ledgerine;
using namespace ledgerine::testing;
using foundation::IndexSet;
using foundation::make;
using foundation::Ref;

namespace {

PresetItem::Entry presetEntry(std::string_view name, std::string value) {
    return PresetItem::Entry(
        tag(name), PresetEdition::customValue(PresetEdition::UseCustomValueSettings(std::move(value))));
}

// The notifications of one name posted while the recorder lives, in order.
class NoteRecorder {
public:
    // The callback keeps this, so a recorder must stay where it was built and must not be copied:
    // a copy would receive nothing, and its destructor would remove the same token. Only
    // notifications posted after construction are seen, so where a test builds the recorder
    // decides which edits it counts.
    explicit NoteRecorder(foundation::NotificationName name) {
        m_token = foundation::NotificationCenter::defaultCenter().addObserver(
            std::move(name), nullptr, nullptr,
            [this](const foundation::Notification& note) { notes.push_back(note); });
    }
    // Ends the observation before notes is destroyed, so a later post cannot reach a dead
    // recorder.
    ~NoteRecorder() { foundation::NotificationCenter::defaultCenter().removeObserver(m_token); }

    // Takes the edition out of each note with value(), so it fits only a recorder of
    // didChangeGroupsNotification, whose notes carry one.
    std::vector<PresetManager::GroupsEdition> groupEditions() const {
        std::vector<PresetManager::GroupsEdition> editions;
        for (const auto& note : notes)
            editions.push_back(PresetManager::groupEdition(note).value());
        return editions;
    }

    std::vector<foundation::Notification> notes;

private:
    Ref<foundation::ObserverToken> m_token;
};

using GroupsKind = PresetManager::GroupsEdition::Kind;

class PresetModel : public ::testing::Test {
protected:
    // load() replaces the groups in memory with those in the store, so unsaved groups of one test
    // do not reach the next. It throws on a store it cannot read, so a test has to leave the
    // storage path in a state that TearDown can load.
    void SetUp() override { manager()->load(); }
    void TearDown() override { manager()->load(); }

    static const Ref<PresetManager>& manager() { return PresetManager::shared(); }

    ScratchFolder folder;
};

} // namespace

TEST_F(PresetModel, aPresetPostsOnlyRealChangesAndRefusesRowsThatDoNotExist) {
    auto preset = make<PresetItem>("Trip", "", std::vector{presetEntry("IPTC:City", "Paris")});
    NoteRecorder info(PresetItem::didChangeInfoNotification);
    NoteRecorder entries(PresetItem::didChangeEntriesNotification);

    // Setting the name the preset already has posts nothing, so the three calls leave two notes.
    preset->setName("Trip");
    preset->setName("Holiday");
    preset->setDetail("Summer");
    EXPECT_EQ(info.notes.size(), 2u);

    // With one entry in the preset, rows 0 and 1 are valid places to insert and 2 is not.
    EXPECT_FALSE(preset->insertEntries({presetEntry("IPTC:City", "Nice")}, 2)) << "past the end";
    // Row 1 is the end, so this appends and gives Paris, Lyon, Ann.
    EXPECT_TRUE(
        preset->insertEntries({presetEntry("IPTC:City", "Lyon"), presetEntry("EXIF:Artist", "Ann")}, 1));
    // Removing a row that is not there is no error and posts nothing.
    preset->removeEntries(IndexSet{7});
    // Takes Ann from row 2 to the front, which gives Ann, Paris, Lyon.
    EXPECT_TRUE(preset->moveEntries(IndexSet{2}, 0));
    EXPECT_FALSE(preset->moveEntries(IndexSet{5}, 0));
    EXPECT_EQ(preset->entries(),
              (std::vector{presetEntry("EXIF:Artist", "Ann"), presetEntry("IPTC:City", "Paris"),
                           presetEntry("IPTC:City", "Lyon")}));
    // One note for the insertion and one for the move. Two entries inserted by one call count as
    // one change, and the calls that changed nothing add none.
    EXPECT_EQ(entries.notes.size(), 2u);
    for (const auto& note : entries.notes)
        EXPECT_EQ(note.object, preset);

    const auto copy = make<PresetItem>(preset);
    EXPECT_NE(copy, preset);
    EXPECT_EQ(copy->name(), "Holiday");
    EXPECT_EQ(copy->entries(), preset->entries());
}

// Copies of a group are deep: deleting a preset of the copy, found by identity, leaves the original whole.
TEST_F(PresetModel, aGroupCopiesItsPresetsAndTellsWhereTheyChanged) {
    auto paris = make<PresetItem>("Paris", "", std::vector{presetEntry("IPTC:City", "Paris")});
    auto group = make<PresetGroup>("Places", "", std::vector{paris});
    const auto copy = make<PresetGroup>(group);
    ASSERT_EQ(copy->presets().size(), 1u);
    EXPECT_NE(copy->presets()[0], paris);
    EXPECT_EQ(copy->presets()[0]->entries(), paris->entries());
    copy->removePresets(IndexSet{0});
    EXPECT_EQ(group->presets(), std::vector{paris});

    NoteRecorder presets(PresetGroup::didChangePresetsNotification);
    // Both presets go in before paris, so the note must give the rows they take up afterwards, 0
    // and 1.
    EXPECT_TRUE(group->insertPresets({make<PresetItem>(), make<PresetItem>()}, 0));
    EXPECT_FALSE(group->insertPresets({make<PresetItem>()}, 9));
    // The group holds three presets here, so row 5 does not exist. Row 1 is still removed, and the
    // note names only that row: an observer updating its own list from the note must not be sent
    // to a row that was never there.
    group->removePresets(IndexSet{1, 5});
    // The refused insertion at 9 posted nothing. The check is fatal because the notes are indexed
    // next.
    ASSERT_EQ(presets.notes.size(), 2u);
    EXPECT_EQ(PresetGroup::presetEdition(presets.notes[0]),
              (PresetGroup::PresetsEdition{PresetGroup::PresetsEdition::Kind::inserted, IndexSet{0, 1}}));
    EXPECT_EQ(PresetGroup::presetEdition(presets.notes[1]),
              (PresetGroup::PresetsEdition{PresetGroup::PresetsEdition::Kind::removed, IndexSet{1}}));
    EXPECT_EQ(group->presets().size(), 2u);
}

// The groups pane writes back the selection it shows: an unchanged selection must post nothing, or the two
// would call each other without end. A removed group or preset leaves the selection at once.
TEST_F(PresetModel, theSelectionPostsOnlyChangesAndLosesWhatIsRemoved) {
    auto paris = make<PresetItem>("Paris");
    auto nice = make<PresetItem>("Nice");
    auto places = make<PresetGroup>("Places", "", std::vector{paris, nice});
    auto people = make<PresetGroup>("People");
    NoteRecorder notes(PresetManager::didChangeGroupsNotification);
    ASSERT_TRUE(manager()->insertGroups({places, people}, 0));
    // Two groups allow places 0 to 2, so 3 is refused and posts nothing.
    EXPECT_FALSE(manager()->insertGroups({make<PresetGroup>()}, 3));

    // The preset that belongs to no group of the manager is dropped, which leaves paris and
    // people. The next call passes exactly those two, so it changes nothing and posts nothing.
    manager()->setSelectedItems({paris, people, make<PresetItem>("not the manager's")});
    manager()->setSelectedItems({paris, people});
    EXPECT_EQ(manager()->selectedItems(), (std::vector<Ref<EquatableObject>>{paris, people}));

    // The removal goes straight to the group and not through the manager, which must still drop
    // paris from its selection.
    places->removePresets(IndexSet{0});
    EXPECT_EQ(manager()->selectedItems(), std::vector<Ref<EquatableObject>>{people});
    // Selects a group together with one of its presets, so removing the group has to clear both.
    manager()->setSelectedItems({nice, places});
    manager()->removeGroups(IndexSet{0});
    EXPECT_TRUE(manager()->selectedItems().empty())
        << "a removed group takes its presets out of the selection";

    // In order: the insertion, the first setSelectedItems, paris leaving the selection, the
    // selection of nice and places, the removal of the group, and the selection it emptied. The
    // removal is posted before the selection change it causes, and selection editions carry no
    // rows.
    const std::vector<PresetManager::GroupsEdition> expected{{GroupsKind::inserted, IndexSet{0, 1}},
                                                             {GroupsKind::selection, {}},
                                                             {GroupsKind::selection, {}},
                                                             {GroupsKind::selection, {}},
                                                             {GroupsKind::removed, IndexSet{0}},
                                                             {GroupsKind::selection, {}}};
    EXPECT_EQ(notes.groupEditions(), expected);
    EXPECT_EQ(manager()->groups(), std::vector{people});
}

TEST_F(PresetModel, savesAtomicallyAndLoadsWhatItSaved) {
    EXPECT_FALSE(manager()->hasUnsavedChanges());
    auto preset =
        make<PresetItem>("Paris", "Where we stayed", std::vector{presetEntry("IPTC:City", "Paris")});
    manager()->insertGroups({make<PresetGroup>("Places", "", std::vector{preset})}, 0);
    // Edits the preset after it has joined the manager; the entry must reach the store too, as the
    // last comparison shows.
    preset->insertEntries({presetEntry("EXIF:Artist", "Ann")}, 1);
    EXPECT_TRUE(manager()->hasUnsavedChanges());
    manager()->save();
    EXPECT_FALSE(manager()->hasUnsavedChanges());
    manager()->saveIfNeeded();

    // Built after the edits, so it holds only what load() posts: a single reloaded edition without
    // rows, not a removal followed by an insertion.
    NoteRecorder notes(PresetManager::didChangeGroupsNotification);
    manager()->load();
    const std::vector<PresetManager::GroupsEdition> reloaded{{GroupsKind::reloaded, {}}};
    EXPECT_EQ(notes.groupEditions(), reloaded);
    ASSERT_EQ(manager()->groups().size(), 1u);
    ASSERT_EQ(manager()->groups()[0]->presets().size(), 1u);
    const auto loaded = manager()->groups()[0]->presets()[0];
    // load() makes new objects, so a Ref taken before it points to the old preset and no longer to
    // the manager's.
    EXPECT_NE(loaded, preset);
    EXPECT_EQ(loaded->name(), "Paris");
    EXPECT_EQ(loaded->detail(), "Where we stayed");
    EXPECT_EQ(loaded->entries(), preset->entries());
}

// A change the store could not read back at the next start (a text over 16 KB, more than 1,000 groups) is
// refused with a message and undone, and the store keeps what it held.
TEST_F(PresetModel, aChangeTheStoreCouldNotReadBackIsUndoneAndSaysWhy) {
    // Each change oversteps its limit by one: the name has 16,385 characters against 16,384, and
    // 1,000 groups join the one already there to make 1,001.
    const struct {
        const char* label;
        std::function<void()> change;
    } cases[] = {
        {"a long name",
         [] { manager()->groups()[0]->presets()[0]->setName(std::string(16 * 1024 + 1, 'n')); }},
        {"too many groups",
         [] {
             std::vector<Ref<PresetGroup>> groups;
             for (int index = 0; index < 1000; ++index)
                 groups.push_back(make<PresetGroup>("G" + std::to_string(index)));
             manager()->insertGroups(groups, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each round starts without a store. load() accepts a missing file and leaves the manager
        // empty, so the insertion below gives exactly one group.
        std::filesystem::remove(manager()->storagePath());
        manager()->load();
        manager()->insertGroups({make<PresetGroup>("Places", "", std::vector{make<PresetItem>("Paris", "")})},
                                0);
        manager()->save();
        const std::string saved = ScratchFolder::read(manager()->storagePath());
        // The change is taken in memory at first; the refusal comes only from save().
        c.change();
        try {
            manager()->save();
            FAIL() << "the save is refused";
        } catch (const foundation::Error& error) {
            EXPECT_NE(error.description().find("so the last change is undone"), std::string::npos)
                << error.description();
        }
        // Store and memory must both be back at the last good save. As they agree again, nothing
        // counts as unsaved.
        EXPECT_EQ(ScratchFolder::read(manager()->storagePath()), saved);
        ASSERT_EQ(manager()->groups().size(), 1u);
        EXPECT_EQ(manager()->groups()[0]->presets()[0]->name(), "Paris");
        EXPECT_FALSE(manager()->hasUnsavedChanges());
    }
}

// A store that is there but cannot be opened (a folder in its place, a file without read permission) may
// hold what the user needs: it stays where it is, and no save replaces it.
TEST_F(PresetModel, aStoreThatCannotBeOpenedStaysInPlace) {
    // Clears a notice that an earlier test may have left, since the check below expects none.
    StoreNotices::take(StoreNotices::Store::presets);
    const std::string path = manager()->storagePath();
    std::filesystem::create_directories(path);
    EXPECT_THROW(manager()->load(), foundation::Error);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
    // The manager still takes changes after the failed load, but save() has to refuse them, as
    // writing would put a new file where the folder stands.
    manager()->insertGroups({make<PresetGroup>("New")}, 0);
    EXPECT_THROW(manager()->save(), foundation::Error);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(StoreNotices::take(StoreNotices::Store::presets), std::nullopt) << "nothing was set aside";
    // TearDown calls load(), which throws while the folder is there, so the folder has to go
    // first.
    std::filesystem::remove_all(path);
}

// A store set aside is told to the user once, with where it now is.
TEST_F(PresetModel, aStoreSetAsideIsToldOnce) {
    StoreNotices::take(StoreNotices::Store::presets);
    const std::string path = manager()->storagePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ScratchFolder::write(path, "{ not presets");
    EXPECT_THROW(manager()->load(), foundation::Error);
    const auto notice = StoreNotices::take(StoreNotices::Store::presets);
    ASSERT_TRUE(notice);
    // The whole text is compared, so a change to its wording has to be made here as well.
    EXPECT_EQ(*notice, "The presets in " + path + " could not be read, and were put aside as " + path +
                           ".bad; the list starts empty. The file is kept for you to mend or remove.");
    EXPECT_EQ(StoreNotices::take(StoreNotices::Store::presets), std::nullopt);
}

// A store that cannot be read is kept aside, never written over by the next save of an empty manager.
TEST_F(PresetModel, anUnreadableStoreIsKeptAsideAndNeverWrittenOver) {
    const std::string path = manager()->storagePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The second round breaks the store again while .bad is taken, so that file must go to .bad.1
    // and not replace the first.
    for (const std::string& aside : {path + ".bad", path + ".bad.1"}) {
        ScratchFolder::write(path, "{ not presets");
        EXPECT_THROW(manager()->load(), foundation::Error);
        // A failed load leaves no groups behind, so the save below writes only the new one.
        EXPECT_TRUE(manager()->groups().empty());
        EXPECT_EQ(ScratchFolder::read(aside), "{ not presets");
        manager()->insertGroups({make<PresetGroup>("New")}, 0);
        manager()->save();
        EXPECT_EQ(ScratchFolder::read(aside), "{ not presets");
    }
    // Reads the save of the second round. It holds one group and not two, because the failed load
    // before it emptied the list.
    manager()->load();
    EXPECT_EQ(manager()->groups().size(), 1u) << "what was saved after reads again";
}

} // namespace preset_model_tests
