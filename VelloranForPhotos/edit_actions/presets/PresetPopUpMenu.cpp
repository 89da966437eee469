/*
 * Builds a menu of presets and keeps it current by rebuilding it whole. didInit() hooks two
 * subscribers, one for changes of groups and presets and one for user settings, and both lead to
 * reloadPresetItems(). A rebuild empties the menu, then adds the host's top items, the presets and
 * the host's bottom items, with separators between. The list m_presetItems is refilled in the same
 * pass, so an item's tag is an index into it.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetPopUpMenu.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include <ledgerine/presets/PresetManager.h>

#include <quillet/MultiNoteSubscriber.h>
#include <quillet/NoteSubscriber.h>
#include <quillet/StringHelpers.h>
#include <quillet/TypedUserDefaults.h>
#include <quillet/ui/ControlHelpers.h>

#include <appkit/MenuItem.h>

namespace velloran {

using foundation::Ref;
using ledgerine::PresetGroup;
using ledgerine::PresetItem;
using ledgerine::PresetManager;

void PresetPopUpMenu::didInit() {
    appkit::Menu::didInit();
    // The presets load as the shared manager is first made, and say so: heard here, that would ask for
    // the manager again while it is still being made, and the program would hang.
    PresetManager::shared();
    using Self = PresetPopUpMenu;
    presetDidChangeDataSubscriber()->start<Self>(
        selfRef<Self>(), [](Self& self, const foundation::Notification&) { self.reloadPresetItems(); });
    // The settings notification is not tied to one key, so the edited key's name is compared
    // first; a change of another setting does not rebuild the menu.
    userSettingsDidSetKeySubscriber()->start<Self>(selfRef<Self>(), [](Self& self,
                                                                       const foundation::Notification& note) {
        if (quillet::editedKeyName(note) == quillet::UserDefaultsKeys::generalUserChoicePresetGroups().name())
            self.reloadPresetItems();
    });
    reloadPresetItems();
}

// The fields are tested directly, so a menu that was never observed does not create subscribers
// while it goes away.
void PresetPopUpMenu::deinit() {
    if (m_presetDidChangeDataSubscriber) m_presetDidChangeDataSubscriber->stop();
    if (m_userSettingsDidSetKeySubscriber) m_userSettingsDidSetKeySubscriber->stop();
    appkit::Menu::deinit();
}

const Ref<quillet::MultiNoteSubscriber>& PresetPopUpMenu::presetDidChangeDataSubscriber() {
    if (!m_presetDidChangeDataSubscriber) {
        m_presetDidChangeDataSubscriber = foundation::make<quillet::MultiNoteSubscriber>();
        // One subscriber listens to five names: a change in the group list, in a group's info or
        // presets, or in a preset's info or entries leads to the same full rebuild.
        m_presetDidChangeDataSubscriber->setNames(
            {PresetManager::didChangeGroupsNotification, PresetGroup::didChangeInfoNotification,
             PresetGroup::didChangePresetsNotification, PresetItem::didChangeInfoNotification,
             PresetItem::didChangeEntriesNotification});
    }
    return m_presetDidChangeDataSubscriber;
}

const Ref<quillet::NoteSubscriber>& PresetPopUpMenu::userSettingsDidSetKeySubscriber() {
    if (!m_userSettingsDidSetKeySubscriber) {
        m_userSettingsDidSetKeySubscriber = foundation::make<quillet::NoteSubscriber>();
        m_userSettingsDidSetKeySubscriber->setName(quillet::didSetKeyNotification);
    }
    return m_userSettingsDidSetKeySubscriber;
}

void PresetPopUpMenu::reloadPresetItems() {
    // Cleared together with the items, because tags restart at 0 in each rebuild; a tag kept from
    // before may then stand for another preset.
    m_presetItems.clear();
    // Taking the old items out first also frees the host's own top and bottom items, which are
    // added again below; an AppKit menu item can belong to one menu at a time.
    while (numberOfItems() > 0)
        removeItemAt(numberOfItems() - 1);
    if (m_topItems)
        for (const auto& item : *m_topItems)
            addItem(item);
    addSeparatorIfNeeded();
    addPresetMenuItems();
    addSeparatorIfNeeded();
    if (m_bottomItems)
        for (const auto& item : *m_bottomItems)
            addItem(item);
    // Runs last, so the host's callback sees the finished menu and can look up presets by tag.
    if (m_reloadCompletion) m_reloadCompletion();
}

// Keeps a separator from opening the menu or following another one. With top items but no presets,
// the first call adds a separator and the second finds it at the end and adds nothing.
void PresetPopUpMenu::addSeparatorIfNeeded() {
    if (items().empty() || items().back()->isSeparatorItem()) return;
    addItem(appkit::MenuItem::separatorItem());
}

void PresetPopUpMenu::addPresetMenuItems() {
    const bool showsGroups =
        quillet::standardUserDefaults().get(quillet::UserDefaultsKeys::generalUserChoicePresetGroups()) ==
        PresetGroupsGeneralUserChoice::showGroups;
    const auto untitled = localized("PresetItemUntitledName");
    for (const auto& group : PresetManager::shared()->groups()) {
        appkit::Menu* into = this;
        if (showsGroups) {
            // A group's item carries tag -1, which presetItem() turns down, so it cannot be taken
            // for a preset.
            auto groupItem = quillet::menuItem(quillet::nonBlank(group->name()).value_or(untitled), -1);
            auto submenu = foundation::make<appkit::Menu>();
            groupItem->setSubmenu(submenu);
            addItem(groupItem);
            into = submenu.get();
        }
        for (const auto& preset : group->presets()) {
            // The tag is the index the preset is about to get, and it runs on across groups. With
            // two presets in the first group and one in the second, the tags are 0, 1 and 2,
            // whether or not submenus are shown.
            const auto tag = static_cast<long>(m_presetItems.size());
            m_presetItems.push_back(preset);
            auto item = quillet::menuItem(quillet::nonBlank(preset->name()).value_or(untitled), tag);
            // The target is held weakly and locked at build time, so the item gets a null target
            // if the host's object is gone by then.
            item->setTarget(m_applyPresetTarget.lock());
            if (m_applyPresetAction) item->setAction(*m_applyPresetAction);
            into->addItem(item);
        }
    }
}

// Answers null for a negative tag or one past the end: with three presets, 0 to 2 are found while
// -1 and 3 are not.
Ref<PresetItem> PresetPopUpMenu::presetItem(long tag) const {
    if (tag < 0 || static_cast<std::size_t>(tag) >= m_presetItems.size()) return nullptr;
    return m_presetItems[static_cast<std::size_t>(tag)];
}

} // namespace velloran
