/*
 * Declares the controller of the place-finding sheet, which is at once the delegate of its map,
 * the data source and delegate of its favourites table, and the delegate of its window. The chosen
 * place lives in m_location, and the can... queries and actions for applying, direction and
 * favourites depend on it. Favourites are not kept here: the table methods read them from the
 * shared ledgerine::LocationManager. Selecting a favourite copies its place into m_location and
 * then refreshes the annotations and the controls, while a change in the manager comes back
 * through managerDidChangeItems, which updates the rows.
 */
#pragma once

#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <ledgerine/location/Location.h>

#include <quillet/Forward.h>

#include <mapkit/ui/MapViewDelegate.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/PasteboardItem.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>
#include <appkit/Window.h>

#include <optional>
#include <string>

namespace velloran {

class LocationSearchEngine;
class SyncRegionMapView;

// The sheet in which the user finds a place (typed name or coordinate, a double click on the map, or a
// favourite) and hands it back: on the OK response the host reads location(). The place shows on the
// map as a point, or as a direction cone once it has a viewing direction.
class SearchLocationWindowController : public TouchBarWindowController,
                                       public mapkit::MapViewDelegate,
                                       public appkit::TableViewDataSource,
                                       public appkit::TableViewDelegate,
                                       public appkit::WindowDelegate {
    VL_OBJECT(SearchLocationWindowController, TouchBarWindowController)
public:
    static constexpr const char* defaultNibName = "SearchLocationWindow";
    static constexpr const char* mapAutosaveName = "SearchLocationWindowController";
    static constexpr const char* searchHistoryAutosaveName = "SearchLocationHistory";
    // Returned by heightOfRow for each row, so the favourites all have the same height.
    static constexpr double favoriteRowHeight = 28.0;
    // Double clicks in this corner of the map (from the right and the top) are the map's own controls.
    static constexpr double ignoredClickWidth = 90;
    static constexpr double ignoredClickHeight = 40;

    static void registerOutlets(appkit::OutletTable& table);
    // "private.locationsTableViewRow" and this run's identifier: rows drag only within one run.
    static const appkit::PasteboardType& locationsTableViewRowPBType();

    // Empty until a place is chosen. Callers must test it before reading the value, as
    // canApplySheet does.
    const std::optional<ledgerine::Location>& location() const { return m_location; }
    const foundation::Ref<SyncRegionMapView>& mapView() const { return m_mapView; }
    const foundation::Ref<LocationSearchEngine>& searchEngine() const { return m_searchEngine; }

    virtual void setupComponents();
    virtual void setupTouchBar();
    virtual void setupFavoritesTableView();
    virtual void reloadAnnotations(bool fitting);
    virtual void reloadComponents();
    // Repeats an edit of the manager's list in the favourites table and refreshes the controls. It
    // does nothing before the window is loaded.
    virtual void managerDidChangeItems(const foundation::Notification& note);
    // Creates the subscriber on first use and returns the same one afterwards. In spite of its
    // name it is set up for changes of the manager's location items.
    virtual const foundation::Ref<quillet::NoteSubscriber>& managerDidChangeProfilesSubscriber();

    virtual bool canCancelSheet() const { return true; }
    // A place must be set before the sheet can be applied, since the host reads location() after
    // the OK response.
    virtual bool canApplySheet() const { return m_location.has_value(); }
    virtual bool canClickLocation() const { return true; }
    virtual bool canSearchString() const;
    virtual bool canMapCenterSelection() const;
    virtual bool canMapZoomIn() const { return true; }
    virtual bool canMapZoomToFit() const;
    virtual bool canMapZoomOut() const { return true; }
    virtual bool canChangeMapStyle() const { return true; }
    virtual bool canChangeDirection() const { return m_location.has_value(); }
    virtual bool canAddToFavorite() const { return m_location.has_value(); }
    virtual bool canRenameFavorite() const;
    virtual bool canDeleteFavorite() const;

    virtual void cancelSheet(const foundation::Ref<foundation::Object>& sender);
    virtual void applySheet(const foundation::Ref<foundation::Object>& sender);
    virtual void searchString(const foundation::Ref<foundation::Object>& sender);
    virtual void clickLocation(const foundation::Ref<foundation::Object>& sender);
    virtual void mapCenterSelection(const foundation::Ref<foundation::Object>& sender);
    virtual void mapZoomIn(const foundation::Ref<foundation::Object>& sender);
    virtual void mapZoomToFit(const foundation::Ref<foundation::Object>& sender);
    virtual void mapZoomOut(const foundation::Ref<foundation::Object>& sender);
    virtual void mapZoomActions(const foundation::Ref<foundation::Object>& sender);
    virtual void changeMapStyle(const foundation::Ref<foundation::Object>& sender);
    virtual void changeDirection(const foundation::Ref<foundation::Object>& sender);
    // Appends the chosen place to the end of the manager's list, and saves the favourites only if
    // the manager accepted it.
    virtual void addToFavorites(const foundation::Ref<foundation::Object>& sender);
    // Only moves the focus to the name field of the selected row. The new name is not handled in
    // this method.
    virtual void renameFavorite(const foundation::Ref<foundation::Object>& sender);
    // Removes the rows selected in the table from the manager's list, and saves only if something
    // was removed.
    virtual void deleteFavorite(const foundation::Ref<foundation::Object>& sender);

    // Builds or reuses the cell for the name column and gives it the favourite at that row.
    foundation::Ref<appkit::View> makeNameTableCellView(int row);

    foundation::Ref<mapkit::AnnotationView>
    viewFor(mapkit::MapView& mapView, const foundation::Ref<mapkit::Annotation>& annotation) override;

    int numberOfRows(appkit::TableView& table) override;
    foundation::Ref<appkit::View>
    viewFor(appkit::TableView& table, const foundation::Ref<appkit::TableColumn>& column, int row) override;
    foundation::Ref<appkit::TableRowView> rowViewForRow(appkit::TableView& table, int row) override;
    double heightOfRow(appkit::TableView& table, int row) override;
    // Carries the user's selection from the table to the manager, the opposite way to
    // selectManagerSelection.
    void tableViewSelectionDidChange(const foundation::Notification& notification) override;
    bool writeRowsWith(appkit::TableView& table, const foundation::IndexSet& rows,
                       appkit::Pasteboard& pasteboard) override;
    // Accepts drops between rows only. The rows themselves are read and checked later, in
    // acceptDrop.
    appkit::DragOperation validateDrop(appkit::TableView& table, appkit::DraggingInfo& info, int proposedRow,
                                       appkit::TableViewDropOperation operation) override;
    bool acceptDrop(appkit::TableView& table, appkit::DraggingInfo& info, int row,
                    appkit::TableViewDropOperation operation) override;

    void windowWillClose(appkit::Window& window) override;

protected:
    SearchLocationWindowController() : TouchBarWindowController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;
    void deinit() override;
    void windowDidLoad() override;

private:
    void placemarkDidChange();
    // Rows whose item equals the manager's selected item, compared by value. The set is empty when
    // nothing is selected.
    foundation::IndexSet managerSelectionRows() const;
    // Makes the table show the manager's selection. Call it after the table's rows match the
    // manager's list, because the row numbers come from that list.
    void selectManagerSelection();

    // The outlets belong to the loaded window, so code that can run earlier must ask
    // isWindowLoaded() first, as managerDidChangeItems does.
    appkit::Outlet<appkit::SearchField> m_searchField;
    appkit::Outlet<appkit::ProgressIndicator> m_progressIndicator;
    appkit::Outlet<appkit::TextField> m_coordinatesTextField;
    appkit::Outlet<appkit::View> m_mapContainerView;
    appkit::Outlet<appkit::Slider> m_directionSlider;
    appkit::Outlet<appkit::SegmentedControl> m_zoomSegmentControl;
    appkit::Outlet<appkit::Button> m_cancelButton;
    appkit::Outlet<appkit::Button> m_applyButton;
    appkit::Outlet<appkit::TableView> m_favoritesTableView;
    appkit::Outlet<appkit::TextField> m_favoritesTitleLabel;
    appkit::Outlet<appkit::View> m_favoritesPlaceholderView;
    appkit::Outlet<appkit::Button> m_addToFavoriteButton;
    foundation::Ref<SyncRegionMapView> m_mapView;
    foundation::Ref<LocationSearchEngine> m_searchEngine;
    // The result of the sheet. Selecting a favourite replaces it, but clearing the table's
    // selection leaves it as it was.
    std::optional<ledgerine::Location> m_location;
    foundation::Ref<quillet::NoteSubscriber> m_managerDidChangeProfilesSubscriber;
};

} // namespace velloran
