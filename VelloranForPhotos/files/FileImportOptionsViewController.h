#pragma once

#include <quillet/Forward.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/ViewController.h>

#include <foundation/Forward.h>

#include <string>
#include <string_view>

namespace velloran {

// How folders are imported: unfolded into their files or not, and recursively or not. The view keeps no
// model: its radio buttons show and write the two settings, and it follows every typed write of them
// through the standard defaults, wherever it comes from.
class FileImportOptionsViewController : public appkit::ViewController {
    VL_OBJECT(FileImportOptionsViewController, appkit::ViewController)
public:
    static constexpr const char* defaultNibName = "FileImportOptionsView";
    static void registerOutlets(appkit::OutletTable& table);

    void changeUnfoldFolders(const foundation::Ref<foundation::Object>& sender);
    void changeRecursiveUnfold(const foundation::Ref<foundation::Object>& sender);
    // Ends the sheet with response 1; nothing outside a sheet.
    void continueSheetView(const foundation::Ref<foundation::Object>& sender);

protected:
    FileImportOptionsViewController() : FileImportOptionsViewController(defaultNibName) {}
    explicit FileImportOptionsViewController(std::string nibName)
        : appkit::ViewController(std::move(nibName)) {}
    static void registerActions(foundation::ActionTable& table);
    void viewDidLoad() override;

    virtual void reloadComponents();
    virtual void userSettingsDidSetKey(const foundation::Notification& note);
    const foundation::Ref<quillet::NoteSubscriber>& userSettingsDidSyncKeySubscriber();

private:
    appkit::Outlet<appkit::Button> m_unfoldFoldersRadioButton;
    appkit::Outlet<appkit::Button> m_useRecursiveRadioButton;
    foundation::Ref<quillet::NoteSubscriber> m_userSettingsDidSyncKeySubscriber;
};

// The build's name of the settings suite the extension shares with the application.
extern const std::string_view applicationGroupSuiteName;

// The settings of the application group, opened anew on each call; the standard defaults when the
// suite cannot be opened.
foundation::Ref<foundation::UserDefaults>
applicationGroupUserDefaults(std::string_view suiteName = applicationGroupSuiteName);

} // namespace velloran
