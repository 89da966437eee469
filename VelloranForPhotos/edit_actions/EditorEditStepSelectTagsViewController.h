#pragma once

#include <VelloranForPhotos/edit_actions/EditionEditStepViewController.h>

#include <appkit/Button.h>
#include <appkit/Outlet.h>
#include <appkit/ScrollView.h>
#include <appkit/TextField.h>

#include <ledgerine/tables/ValueSet.h>

#include <optional>
#include <vector>

namespace velloran {

class EditorClass;

// The sheet's first step when its tags need different editors: the tags sorted into the eight kinds of
// editor, one box each, hidden while empty. The button of a box narrows the sheet's set to that kind and
// moves on to the value step. Tags no kind takes (images, unsupported tags) are listed nowhere.
class EditorEditStepSelectTagsViewController : public EditionEditStepViewController {
    VL_OBJECT(EditorEditStepSelectTagsViewController, EditionEditStepViewController)
public:
    struct Component {
        const EditorClass* editorClass;
        foundation::Ref<appkit::Button> button;
        foundation::Ref<appkit::TextField> field;
    };

    static void registerOutlets(appkit::OutletTable& table);

    // The eight kinds, in their order; needs every outlet.
    const std::vector<Component>& components();
    const std::optional<ledgerine::ValueSet>& valueSet() const { return m_valueSet; }

    std::string defaultNibName() const override { return "EditorEditStepSelectTagsView"; }
    void setupComponents() override;
    void
    setup(const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController) override;
    void focusEditorComponents() override { focus(view()); }
    std::optional<EditorEditionCache::Step> currentEditorEditionStep() const override {
        return EditorEditionCache::Step::tagSelection;
    }
    std::optional<EditorEditionCache::Step> nextEditorEditionStep() const override {
        return EditorEditionCache::Step::tagEdition;
    }

    virtual void reloadTagKinds();
    void editTagsBelow(const foundation::Ref<foundation::Object>& sender);
    void keyDown(const appkit::Event& event) override { interpretKeyEvents({event}); }

protected:
    EditorEditStepSelectTagsViewController() = default;
    static void registerActions(foundation::ActionTable& table);

private:
    std::vector<const tagwright::TagItem*> itemsOfKind(const EditorClass& editorClass) const;
    void layoutShownKinds();

    appkit::Outlet<appkit::ScrollView> m_scrollView;
    appkit::Outlet<appkit::View> m_componentView;
    appkit::Outlet<appkit::Button> m_textButton, m_booleanButton, m_numberButton, m_enumButton,
        m_countryButton, m_speedButton, m_dateTimeButton, m_keywordsButton;
    appkit::Outlet<appkit::TextField> m_textField, m_booleanField, m_numberField, m_enumField, m_countryField,
        m_speedField, m_dateTimeField, m_keywordsField;
    std::optional<std::vector<Component>> m_components;
    std::optional<ledgerine::ValueSet> m_valueSet;
};

} // namespace velloran
