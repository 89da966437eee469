/*
 * Moves a description between a preset group or preset and the sheet's text view. Reloading copies
 * the stored text into the view and saving writes the view's text back, so typing changes nothing
 * in the model until the save. The text view is also given an undo manager that belongs to this
 * sheet alone.
 */
#include <VelloranForPhotos/edit_actions/presets/PresetEditDescriptionWindowController.h>

#include <VelloranForPhotos/kit/PlaceholderTextView.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/presets/PresetGroup.h>
#include <ledgerine/presets/PresetItem.h>

#include <appkit/OutletTable.h>

#include <foundation/UndoManager.h>

namespace velloran {

void PresetEditDescriptionWindowController::registerOutlets(appkit::OutletTable& table) {
    // The name must match the outlet's name in the interface file.
    table.add("valueTextView", &PresetEditDescriptionWindowController::m_valueTextView);
}

void PresetEditDescriptionWindowController::didInit() {
    PresetEditPropertyWindowController::didInit();
    m_localEditionUndoManager = foundation::make<foundation::UndoManager>();
}

void PresetEditDescriptionWindowController::setupComponents() {
    PresetEditPropertyWindowController::setupComponents();
    const auto& textView = m_valueTextView.get();
    textView->setPlaceholderString(localized("RemotePropertyNoDescription"));
    // Without this the text view would record no typing for the sheet's undo manager to take back.
    textView->setAllowsUndo(true);
    textView->setFont(graphics::Font::userFont(13));
}

void PresetEditDescriptionWindowController::reloadPropertyValue() {
    if (!isWindowLoaded()) return;
    std::string detail;
    // The method needs this-> because the new variable already hides its name within its own
    // initializer. A group is tried first; with neither a group nor a preset the view is emptied.
    if (auto group = this->group())
        detail = group->detail();
    else if (auto preset = this->preset())
        detail = preset->detail();
    m_valueTextView.get()->setString(detail);
}

void PresetEditDescriptionWindowController::savePropertyValue() {
    // Before the window loads there is no text view to read, so the stored description is left
    // alone.
    if (!isWindowLoaded()) return;
    auto detail = m_valueTextView.get()->string();
    if (auto group = this->group())
        group->setDetail(std::move(detail));
    else if (auto preset = this->preset())
        preset->setDetail(std::move(detail));
}

foundation::Ref<foundation::UndoManager>
PresetEditDescriptionWindowController::undoManagerForTextView(appkit::TextView&) {
    return m_localEditionUndoManager;
}

} // namespace velloran
