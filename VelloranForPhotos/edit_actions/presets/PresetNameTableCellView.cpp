/*
 * Draws the name cell of a preset group or preset: a folder or bolt symbol followed by the name.
 * What the row stands for is read from the cell's object value on each call, so no separate copy
 * has to be kept in step when that value changes. addComponentsToView() places the symbol,
 * reloadComponentValue() fills in the text and image, and two change subscribers, made on first
 * use, run between startObservations() and stopObservations().
 */
#include <VelloranForPhotos/edit_actions/presets/PresetNameTableCellView.h>

#include <VelloranForPhotos/edit_actions/presets/PresetCellSupport.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <quillet/StringHelpers.h>
#include <quillet/ui/AppKitHelpers.h>

#include <appkit/Button.h>
#include <appkit/StackView.h>
#include <appkit/TextField.h>

namespace velloran {

namespace {

// The function-local static builds the symbol on the first call, and later calls from other cells
// share it.
const std::optional<graphics::Image>& folderImage() {
    static const auto image = quillet::systemSymbolImage("folder", 15, graphics::FontWeight::bold);
    return image;
}

const std::optional<graphics::Image>& boltImage() {
    static const auto image = quillet::systemSymbolImage("bolt", 15, graphics::FontWeight::bold);
    return image;
}

} // namespace

foundation::Ref<ledgerine::PresetGroup> PresetNameTableCellView::presetGroup() const {
    return presetGroupOf(objectValue());
}

foundation::Ref<ledgerine::PresetItem> PresetNameTableCellView::presetItem() const {
    return presetItemOf(objectValue());
}

// Made on first request and then kept, so addComponentsToView() and reloadComponentValue() work on
// the same button.
const foundation::Ref<appkit::Button>& PresetNameTableCellView::leadingButton() {
    if (!m_leadingButton) m_leadingButton = makeSelectionButton();
    return m_leadingButton;
}

const foundation::Ref<quillet::NoteSubscriber>&
PresetNameTableCellView::presetGroupDidChangeInfoSubscriber() {
    return presetSubscriber(m_presetGroupDidChangeInfoSubscriber,
                            ledgerine::PresetGroup::didChangeInfoNotification);
}

const foundation::Ref<quillet::NoteSubscriber>& PresetNameTableCellView::presetItemDidChangeInfoSubcriber() {
    return presetSubscriber(m_presetItemDidChangeInfoSubcriber,
                            ledgerine::PresetItem::didChangeInfoNotification);
}

// The base call comes first, so that index 0 puts the symbol ahead of the views already in the
// stack. The button serves as a picture here, hence its interaction is switched off.
void PresetNameTableCellView::addComponentsToView() {
    FileTextTableCellView::addComponentsToView();
    stackView()->insertView(leadingButton(), 0, appkit::StackViewGravity::leading);
    quillet::disableInteraction(*leadingButton());
}

void PresetNameTableCellView::reloadComponentValue() {
    FileTextTableCellView::reloadComponentValue();
    std::optional<std::string> name;
    if (auto group = presetGroup())
        name = quillet::nonBlank(group->name());
    else if (auto preset = presetItem())
        name = quillet::nonBlank(preset->name());
    // A group or preset without a usable name, and an object value that is neither, both end up
    // with the localized untitled name. The image falls back to the bolt whenever there is no
    // group.
    textTextField()->setStringValue(name ? *name : localized("PresetItemUntitledName"));
    leadingButton()->setImage(presetGroup() ? folderImage() : boltImage());
}

void PresetNameTableCellView::startObservations() {
    startPresetCellSubscriber(*this, presetGroupDidChangeInfoSubscriber());
    startPresetCellSubscriber(*this, presetItemDidChangeInfoSubcriber());
}

// Tests the fields instead of calling the accessors, which would create a subscriber just to stop
// it.
void PresetNameTableCellView::stopObservations() {
    if (m_presetGroupDidChangeInfoSubscriber) m_presetGroupDidChangeInfoSubscriber->stop();
    if (m_presetItemDidChangeInfoSubcriber) m_presetItemDidChangeInfoSubcriber->stop();
}

void PresetNameTableCellView::deinit() {
    stopObservations();
    FileTextTableCellView::deinit();
}

} // namespace velloran
