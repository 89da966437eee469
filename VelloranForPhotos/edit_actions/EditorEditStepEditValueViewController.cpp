/*
 * Shows the sheet's current tags for editing by embedding a value editor chosen by the kind of the
 * first tag. Setting up copies the current set out of the sheet's cache and then rebuilds the
 * editor, which in turn refreshes the texts, so the copy and the editor change together. On an
 * applied save the value is read back from the editor and handed to the cache; the page's own copy
 * is left as it was.
 */
#include <VelloranForPhotos/edit_actions/EditorEditStepEditValueViewController.h>

#include <VelloranForPhotos/edit_actions/EditorEditValuesInterfaceController.h>
#include <VelloranForPhotos/edit_actions/StepEditors_p.h>
#include <VelloranForPhotos/editors/EditorClasses.h>
#include <VelloranForPhotos/editors/GenericEditionViewController.h>
#include <VelloranForPhotos/kit/ModelAdditions.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <quillet/ui/ViewHelpers.h>
#include <quillet/ui/WindowHelpers.h>

#include <appkit/OutletTable.h>
#include <appkit/Window.h>

namespace velloran {

void EditorEditStepEditValueViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = EditorEditStepEditValueViewController;
    table.add("valueContainerView", &Self::m_valueContainerView);
    table.add("tagTitleTextField", &Self::m_tagTitleTextField);
    table.add("tagInfoTextField", &Self::m_tagInfoTextField);
}

void EditorEditStepEditValueViewController::setup(
    const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) {
    EditionEditStepViewController::setup(valuesInterfaceController);
    // Cleared first, so that without a sheet or a current set the page ends up with no editor
    // instead of showing the previous tags.
    m_valueSet.reset();
    if (auto sheet = this->valuesInterfaceController())
        if (const auto* set = sheet->cache().currentValueSet()) m_valueSet = *set;
    reloadEditionViewController();
}

void EditorEditStepEditValueViewController::reloadEditionViewController() {
    m_editionViewController = nullptr;
    // The first tag alone decides the editor, and front() needs a non-empty list; without tags the
    // editor stays null and the container is emptied below.
    if (m_valueSet && !m_valueSet->tagItems.empty()) {
        m_editionViewController =
            detail::makeLoadedEditor(EditorClasses::editionViewControllerType(*m_valueSet->tagItems.front()));
    }
    // The container is an outlet and can only be used once the view is loaded.
    if (isViewLoaded()) {
        if (m_editionViewController)
            quillet::setFilledSubview(*m_valueContainerView, m_editionViewController->view());
        else
            quillet::removeAllSubviews(*m_valueContainerView);
    }
    auto sheet = valuesInterfaceController();
    const bool shrink = sheet && sheet->shouldShrinkContent();
    if (m_editionViewController) {
        // The editor receives a pointer into m_valueSet, not a copy, so replace the set only
        // together with the editor, as setup does.
        m_editionViewController->setTagValueSet(&*m_valueSet);
        m_editionViewController->setShouldShrinkContent(shrink);
    }
    reloadComponents();
}

void EditorEditStepEditValueViewController::reloadComponents() {
    if (!isViewLoaded()) return;
    // Having no set counts as editable, the same rule canSaveEditorChangesAndContinue follows, so
    // the title and the permission to continue agree.
    const bool editable = !m_valueSet || m_valueSet->isEditable;
    m_tagTitleTextField->setStringValue(
        localized(editable ? "EditionViewTagEditTagValueTitle" : "EditionViewTagCannotBeEditedTitle"));
    m_tagInfoTextField->setStringValue(m_valueSet ? valueSetDescription(*m_valueSet) : std::string());
}

void EditorEditStepEditValueViewController::focusEditorComponents() {
    if (!isViewLoaded() || !view()->window()) return;
    focus(view());
    if (m_editionViewController) m_editionViewController->focusComponents();
}

std::optional<EditorEditionCache::Step>
EditorEditStepEditValueViewController::previousEditorEditionStep() const {
    // Only a sheet that filters its tags has the tag selection before this step; otherwise this is
    // the first page and there is nothing to go back to.
    auto sheet = valuesInterfaceController();
    if (sheet && sheet->cache().shouldFilterTags()) return EditorEditionCache::Step::tagSelection;
    return std::nullopt;
}

void EditorEditStepEditValueViewController::saveEditorChangesToCache(bool apply) {
    auto sheet = valuesInterfaceController();
    // A save without apply stores nothing, so the text in the editor is not carried over.
    if (!apply || !sheet || !m_editionViewController) return;
    // An editor with nothing to give writes nothing: no empty task, no tag touched.
    if (auto value = m_editionViewController->getEditedStringValue()) sheet->cache().setStringValue(value);
}

} // namespace velloran
