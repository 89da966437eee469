/*
 * Runs a sheet that edits one property of a group or preset, leaving the reading and writing of
 * the value to the hooks reloadPropertyValue and savePropertyValue. The item may be set before or
 * after the window loads: setItem refreshes the display, and windowDidLoad does so again once the
 * controls exist. Two notification subscribers reload the value when the item changes. Both ways
 * out end the sheet through its parent window, but only validateEdition calls the saving hook
 * first.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetEditPropertyWindowController.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/presets/PresetGroup.h>
#include <ledgerine/presets/PresetItem.h>

#include <quillet/NoteSubscriber.h>
#include <quillet/ui/DynamicTouchBar.h>
#include <quillet/ui/WindowHelpers.h>

#include <appkit/Button.h>
#include <appkit/OutletTable.h>
#include <appkit/TouchBar.h>

#include <foundation/ActionTable.h>
#include <foundation/Fatal.h>

namespace velloran {

using foundation::Ref;

void PresetEditPropertyWindowController::registerOutlets(appkit::OutletTable& table) {
    using Self = PresetEditPropertyWindowController;
    table.add("cancelButton", &Self::m_cancelButton);
    table.add("validateButton", &Self::m_validateButton);
}

void PresetEditPropertyWindowController::registerActions(foundation::ActionTable& table) {
    using Self = PresetEditPropertyWindowController;
    table.add("cancelEdition:", &Self::cancelEdition, &Self::canCancelEdition);
    table.add("validateEdition:", &Self::validateEdition, &Self::cancValidateEdition);
}

PresetEditPropertyWindowController::PresetEditPropertyWindowController() : TouchBarWindowController("") {}

// The default constructor passes an empty nib name, so a subclass has to hand its own name to the
// other constructor or it stops here.
void PresetEditPropertyWindowController::didInit() {
    TouchBarWindowController::didInit();
    if (windowNibName().empty()) foundation::fatal("To override");
}

// The members are tested directly because the accessors would create a subscriber merely to stop
// it.
void PresetEditPropertyWindowController::deinit() {
    if (m_groupDidChangeInfoSubscriber) m_groupDidChangeInfoSubscriber->stop();
    if (m_presetDidChangeInfoSubscriber) m_presetDidChangeInfoSubscriber->stop();
    TouchBarWindowController::deinit();
}

// The touch bar items are added before reloadEditionComponents reloads them, and
// reloadPropertyValue shows an item that was set before the window was loaded.
void PresetEditPropertyWindowController::windowDidLoad() {
    TouchBarWindowController::windowDidLoad();
    setupComponents();
    setupTouchBar();
    startObservations();
    reloadPropertyValue();
    reloadEditionComponents();
    setTouchBar(nullptr);
}

void PresetEditPropertyWindowController::setupComponents() {
    window()->setDelegate(selfRef());
}

void PresetEditPropertyWindowController::setupTouchBar() {
    auto& set = dynamicTouchBar()->addItemSet([] { return true; });
    set.addItem(appkit::touchBarItemIdentifierFlexibleSpace);
    // The target is weak, so an item in this controller's own touch bar does not keep the
    // controller alive.
    set.addItem(
        {.title = localized("RemoteEditCancelAction"), .target = weakSelf(), .action = "cancelEdition:"});
    set.addItem(
        {.title = localized("RemoteEditSaveAction"), .target = weakSelf(), .action = "validateEdition:"});
}

void PresetEditPropertyWindowController::setItem(Ref<foundation::Object> item) {
    m_item = std::move(item);
    reloadProfileComponents();
}

// Gives null when the item is unset or of another type, so a caller can try group() and then
// preset() to find which kind it holds.
Ref<ledgerine::PresetGroup> PresetEditPropertyWindowController::group() const {
    return foundation::dynamicCast<ledgerine::PresetGroup>(m_item);
}

Ref<ledgerine::PresetItem> PresetEditPropertyWindowController::preset() const {
    return foundation::dynamicCast<ledgerine::PresetItem>(m_item);
}

void PresetEditPropertyWindowController::reloadEditionComponents() {
    if (!isWindowLoaded()) return;
    if (const auto& button = m_cancelButton.ifConnected()) button->setEnabled(canCancelEdition());
    if (const auto& button = m_validateButton.ifConnected()) button->setEnabled(cancValidateEdition());
    dynamicTouchBar()->reloadDisplayedItems();
}

void PresetEditPropertyWindowController::reloadProfileComponents() {
    reloadPropertyValue();
    reloadEditionComponents();
}

// Made on first use and then kept, so that startObservations and stopObservations act on the same
// subscriber.
const Ref<quillet::NoteSubscriber>& PresetEditPropertyWindowController::groupDidChangeInfoSubscriber() {
    if (!m_groupDidChangeInfoSubscriber) {
        m_groupDidChangeInfoSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_groupDidChangeInfoSubscriber->setName(ledgerine::PresetGroup::didChangeInfoNotification);
    }
    return m_groupDidChangeInfoSubscriber;
}

const Ref<quillet::NoteSubscriber>& PresetEditPropertyWindowController::presetDidChangeInfoSubscriber() {
    if (!m_presetDidChangeInfoSubscriber) {
        m_presetDidChangeInfoSubscriber = foundation::make<quillet::NoteSubscriber>();
        m_presetDidChangeInfoSubscriber->setName(ledgerine::PresetItem::didChangeInfoNotification);
    }
    return m_presetDidChangeInfoSubscriber;
}

void PresetEditPropertyWindowController::startObservations() {
    using Self = PresetEditPropertyWindowController;
    groupDidChangeInfoSubscriber()->start<Self>(
        selfRef<Self>(),
        [](Self& self, const foundation::Notification& note) { self.groupDidChangeInfo(note); });
    presetDidChangeInfoSubscriber()->start<Self>(
        selfRef<Self>(),
        [](Self& self, const foundation::Notification& note) { self.presetDidChangeInfo(note); });
}

void PresetEditPropertyWindowController::stopObservations() {
    groupDidChangeInfoSubscriber()->stop();
    presetDidChangeInfoSubscriber()->stop();
}

// The subscriber is set up with a notification name only, so the sender is compared here to ignore
// other groups. Testing m_item first keeps a note without an object from matching an unset item.
void PresetEditPropertyWindowController::groupDidChangeInfo(const foundation::Notification& note) {
    if (m_item && note.object == m_item) reloadPropertyValue();
}

void PresetEditPropertyWindowController::presetDidChangeInfo(const foundation::Notification& note) {
    if (m_item && note.object == m_item) reloadPropertyValue();
}

void PresetEditPropertyWindowController::cancelEdition(const Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto sheet = window();
    if (auto parent = sheet->sheetParent()) parent->endSheet(sheet, appkit::modalResponseCancel);
}

void PresetEditPropertyWindowController::validateEdition(const Ref<foundation::Object>&) {
    if (!isWindowLoaded()) return;
    auto sheet = window();
    auto parent = sheet->sheetParent();
    // Without a parent there is no open sheet to end, and the item is left unchanged.
    if (!parent) return;
    // Ending the edit comes first so that text still being typed reaches the control before
    // savePropertyValue reads it.
    quillet::forceEndEditing(*sheet);
    savePropertyValue();
    parent->endSheet(sheet, appkit::modalResponseOK);
}

} // namespace velloran
