#pragma once

#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <tagwright/TagFilePathFilter.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>

#include <optional>

namespace velloran {

// The settings of a folder import: whether the search recurses into subfolders, and the file paths the
// folder's files are filtered by, one token each. The host seeds both, shows the sheet and reads them
// back after response 1; cancelling leaves them as the host set them.
class FolderSettingsWindowController : public TouchBarWindowController {
    VL_OBJECT(FolderSettingsWindowController, TouchBarWindowController)
public:
    static constexpr const char* defaultNibName = "FolderSettingsWindow";
    static void registerOutlets(appkit::OutletTable& table);

    bool recurseSubfolders() const { return m_recurseSubfolders; }
    const std::optional<tagwright::TagFilePathFilter>& filePathFilter() const { return m_filePathFilter; }
    // Equal values change nothing, so edits in the controls stay.
    void setRecurseSubfolders(bool recurse);
    void setFilePathFilter(const std::optional<tagwright::TagFilePathFilter>& filter);

    virtual bool canCancelSheet() const { return true; }
    virtual bool canApplySheet() const { return true; }
    void cancelSheet(const foundation::Ref<foundation::Object>& sender);
    void applySheet(const foundation::Ref<foundation::Object>& sender);

    void keyDown(const appkit::Event& event) override { interpretKeyEvents({event}); }

protected:
    FolderSettingsWindowController();
    static void registerActions(foundation::ActionTable& table);
    void windowDidLoad() override;

    virtual void setupComponents() {}
    virtual void setupTouchBar();
    virtual void reloadComponents();
    virtual void updateSettingsFromComponents();
    virtual void startObservations() {}
    virtual void stopObservations() {}

private:
    appkit::Outlet<appkit::View> m_containerView;
    appkit::Outlet<appkit::Button> m_cancelButton;
    appkit::Outlet<appkit::Button> m_applyButton;
    appkit::Outlet<appkit::Button> m_recurseSearchButton;
    appkit::Outlet<appkit::TokenField> m_filePathsField;
    bool m_recurseSubfolders{false};
    std::optional<tagwright::TagFilePathFilter> m_filePathFilter;
};

} // namespace velloran
