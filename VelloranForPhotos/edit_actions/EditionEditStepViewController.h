#pragma once

#include <VelloranForPhotos/edit_actions/EditorEditionCache.h>

#include <appkit/ViewController.h>

#include <optional>
#include <string>

namespace velloran {

class EditorEditValuesInterfaceController;

// Base of the edit-values sheet's step pages. A page answers the sheet's questions on navigation and
// saving, and talks to the sheet only through its interface, held weakly: a page whose sheet has gone
// answers with its own values and saves nothing. The sheet saves a page without apply when moving on,
// and with apply when the page has no next step, which is when the page performs its edit.
class EditionEditStepViewController : public appkit::ViewController {
    VL_OBJECT(EditionEditStepViewController, appkit::ViewController)
public:
    virtual foundation::Ref<EditorEditValuesInterfaceController> valuesInterfaceController() const {
        return m_valuesInterfaceController.lock();
    }
    virtual void
    setValuesInterfaceController(const foundation::Ref<EditorEditValuesInterfaceController>& controller) {
        m_valuesInterfaceController = controller;
    }

    // The page's interface file; the base has none and stops the program.
    virtual std::string defaultNibName() const;
    std::string nibName() const override { return defaultNibName(); }

    virtual void setupComponents() {}
    virtual void reloadComponents() {}
    virtual void startObservations() {}
    virtual void stopObservations() {}
    virtual void setup(const foundation::Ref<EditorEditValuesInterfaceController>& valuesInterfaceController);
    virtual void focusEditorComponents() {}
    virtual std::optional<EditorEditionCache::Step> currentEditorEditionStep() const { return std::nullopt; }
    virtual std::optional<EditorEditionCache::Step> previousEditorEditionStep() const { return std::nullopt; }
    virtual std::optional<EditorEditionCache::Step> nextEditorEditionStep() const { return std::nullopt; }
    virtual bool canSaveEditorChangesAndContinue() const { return false; }
    virtual void saveEditorChangesToCache(bool apply) {}

protected:
    EditionEditStepViewController() = default;
    void viewDidLoad() override;
    void deinit() override;

    // Puts the keyboard focus on the view when the page is in a window.
    void focus(const foundation::Ref<appkit::Responder>& responder);

private:
    foundation::Weak<EditorEditValuesInterfaceController> m_valuesInterfaceController;
};

} // namespace velloran
