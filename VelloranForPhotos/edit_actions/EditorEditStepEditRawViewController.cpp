/*
 * Edits a tag value as plain text. setup copies the sheet's current value set, shows its text and
 * remembers it; saving compares the text view with the remembered text and hands a changed one to
 * the sheet's cache. Whether the set can be edited decides the titles, the placeholder and whether
 * the text view accepts typing.
 */
#include <VelloranForPhotos/edit_actions/EditorEditStepEditRawViewController.h>

#include <VelloranForPhotos/edit_actions/EditorEditValuesInterfaceController.h>
#include <VelloranForPhotos/kit/ModelAdditions.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <appkit/OutletTable.h>

#include <graphics/Font.h>

namespace velloran {

// The undo manager is made with the page, so it exists before the view loads.
EditorEditStepEditRawViewController::EditorEditStepEditRawViewController()
    : m_localEditionUndoManager(foundation::make<foundation::UndoManager>()) {}

void EditorEditStepEditRawViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = EditorEditStepEditRawViewController;
    table.add("valueTextView", &Self::m_valueTextView);
    table.add("tagTitleTextField", &Self::m_tagTitleTextField);
    table.add("tagInfoTextField", &Self::m_tagInfoTextField);
}

void EditorEditStepEditRawViewController::setupComponents() {
    auto text = m_valueTextView.get();
    text->setPlaceholderString(localized("EditionViewEnterValueHereTitle"));
    text->setAllowsUndo(true);
    text->setFont(graphics::Font::userFont(13));
    text->setDelegate(selfRef());
}

void EditorEditStepEditRawViewController::reloadComponents() {
    if (!isViewLoaded()) return;
    // No value set counts as editable, which gives the ordinary title with an empty description.
    const bool editable = !m_valueSet || m_valueSet->isEditable;
    m_tagTitleTextField->setStringValue(
        localized(editable ? "EditionViewTagEditRawTagValueTitle" : "EditionViewTagCannotBeEditedTitle"));
    m_tagInfoTextField->setStringValue(m_valueSet ? valueSetDescription(*m_valueSet) : std::string());
}

void EditorEditStepEditRawViewController::reloadValueComponents() {
    if (!m_valueSet || !isViewLoaded()) return;
    const bool editable = m_valueSet->isEditable;
    auto text = m_valueTextView.get();
    text->setPlaceholderString(
        localized(editable ? "EditionViewEnterValueHereTitle" : "EditionViewTagCannotBeEditedTitle"));
    text->setEditable(editable);
    text->setFocusRingType(editable ? appkit::FocusRingType::exterior : appkit::FocusRingType::none);
    // Files that all hold Paris show Paris; Paris and Rome together show nothing. m_shownText must
    // be exactly what the view is given, because saving takes any difference for an edit.
    m_shownText =
        m_valueSet->value.isOne() ? m_valueSet->value.oneValue().value_or(std::string()) : std::string();
    text->setString(m_shownText);
}

void EditorEditStepEditRawViewController::setup(
    const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) {
    EditionEditStepViewController::setup(valuesInterfaceController);
    m_valueSet.reset();
    if (auto sheet = this->valuesInterfaceController())
        if (const auto* set = sheet->cache().currentValueSet()) m_valueSet = *set;
    // The text is filled in here and not in reloadComponents, so a plain reload does not overwrite
    // what was typed.
    reloadValueComponents();
    reloadComponents();
}

std::optional<EditorEditionCache::Step>
EditorEditStepEditRawViewController::previousEditorEditionStep() const {
    auto sheet = valuesInterfaceController();
    // With the sheet gone there is no cache to ask, and so no step to go back to.
    if (!sheet) return std::nullopt;
    return sheet->cache().shouldFilterTags() ? EditorEditionCache::Step::tagSelection
                                             : EditorEditionCache::Step::tagEdition;
}

void EditorEditStepEditRawViewController::saveEditorChangesToCache(bool apply) {
    auto sheet = valuesInterfaceController();
    // Typed text reaches the cache only on a save with apply; moving on without it leaves the
    // cache as it was.
    if (!apply || !sheet || !isViewLoaded()) return;
    // An untouched text is no edit: over different values its empty text would wipe them all, over one
    // value it would rewrite the file for nothing. A set that cannot be edited has a read-only text.
    if (m_valueSet && !m_valueSet->isEditable) return;
    const std::string& text = m_valueTextView->string();
    // With Paris shown, clearing the text is an edit and passes on an empty value. With differing
    // values an empty text equals what was shown, so it changes nothing.
    if (text == m_shownText) return;
    sheet->cache().setRawValue(text);
}

} // namespace velloran
