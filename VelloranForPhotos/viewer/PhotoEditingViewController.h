#pragma once

#include <VelloranForPhotos/kit/ContentValue.h>

#include <avkit/Forward.h>

#include <appkit/Forward.h>
#include <appkit/Menu.h>
#include <appkit/Outlet.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>
#include <appkit/ViewController.h>

#include <ledgerine/tables/TagValueTable.h>

#include <photos/ContentEditingController.h>

#include <quillet/Forward.h>
#include <quillet/StoppableState.h>

#include <foundation/IndexSet.h>

#include <optional>
#include <string>

namespace velloran {

using foundation::Ref;
using foundation::Weak;

class ContentHeaderTableCellView;
class ContentItemTableCellView;
class ContentTableRowView;
class ContentValueTableCellView;
class MetadataFile;
class PhotosImageView;
class SyncRegionMapView;

// The extension's principal controller. The library starts it with one photo or video; it imports the
// file's tags through the task manager, shows them as a sectioned table built by the tag value table,
// beside a preview and a map, and offers the copy and export commands. It never writes the photo: finishing
// hands back no output.
//
// The table model flows one way: the controller takes the table's latest request, changes one field and
// applies it; what to show comes back only through the table's did-reload notification.
class PhotoEditingViewController : public appkit::ViewController,
                                   public photos::ContentEditingController,
                                   public appkit::TableViewDataSource,
                                   public appkit::TableViewDelegate,
                                   public appkit::MenuDelegate {
    VL_OBJECT(PhotoEditingViewController, appkit::ViewController)
public:
    static constexpr const char* interfaceName = "PhotoEditingViewController";
    static void registerOutlets(appkit::OutletTable& table);

    // Photo editing extension operations, called on the main thread.
    bool canHandle(const photos::AdjustmentData& adjustmentData) const override;
    void startContentEditing(const Ref<photos::ContentEditingInput>& input,
                             const std::optional<graphics::Image>& placeholderImage) override;
    void
    finishContentEditing(std::function<void(const Ref<photos::ContentEditingOutput>&)> completion) override;
    void cancelContentEditing() override;
    bool shouldShowCancelConfirmation() const override;

    const Ref<MetadataFile>& metadataFile() const { return m_metadataFile; }
    const Ref<photos::ContentEditingInput>& input() const { return m_input; }
    Ref<SyncRegionMapView> mapView() const { return m_mapView; }
    Ref<ledgerine::TagValueTable> valueTable();
    Ref<quillet::NoteSubscriber> tableDidReloadEntriesSubscriber();

    // Set-up and refresh.
    void checkTagSetLoaded();
    quillet::StoppableState runTagSetLoadingFailedAlert();
    void setupComponents();
    void reloadComponents();
    void showImportFilesErrorsAlert(const foundation::URL& url);

    // The tag table.
    void loadMetadataFile(const Ref<MetadataFile>& file);
    void tableDidReloadEntries(const foundation::Notification& note);
    void reloadTableRows(const foundation::IndexSet& rows);
    void updateTableInsets();
    void scrollTableToTopIfNeeded();
    void updateTableMenu();
    void reloadJumpMenu();
    void jumpToSection(const Ref<foundation::Object>& sender);
    void focusContent();
    void scrollToContent();
    Ref<ContentTableRowView> makeRowView(int row);
    Ref<ContentHeaderTableCellView> makeHeaderCellView(int row);
    Ref<ContentItemTableCellView> makeValueCellView(int row);

    int numberOfRows(appkit::TableView& table) override;
    Ref<appkit::View> viewFor(appkit::TableView& table, const Ref<appkit::TableColumn>& column,
                              int row) override;
    Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override;
    bool shouldSelectRow(appkit::TableView& table, int row) override;
    void tableViewSelectionDidChange(const foundation::Notification& notification) override;
    double heightOfRow(appkit::TableView& table, int row) override;
    void menuWillOpen(appkit::Menu&) override {}
    void menuDidClose(appkit::Menu&) override {}

    // Commands and their availability.
    bool canCopySelectedTableValue() const;
    bool canCopyGPSCoordinate() const;
    bool canCopyIPTCLocation() const;
    bool canCopySelectedTags() const;
    bool canCopyDisplayedTags() const;
    bool canExportSidecarFile() const;
    bool canShowTagSelectPanel() const { return true; }
    bool canShowTagFilterPanel() const { return true; }
    bool canShowTagManagePanel() const { return true; }
    bool canJumpToSection() const { return true; }

    void copySelectedTableValue(const Ref<foundation::Object>& sender);
    void copyGPSCoordinate(const Ref<foundation::Object>& sender);
    void copyIPTCLocation(const Ref<foundation::Object>& sender);
    void copySelectedTags(const Ref<foundation::Object>& sender);
    void copyDisplayedTags(const Ref<foundation::Object>& sender);
    void exportSidecarFile(const std::string& fileType);
    void showTagSelectPanel(const Ref<foundation::Object>& sender);
    void showTagFilterPanel(const Ref<foundation::Object>& sender);
    void showTagManagePanel(const Ref<foundation::Object>& sender);
    void showHelp(const Ref<foundation::Object>& sender);
    void presentHelpAlert();

    // The preview and the map.
    void reloadMap();

    // Outlets the interface file connects.
    appkit::Outlet<PhotosImageView> imageView;
    appkit::Outlet<avkit::PlayerView> playerView;
    appkit::Outlet<appkit::View> mapContainerView;
    appkit::Outlet<appkit::View> noLocationView;
    appkit::Outlet<appkit::ScrollView> scrollTableView;
    appkit::Outlet<appkit::TableView> valueTableView;
    appkit::Outlet<appkit::TextField> placeholderTextField;
    appkit::Outlet<appkit::Button> helpButton;
    appkit::Outlet<appkit::Button> copyCoordinateButton;
    appkit::Outlet<appkit::Button> copyLocationButton;
    appkit::Outlet<appkit::PopUpButton> actionsPopUpButton;
    appkit::Outlet<appkit::Button> selectButton;
    appkit::Outlet<appkit::Button> filterButton;
    appkit::Outlet<appkit::Button> manageButton;
    appkit::Outlet<appkit::PopUpButton> jumpPopUpButton;

protected:
    PhotoEditingViewController();
    static void registerActions(foundation::ActionTable& table);
    void viewDidLoad() override;
    void deinit() override;

private:
    // The entry at a table row in the current content; none outside it.
    const ledgerine::TagValueTableEntry* entryAt(int row);
    std::any contentForRowValue(const ledgerine::TagValueTableRowValue& rowValue) const;
    void addCopyTask(std::function<void(const ledgerine::TagValueTable::Content&)> copy);
    void clearMetadataFile();

    Ref<SyncRegionMapView> m_mapView;
    Ref<MetadataFile> m_metadataFile;
    Ref<photos::ContentEditingInput> m_input;
    Ref<ledgerine::TagValueTable> m_valueTable;
    Ref<quillet::NoteSubscriber> m_tableDidReloadEntriesSubscriber;
};

} // namespace velloran
