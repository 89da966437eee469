#pragma once

#include <VelloranForPhotos/edit_actions/presets/PresetEditionCache.h>
#include <VelloranForPhotos/edit_actions/presets/PresetWizardInterfaceController.h>
#include <VelloranForPhotos/editors/ValueEditorHost.h>
#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>

#include <optional>

namespace velloran {

class PresetEditStepViewController;
class PresetManagerInterfaceController;

// The sheet that creates or changes one entry of a preset: the tag, then the action, then the action's
// settings, one page at a time. Each page says which step it is, which come before and after it and
// whether it can be saved; the sheet only navigates, sets its buttons and ends. Nothing reaches the
// preset before the last page is saved (or the entry deleted); the opener saves the presets on OK.
// It is the host of the value editor its custom value page embeds: a double click on a choice
// continues, and the editor's cancel ends the sheet.
class PresetEditEditionWindowController : public TouchBarWindowController,
                                          public PresetEditEditionHost,
                                          public PresetWizardInterfaceController {
    VL_OBJECT(PresetEditEditionWindowController, TouchBarWindowController)
public:
    static constexpr const char* defaultNibName = "PresetEditEditionWindow";
    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<appkit::View>& containerView() const { return m_containerView.ifConnected(); }
    const foundation::Ref<appkit::Button>& cancelButton() const { return m_cancelButton.ifConnected(); }
    const foundation::Ref<appkit::Button>& deleteButton() const { return m_deleteButton.ifConnected(); }
    const foundation::Ref<appkit::Button>& goBackButton() const { return m_goBackButton.ifConnected(); }
    const foundation::Ref<appkit::Button>& continueButton() const { return m_continueButton.ifConnected(); }
    foundation::Ref<PresetManagerInterfaceController> presetManagerWindowController() const {
        return m_presetManagerWindowController.lock();
    }
    const foundation::Ref<PresetEditStepViewController>& currentViewController() const {
        return m_currentViewController;
    }
    const PresetEditionCache& cache() const { return m_cache; }
    PresetEditionCache& cache() override { return m_cache; }

    virtual void setupComponents() {}
    virtual void setupTouchBar();
    void reloadEditionComponents() override;
    virtual void
    setPresetManagerWindowController(const foundation::Ref<PresetManagerInterfaceController>& controller);
    virtual void setCache(PresetEditionCache cache);
    virtual void reloadEditContent(PresetEditionStep step, bool animated);
    virtual void startObservations() {}
    virtual void stopObservations() {}
    virtual bool canCancelEdition() const { return true; }
    virtual bool canCloseEdition() const { return true; }
    virtual bool canDeleteEdition() const;
    virtual bool canGoBackEdition() const;
    virtual bool canContinueEdition() const;
    virtual void cancelEdition(const foundation::Ref<foundation::Object>& sender);
    virtual void closeEdition(const foundation::Ref<foundation::Object>& sender);
    virtual void goBackEdition(const foundation::Ref<foundation::Object>& sender);
    virtual void deleteEdition(const foundation::Ref<foundation::Object>& sender);
    void continueEdition(const foundation::Ref<foundation::Object>& sender) override;

    // What the settings pages read and write of the cache.
    const tagwright::TagItem* cacheTagItem() const override { return m_cache.tagItem; }
    std::optional<ledgerine::PresetEdition::CopyTagValueSettings> cacheCopyTagValueSettings() const override {
        return m_cache.copyTagValueSettings;
    }
    void
    setCacheCopyTagValueSettings(const ledgerine::PresetEdition::CopyTagValueSettings& settings) override {
        m_cache.copyTagValueSettings = settings;
    }
    std::optional<ledgerine::PresetEdition::UseCustomValueSettings>
    cacheCustomValueSettings() const override {
        return m_cache.customValueSettings;
    }
    void
    setCacheCustomValueSettings(const ledgerine::PresetEdition::UseCustomValueSettings& settings) override {
        m_cache.customValueSettings = settings;
    }
    std::optional<ledgerine::PresetEdition::SearchAndReplaceSettings>
    cacheSearchAndReplaceSettings() const override {
        return m_cache.searchAndReplaceSettings;
    }
    void setCacheSearchAndReplaceSettings(
        const ledgerine::PresetEdition::SearchAndReplaceSettings& settings) override {
        m_cache.searchAndReplaceSettings = settings;
    }
    void saveCacheEdition() override { m_cache.saveEdition(); }

protected:
    PresetEditEditionWindowController() : TouchBarWindowController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table);
    void windowDidLoad() override;

private:
    void endSheet(appkit::ModalResponse response);

    appkit::Outlet<appkit::View> m_containerView;
    appkit::Outlet<appkit::Button> m_cancelButton;
    appkit::Outlet<appkit::Button> m_deleteButton;
    appkit::Outlet<appkit::Button> m_goBackButton;
    appkit::Outlet<appkit::Button> m_continueButton;
    foundation::Weak<PresetManagerInterfaceController> m_presetManagerWindowController;
    foundation::Ref<PresetEditStepViewController> m_currentViewController;
    PresetEditionCache m_cache;
};

} // namespace velloran
