#pragma once

#include <VelloranForPhotos/kit/MetadataFileSort.h>
#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>

namespace velloran {

class TagItemSearchEngine;

// The sheet that chooses how the file list is sorted: one tag of a searchable list of the whole
// catalogue, and the order. The host seeds it with setFileSort(), shows it as a sheet and reads
// fileSort() after response 1; the sheet neither sorts nor stores anything itself. It always keeps one
// sort tag: a search that leaves the tag out, or a click on no row, changes nothing.
class FileSortOptionsWindowController : public TouchBarWindowController,
                                        public appkit::TableViewDataSource,
                                        public appkit::TableViewDelegate {
    VL_OBJECT(FileSortOptionsWindowController, TouchBarWindowController)
public:
    static constexpr const char* defaultNibName = "FileSortOptionsWindow";
    static constexpr double rowHeight = 38;
    static void registerOutlets(appkit::OutletTable& table);

    const MetadataFileSort& fileSort() const { return m_fileSort; }
    // An equal sort changes nothing; another one reloads the controls but not the list's selection.
    void setFileSort(const MetadataFileSort& sort);

    virtual bool canCancelSheet() const { return true; }
    virtual bool canApplySheet() const { return true; }
    virtual bool canChangeSortOrder() const { return true; }
    void cancelSheet(const foundation::Ref<foundation::Object>& sender);
    void applySheet(const foundation::Ref<foundation::Object>& sender);
    void changeSortOrder(const foundation::Ref<foundation::Object>& sender);
    void searchString(const foundation::Ref<foundation::Object>& sender);
    void moveUp(const foundation::Ref<foundation::Object>& sender);
    void moveDown(const foundation::Ref<foundation::Object>& sender);

    void keyDown(const appkit::Event& event) override { interpretKeyEvents({event}); }

    const foundation::Ref<TagItemSearchEngine>& searchEngine() const { return m_searchEngine; }

    // Table data source and delegate.
    int numberOfRows(appkit::TableView& table) override;
    foundation::Ref<appkit::View>
    viewFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) override;
    foundation::Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override;
    double heightOfRow(appkit::TableView& table, int row) override;
    void tableViewSelectionDidChange(const foundation::Notification& notification) override;

protected:
    FileSortOptionsWindowController();
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;
    void windowDidLoad() override;

    virtual void setupComponents();
    virtual void setupTouchBar();
    virtual void reloadComponents();
    // The check marks and the selected rows follow the sort's tag.
    virtual void reloadTagSelection();
    virtual void startObservations() {}
    virtual void stopObservations() {}

private:
    void didPublishTagItems();

    appkit::Outlet<appkit::View> m_containerView;
    appkit::Outlet<appkit::Button> m_cancelButton;
    appkit::Outlet<appkit::Button> m_applyButton;
    appkit::Outlet<appkit::TableView> m_tableView;
    appkit::Outlet<appkit::SearchField> m_searchField;
    appkit::Outlet<appkit::ProgressIndicator> m_progressIndicator;
    appkit::Outlet<appkit::PopUpButton> m_sortOrderPopUpButton;
    foundation::Ref<TagItemSearchEngine> m_searchEngine;
    bool m_isUpdatingTagsList{false};
    MetadataFileSort m_fileSort;
};

} // namespace velloran
