#pragma once

#include <VelloranForPhotos/edit_actions/EditionEditStepViewController.h>

#include <appkit/Outlet.h>
#include <appkit/TextField.h>
#include <appkit/View.h>

#include <ledgerine/tables/ValueSet.h>

#include <optional>

namespace velloran {

class GenericEditionViewController;

// The sheet's value step: the value editor of the set's first tag, a title and a description of the set.
// Continuing queues the edited value for every tag and file; an editor with no value to give (untouched
// over different values) queues nothing.
class EditorEditStepEditValueViewController : public EditionEditStepViewController {
    VL_OBJECT(EditorEditStepEditValueViewController, EditionEditStepViewController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    foundation::Ref<appkit::View> valueContainerView() const { return m_valueContainerView.get(); }
    foundation::Ref<appkit::TextField> tagTitleTextField() const { return m_tagTitleTextField.get(); }
    foundation::Ref<appkit::TextField> tagInfoTextField() const { return m_tagInfoTextField.get(); }
    const foundation::Ref<GenericEditionViewController>& editionViewController() const {
        return m_editionViewController;
    }
    const std::optional<ledgerine::ValueSet>& valueSet() const { return m_valueSet; }

    std::string defaultNibName() const override { return "EditorEditStepEditValueView"; }
    void reloadComponents() override;
    void
    setup(const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) override;
    void focusEditorComponents() override;
    std::optional<EditorEditionCache::Step> currentEditorEditionStep() const override {
        return EditorEditionCache::Step::tagEdition;
    }
    std::optional<EditorEditionCache::Step> previousEditorEditionStep() const override;
    bool canSaveEditorChangesAndContinue() const override { return !m_valueSet || m_valueSet->isEditable; }
    void saveEditorChangesToCache(bool apply) override;

    virtual void reloadEditionViewController();
    void keyDown(const appkit::Event& event) override { interpretKeyEvents({event}); }

protected:
    EditorEditStepEditValueViewController() = default;

private:
    appkit::Outlet<appkit::View> m_valueContainerView;
    appkit::Outlet<appkit::TextField> m_tagTitleTextField;
    appkit::Outlet<appkit::TextField> m_tagInfoTextField;
    foundation::Ref<GenericEditionViewController> m_editionViewController;
    std::optional<ledgerine::ValueSet> m_valueSet;
};

} // namespace velloran
