/*
 * Shows a preset's entry count in a table cell and keeps it current. Two subscribers, made on
 * first use, listen for changed groups and changed presets; a notice about the cell's own object
 * leads back to the reload, which writes the count again.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetCountTableCellView.h>

#include <VelloranForPhotos/edit_actions/presets/PresetCellSupport.h>

#include <appkit/TextField.h>

#include <string>

namespace velloran {

foundation::Ref<ledgerine::PresetGroup> PresetCountTableCellView::presetGroup() const {
    return presetGroupOf(objectValue());
}

foundation::Ref<ledgerine::PresetItem> PresetCountTableCellView::presetItem() const {
    return presetItemOf(objectValue());
}

const foundation::Ref<quillet::NoteSubscriber>&
PresetCountTableCellView::presetGroupDidChangePresetsSubscriber() {
    return presetSubscriber(m_presetGroupDidChangePresetsSubscriber,
                            ledgerine::PresetGroup::didChangePresetsNotification);
}

const foundation::Ref<quillet::NoteSubscriber>&
PresetCountTableCellView::presetItemDidChangeEntriesSubcriber() {
    return presetSubscriber(m_presetItemDidChangeEntriesSubcriber,
                            ledgerine::PresetItem::didChangeEntriesNotification);
}

void PresetCountTableCellView::reloadComponentValue() {
    FileTextTableCellView::reloadComponentValue();
    auto preset = presetItem();
    // A preset with three entries shows "3" and one without entries shows "0"; only a row that
    // holds no preset is blank.
    textTextField()->setStringValue(preset ? std::to_string(preset->entries().size()) : std::string());
}

void PresetCountTableCellView::startObservations() {
    // The handlers compare a notice with the object value the cell has at that moment, so a cell
    // given another object follows the new one without subscribing again.
    startPresetCellSubscriber(*this, presetGroupDidChangePresetsSubscriber());
    startPresetCellSubscriber(*this, presetItemDidChangeEntriesSubcriber());
}

void PresetCountTableCellView::stopObservations() {
    // The members are tested directly, since going through the accessors would create a subscriber
    // just to stop it.
    if (m_presetGroupDidChangePresetsSubscriber) m_presetGroupDidChangePresetsSubscriber->stop();
    if (m_presetItemDidChangeEntriesSubcriber) m_presetItemDidChangeEntriesSubcriber->stop();
}

void PresetCountTableCellView::deinit() {
    // Stops the notices before the base class tears the cell down.
    stopObservations();
    FileTextTableCellView::deinit();
}

} // namespace velloran
