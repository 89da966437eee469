#pragma once

#include <VelloranForPhotos/edit_actions/EditorEditValuesInterfaceController.h>
#include <VelloranForPhotos/editors/ValueEditorHost.h>
#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <appkit/Button.h>
#include <appkit/Outlet.h>
#include <appkit/SegmentedControl.h>
#include <appkit/View.h>

namespace velloran {

class EditionEditStepViewController;

// The edit-values sheet: one step page at a time in its container, cancel, go-back and continue buttons
// under it, and the eight quick value actions. Every move makes a new page, set up with the sheet; the
// pages' answers alone decide where Back and Continue lead. The sheet ends with 1 once an edit has been
// queued (by the last page's save with apply, or a value action) and with 0 on cancel; it writes no tag
// itself.
class EditorEditValuesWindowController : public TouchBarWindowController,
                                         public EditorEditValuesHost,
                                         public EditorEditValuesInterfaceController {
    VL_OBJECT(EditorEditValuesWindowController, TouchBarWindowController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    foundation::Ref<appkit::View> containerView() const { return m_containerView.get(); }
    foundation::Ref<appkit::Button> cancelButton() const { return m_cancelButton.get(); }
    foundation::Ref<appkit::SegmentedControl> actionsSegmentControl() const {
        return m_actionsSegmentControl.get();
    }
    foundation::Ref<appkit::Button> goBackButton() const { return m_goBackButton.get(); }
    foundation::Ref<appkit::Button> continueButton() const { return m_continueButton.get(); }
    const foundation::Ref<EditionEditStepViewController>& currentViewController() const {
        return m_currentViewController;
    }

    EditorEditionCache& cache() override { return m_cache; }
    const EditorEditionCache& cache() const { return m_cache; }
    // Shows the new cache's first step at once when the window is loaded; otherwise when it loads.
    virtual void setCache(EditorEditionCache cache);
    bool shouldShrinkContent() const override { return false; }

    virtual void showQuickActionSelection();
    virtual void showRawEditingStep();
    void reloadEditionComponents() override;
    void reloadEditContent(EditorEditionCache::Step step, bool animated) override;

    bool canCancelEdition() const { return true; }
    bool canCloseEdition() const { return true; }
    bool canGoBackEdition() const;
    bool canContinueEdition() const;
    void cancelEdition(const foundation::Ref<foundation::Object>& sender);
    void closeEdition(const foundation::Ref<foundation::Object>& sender);
    void goBackEdition(const foundation::Ref<foundation::Object>& sender) override;
    void continueEdition(const foundation::Ref<foundation::Object>& sender) override;

    // The value actions, each allowed by its predicate; all but the action list and the raw step end the
    // sheet with 1 once their edit is queued.
    bool canRestoreValues() const { return m_cache.canRestoreValues(); }
    bool canClearValues() const { return m_cache.canClearValues(); }
    bool canForceValues() const { return m_cache.canForceChanges(); }
    bool canCopyValues() const { return m_cache.canCopyValues(); }
    bool canCutValues() const { return m_cache.canCutValues(); }
    bool canPasteValues() const { return m_cache.canPasteValues(); }
    bool canUseQuickEditions() const { return m_cache.canRestoreValues(); }
    bool canRawEditValues() const { return m_cache.canRestoreValues(); }
    void restoreValues(const foundation::Ref<foundation::Object>& sender);
    void clearValues(const foundation::Ref<foundation::Object>& sender);
    void forceValues(const foundation::Ref<foundation::Object>& sender);
    void copyValues(const foundation::Ref<foundation::Object>& sender);
    void cutValues(const foundation::Ref<foundation::Object>& sender);
    void pasteValues(const foundation::Ref<foundation::Object>& sender);
    void useQuickActions(const foundation::Ref<foundation::Object>& sender);
    void rawEditValues(const foundation::Ref<foundation::Object>& sender);
    void segmentActions(const foundation::Ref<foundation::Object>& sender);

protected:
    EditorEditValuesWindowController() : TouchBarWindowController("EditorEditValuesWindow") {}
    static void registerActions(foundation::ActionTable& table);
    void windowDidLoad() override;
    virtual void setupTouchBar();

private:
    // The eight value actions, in segment order.
    struct ValueAction {
        foundation::Selector action;
        bool (EditorEditValuesWindowController::*predicate)() const;
        void (EditorEditValuesWindowController::*perform)(const foundation::Ref<foundation::Object>&);
    };
    static const std::vector<ValueAction>& valueActions();
    void endWithOK();

    appkit::Outlet<appkit::View> m_containerView;
    appkit::Outlet<appkit::Button> m_cancelButton;
    appkit::Outlet<appkit::SegmentedControl> m_actionsSegmentControl;
    appkit::Outlet<appkit::Button> m_goBackButton;
    appkit::Outlet<appkit::Button> m_continueButton;
    foundation::Ref<EditionEditStepViewController> m_currentViewController;
    // The page being left, kept until the next move so that a page may ask for the move from its own action.
    foundation::Ref<EditionEditStepViewController> m_previousViewController;
    EditorEditionCache m_cache;
};

} // namespace velloran
