#pragma once

#include <VelloranForPhotos/edit_actions/presets/PresetManagerInterfaceController.h>
#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <quillet/Forward.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/Window.h>

#include <foundation/Forward.h>

#include <optional>
#include <string>

namespace velloran {

class PresetEditableProperty;
class PresetEditionsViewController;
class PresetGroupsViewController;

// The window that manages the presets of the shared preset manager: the groups and presets outline on
// the left, the shown group's or preset's properties and entries on the right, groups and presets made,
// copied and deleted, entries pasted from the tag pasteboard, preset files imported and exported, and
// the sheets that edit a name, a description or an entry. One window serves the process (shared()).
//
// Every change made here is saved at once; a save that fails leaves the presets marked unsaved, and the
// window tries again when it closes and when the application ends.
class PresetManagerWindowController : public TouchBarWindowController,
                                      public appkit::WindowDelegate,
                                      public PresetManagerInterfaceController {
    VL_OBJECT(PresetManagerWindowController, TouchBarWindowController)
public:
    static constexpr const char* defaultNibName = "PresetManagerWindow";
    static constexpr double placeholderAnimationDuration = 0.3;
    static constexpr double groupsPaneWidth = 300;
    static void registerOutlets(appkit::OutletTable& table);

    static const foundation::Ref<PresetManagerWindowController>& shared();

    const foundation::Ref<appkit::Menu>& toolbarItemCreateMenu() const {
        return m_toolbarItemCreateMenu.ifConnected();
    }
    const foundation::Ref<appkit::Menu>& toolbarItemFileMenu() const {
        return m_toolbarItemFileMenu.ifConnected();
    }
    const foundation::Ref<appkit::View>& placeholderView() const { return m_placeholderView.ifConnected(); }
    const foundation::Ref<appkit::SplitView>& splitView() const override { return m_splitView.ifConnected(); }
    virtual const foundation::Ref<PresetGroupsViewController>& groupsViewController();
    virtual const foundation::Ref<PresetEditionsViewController>& editionsViewController();
    const foundation::Ref<appkit::WindowController>& editWindowController() const {
        return m_editWindowController;
    }
    const foundation::Ref<quillet::DynamicToolbar>& dynamicToolbar() const { return m_dynamicToolbar; }

    virtual void setupWindow();
    virtual void setupToolbar();
    virtual void setupTouchBar();
    virtual void reloadComponents();
    virtual void importPresets(const foundation::URL& url);
    virtual void exportPresets(const foundation::URL& url);
    virtual bool canPerformCreatePresetGroup() const { return true; }
    virtual bool canPerformCreatePresetItem(const foundation::Ref<foundation::Object>&) const { return true; }
    virtual bool canPerformDuplicatePresetItem(const foundation::Ref<foundation::Object>&) const {
        return true;
    }
    virtual bool canPerformDeletePresetItem(const foundation::Ref<foundation::Object>&) const { return true; }
    virtual void performCreatePresetGroup();
    // A new empty preset at the end of the item's group (the item itself, or the group holding the preset);
    // without one, in a new group after the others. The new preset becomes the selection.
    void performCreatePresetItem(const foundation::Ref<foundation::Object>& item) override;
    void performDuplicatePresetItem(const foundation::Ref<foundation::Object>& item) override;
    void performDeletePresetItem(const foundation::Ref<foundation::Object>& item) override;
    virtual bool canEditPresetProperty() const { return !m_editWindowController; }
    void editPresetProperty(const PresetEditableProperty& property) override;
    virtual bool canEditPresetEntry() const;
    void editPresetEntry(std::optional<long long> row) override;
    virtual const foundation::Ref<quillet::NoteSubscriber>& managerDidChangeGroupsSubscriber();
    // A preset added to, removed from or moved between groups changes the count the subtitle shows.
    virtual const foundation::Ref<quillet::NoteSubscriber>& groupDidChangePresetsSubscriber();
    virtual void startObservations();
    virtual void stopObservations();

    bool canCreateGroup() const { return true; }
    bool canCreatePreset() const { return true; }
    bool canDuplicateItem() const;
    bool canDeleteItem() const;
    bool canImportPresets() const { return true; }
    bool canExportPresets() const;
    bool canPasteMultipleTags() const;
    void createGroup(const foundation::Ref<foundation::Object>& sender);
    void createPreset(const foundation::Ref<foundation::Object>& sender);
    void duplicateItem(const foundation::Ref<foundation::Object>& sender);
    void deleteItem(const foundation::Ref<foundation::Object>& sender);
    void importPresets(const foundation::Ref<foundation::Object>& sender);
    void exportPresets(const foundation::Ref<foundation::Object>& sender);
    void pasteMultipleTags(const foundation::Ref<foundation::Object>& sender);

    void windowWillClose(appkit::Window& window) override;

protected:
    PresetManagerWindowController() : TouchBarWindowController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;
    void deinit() override;
    void windowDidLoad() override;

private:
    struct AlertKeys {
        const char* messageText;
        const char* informativeText;
        const char* okButton;
    };
    void showPresetFileError(const AlertKeys& keys, const foundation::Error& error);
    void showAlert(const AlertKeys& keys, const std::string& detail);
    void beginEditSheet(const foundation::Ref<appkit::WindowController>& sheet);
    void save();

    appkit::Outlet<appkit::Menu> m_toolbarItemCreateMenu;
    appkit::Outlet<appkit::Menu> m_toolbarItemFileMenu;
    appkit::Outlet<appkit::View> m_placeholderView;
    appkit::Outlet<appkit::View> m_mainLeftContainerView;
    appkit::Outlet<appkit::View> m_mainRightContainerView;
    appkit::Outlet<appkit::SplitView> m_splitView;
    foundation::Ref<PresetGroupsViewController> m_groupsViewController;
    foundation::Ref<PresetEditionsViewController> m_editionsViewController;
    foundation::Ref<appkit::WindowController> m_editWindowController;
    foundation::Ref<quillet::DynamicToolbar> m_dynamicToolbar;
    foundation::Ref<quillet::NoteSubscriber> m_managerDidChangeGroupsSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_groupDidChangePresetsSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_applicationWillTerminateSubscriber;
};

} // namespace velloran
