#pragma once

#include <VelloranForPhotos/edit_actions/EditionEditStepViewController.h>
#include <VelloranForPhotos/kit/PlaceholderTextView.h>

#include <appkit/Outlet.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>

#include <foundation/UndoManager.h>

#include <ledgerine/tables/ValueSet.h>

#include <optional>

namespace velloran {

// The sheet's raw value step: the stored value of the chosen tags as plain text, with an undo history of
// its own. Continuing writes the text, unconverted, into every tag of every file once it differs from the
// one shown (the empty text over different values, or the one shared value); a set that cannot be edited
// writes nothing.
class EditorEditStepEditRawViewController : public EditionEditStepViewController,
                                            public appkit::TextViewDelegate {
    VL_OBJECT(EditorEditStepEditRawViewController, EditionEditStepViewController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    foundation::Ref<PlaceholderTextView> valueTextView() const { return m_valueTextView.get(); }
    foundation::Ref<appkit::TextField> tagTitleTextField() const { return m_tagTitleTextField.get(); }
    foundation::Ref<appkit::TextField> tagInfoTextField() const { return m_tagInfoTextField.get(); }
    const foundation::Ref<foundation::UndoManager>& localEditionUndoManager() const {
        return m_localEditionUndoManager;
    }
    const std::optional<ledgerine::ValueSet>& valueSet() const { return m_valueSet; }

    std::string defaultNibName() const override { return "EditorEditStepEditRawView"; }
    void setupComponents() override;
    void reloadComponents() override;
    void
    setup(const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) override;
    void focusEditorComponents() override { focus(m_valueTextView.get()); }
    std::optional<EditorEditionCache::Step> currentEditorEditionStep() const override {
        return EditorEditionCache::Step::rawEdition;
    }
    std::optional<EditorEditionCache::Step> previousEditorEditionStep() const override;
    bool canSaveEditorChangesAndContinue() const override { return true; }
    void saveEditorChangesToCache(bool apply) override;

    virtual void reloadValueComponents();
    void keyDown(const appkit::Event& event) override { interpretKeyEvents({event}); }

    foundation::Ref<foundation::UndoManager> undoManagerForTextView(appkit::TextView&) override {
        return m_localEditionUndoManager;
    }

protected:
    EditorEditStepEditRawViewController();

private:
    appkit::Outlet<PlaceholderTextView> m_valueTextView;
    appkit::Outlet<appkit::TextField> m_tagTitleTextField;
    appkit::Outlet<appkit::TextField> m_tagInfoTextField;
    foundation::Ref<foundation::UndoManager> m_localEditionUndoManager;
    std::optional<ledgerine::ValueSet> m_valueSet;
    // The text as the step showed it, to tell a typed value from an untouched one.
    std::string m_shownText;
};

} // namespace velloran
