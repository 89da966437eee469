/*
 * Drives the location search window as a sheet on a host window, through its controls and by
 * calling the controller's actions. A place reaches the controller from a search, a double click
 * on the map or a chosen favourite, and the tests then check the buttons, the map, the saved
 * settings and the stored favourites. The fixture registers the classes and reloads the shared
 * favourites first, and a test calls present before it touches the controller or its views.
 * Favourites live in a shared manager, so a test can add them before or after the sheet opens.
 */
#include <VelloranForPhotos/kit/KitRegistration.h>
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>
#include <VelloranForPhotos/location/LocationItemNameTableCellView.h>
#include <VelloranForPhotos/location/LocationSearchEngine.h>
#include <VelloranForPhotos/location/LocationSearchRegistration.h>
#include <VelloranForPhotos/location/SearchLocationWindowController.h>
#include <VelloranForPhotos/maps/DirectionMapAnnotation.h>
#include <VelloranForPhotos/maps/MapRegistration.h>
#include <VelloranForPhotos/maps/PointMapAnnotation.h>
#include <VelloranForPhotos/maps/SyncRegionMapView.h>

#include <ledgerine/StoreNotices.h>
#include <ledgerine/location/LocationManager.h>
#include <ledgerine/values/CoordinateWriter.h>

#include <mapkit/Gazetteer.h>
#include <mapkit/ui/Registration.h>

#include <quillet/TypedUserDefaults.h>
#include <quillet/ui/DynamicTouchBar.h>

#include <testkit/UITest.h>

#include <appkit/Alert.h>
#include <appkit/Button.h>
#include <appkit/Event.h>
#include <appkit/MenuItem.h>
#include <appkit/PopUpButton.h>
#include <appkit/ProgressIndicator.h>
#include <appkit/SearchField.h>
#include <appkit/SegmentedControl.h>
#include <appkit/Slider.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;
using ledgerine::LocationItem;
using ledgerine::LocationManager;
using velloran::SearchLocationWindowController;

namespace {

// The optional name belongs to the location itself. A favourite made from it has a separate name
// of its own, and that is the one the table shows.
ledgerine::Location place(double latitude, double longitude, std::optional<std::string> name = std::nullopt) {
    ledgerine::Location location;
    location.coordinate.latitude = latitude;
    location.coordinate.longitude = longitude;
    location.name = std::move(name);
    return location;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

// Takes a point in the map's own coordinates and hands the events straight to the map, with click
// count 1 for the first press and release and 2 for the second.
void doubleClick(velloran::SyncRegionMapView& map, graphics::Point point) {
    auto location = map.convertPointTo(point, nullptr);
    for (int count = 1; count <= 2; ++count) {
        map.mouseDown(appkit::Event::mouse(appkit::EventType::leftMouseDown, location, 0, count));
        map.mouseUp(appkit::Event::mouse(appkit::EventType::leftMouseUp, location, 0, count));
    }
}

// Holds a host window and the sheet under test, with helpers that reach the sheet's views by
// identifier. The sheet and its controller do not exist until present is called.
class SearchLocationWindowTest : public testkit::UITest {
protected:
    // The base set-up has to come first because it prepares the test's environment, and the
    // classes have to be registered before a controller is made.
    void SetUp() override {
        UITest::SetUp();
        mapkit::registerClasses();
        velloran::registerKitClasses();
        velloran::registerMapClasses();
        velloran::registerLocationSearchClasses();
        velloran::SyncRegionMapView::resetPoolForTesting();
        // Each test has its own data folder; the shared favourites follow it.
        LocationManager::shared()->load();
        host = make<appkit::Window>(graphics::Rect{0, 0, 1000, 700}, appkit::windowStyle::standard);
        host->setContentView(make<appkit::View>(graphics::Rect{0, 0, 1000, 700}));
        host->makeKeyAndOrderFront();
    }

    // The sheet is null if a test stopped or was skipped before presenting, and no longer a sheet
    // if the test already applied or cancelled it. The controller is released before the base
    // class tears down.
    void TearDown() override {
        if (sheet && sheet->isSheet()) host->endSheet(sheet, appkit::modalResponseCancel);
        controller = nullptr;
        UITest::TearDown();
    }

    // Can be called again after the previous sheet has ended, and then replaces the controller and
    // the sheet. The host's completion handler writes the response into result, so an empty result
    // means that the sheet has not ended.
    void present() {
        controller = make<SearchLocationWindowController>();
        sheet = controller->window();
        host->beginSheet(sheet, [this](appkit::ModalResponse response) { result = response; });
        settle();
    }

    // A missing view or one of another type is recorded as a failure with its identifier, but the
    // test goes on and the caller gets null.
    template <class T> Ref<T> view(const std::string& identifier) {
        auto found = std::dynamic_pointer_cast<T>(driver().view(sheet->contentView(), identifier));
        EXPECT_TRUE(found) << identifier;
        return found;
    }

    // Types the text and presses Return, then waits for the search to end.
    bool search(const std::string& text) {
        auto field = view<appkit::SearchField>("search");
        // Typing starts a fresh edit, as clicking into the field after the last search would.
        sheet->makeFirstResponder(nullptr);
        // Typing keeps the edit open so that the Return pressed next goes to the field and
        // triggers its action.
        if (!driver().type(field, text, testkit::Driver::Editing::keepEditing) ||
            !driver().pressReturn(sheet))
            return false;
        // The action may reach the controller later in the loop: wait for this very search to end.
        const auto& engine = *controller->searchEngine();
        // The engine is also idle before the action arrives, so waiting for idle alone could end
        // too early; the text has to match as well. If the text equals the previous search, both
        // conditions hold from the start and the wait proves nothing, so callers change the text
        // between searches.
        const bool ended =
            driver().pumpUntil([&] { return engine.userInput() == text && !engine.isSearching(); }, 30);
        EXPECT_TRUE(ended) << "searched for \"" << engine.userInput().value_or("(nothing)")
                           << "\", field shows \"" << field->stringValue() << "\"";
        return ended;
    }

    std::string coordinatesText() { return view<appkit::TextField>("coordinates")->stringValue(); }

    // The favourites' names as the table shows them.
    std::vector<std::string> favoriteTitles() {
        // A row whose cell is not of the expected class contributes "?", so the list keeps one
        // entry per row and the mismatch shows up in the comparison.
        std::vector<std::string> titles;
        auto table = view<appkit::TableView>("favorites");
        for (int row = 0; row < table->numberOfRows(); ++row) {
            auto cell = std::dynamic_pointer_cast<velloran::LocationItemNameTableCellView>(
                table->viewAt(0, row, true));
            titles.push_back(cell ? cell->textTextField()->stringValue() : "?");
        }
        return titles;
    }

    void addFavorites(const std::vector<std::string>& names) {
        std::vector<Ref<LocationItem>> items;
        // The latitude is raised before each use, so the names {"A", "B"} get latitudes 11 and 12,
        // both at longitude 5. No two favourites from one call share a location.
        double latitude = 10;
        for (const auto& name : names)
            items.push_back(make<LocationItem>(name, place(latitude += 1, 5)));
        // Inserting at the current count appends after the favourites already there. A failure
        // here leaves this helper but does not stop the calling test.
        ASSERT_TRUE(LocationManager::shared()->insertItems(items, LocationManager::shared()->count()));
    }

    static bool gazetteerInstalled() { return mapkit::Gazetteer::shared() != nullptr; }

    Ref<appkit::Window> host;
    Ref<appkit::Window> sheet;
    Ref<SearchLocationWindowController> controller;
    // Empty while the sheet is open. The tests expect 0 after a cancel and 1 after an apply.
    std::optional<appkit::ModalResponse> result;
};

TEST_F(SearchLocationWindowTest, withoutAPlaceApplyIsOffAndTheFieldSaysSo) {
    present();
    EXPECT_FALSE(controller->location());
    EXPECT_FALSE(view<appkit::Button>("apply")->isEnabled());
    EXPECT_TRUE(view<appkit::Button>("cancel")->isEnabled());
    EXPECT_TRUE(view<appkit::Button>("addToFavorites")->isHidden());
    EXPECT_FALSE(view<appkit::Slider>("direction")->isEnabled());
    EXPECT_DOUBLE_EQ(view<appkit::Slider>("direction")->alphaValue(), 0.8);
    // Segment 1 is zoom to fit, between zoom in at 0 and zoom out at 2. It needs a place, as the
    // fit action does.
    EXPECT_FALSE(view<appkit::SegmentedControl>("zoom")->isEnabledForSegment(1));
    EXPECT_EQ(coordinatesText(), "No Location");
    EXPECT_TRUE(view<appkit::TextField>("favoritesTitle")->isHidden());
    EXPECT_FALSE(view<appkit::View>("favoritesPlaceholder")->isHidden());

    // The buttons are kept in a local so that the search and the comparison with end() use the
    // same container.
    const auto buttons = controller->dynamicTouchBar()->buttons();
    auto save = std::find_if(buttons.begin(), buttons.end(),
                             [](const Ref<appkit::Button>& b) { return b->title() == "Save"; });
    ASSERT_NE(save, buttons.end());
    EXPECT_FALSE((*save)->isEnabled());

    // Applying without a place must leave the sheet open, hence the empty result; cancelling then
    // ends it with 0.
    controller->applySheet(nullptr);
    EXPECT_FALSE(result);
    controller->cancelSheet(nullptr);
    EXPECT_EQ(result, std::optional<appkit::ModalResponse>(0));
}

TEST_F(SearchLocationWindowTest, aCoordinateInEveryFormatFindsItsPlace) {
    if (!gazetteerInstalled()) GTEST_SKIP() << "the place list is not installed (scripts/setup)";
    present();
    ledgerine::Coordinate toulouse;
    toulouse.latitude = 43.6045;
    toulouse.longitude = 1.4440;
    const ledgerine::CoordinateWriter writer;
    // Eight spellings of the same point, 43.6045 north and 1.4440 east, with the hemisphere
    // letters before or after the numbers, as decimals, minutes or seconds, and once with ISO 6709
    // units.
    const std::string texts[] = {
        writer.DDddddd(toulouse),     writer.preDDddddd(toulouse),
        writer.preDDMMmmm(toulouse),  writer.preDDMMSSs(toulouse),
        writer.postDDddddd(toulouse), writer.postDDMMmmm(toulouse),
        writer.postDDMMSSs(toulouse), ledgerine::CoordinateWriter::withISO6709Units().DDddddd(toulouse),
    };
    std::optional<std::string> previous;
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        // The same search twice in a row runs once: search somewhere else in between.
        ASSERT_TRUE(search("0 -30"));
        // The search in mid-ocean also clears the place, so the checks that follow cannot pass on
        // the hit from the previous text.
        EXPECT_FALSE(controller->location());
        ASSERT_TRUE(search(text));
        ASSERT_TRUE(controller->location());
        EXPECT_EQ(controller->location()->textLocation.city, std::optional<std::string>("Toulouse"));
        EXPECT_NE(coordinatesText().find("Toulouse"), std::string::npos) << coordinatesText();
    }
    EXPECT_TRUE(view<appkit::Button>("apply")->isEnabled());
    EXPECT_FALSE(view<appkit::Button>("addToFavorites")->isHidden());
    EXPECT_FALSE(view<appkit::ProgressIndicator>("progress")->isAnimating());
    EXPECT_TRUE(view<appkit::ProgressIndicator>("progress")->isHidden());
    // The found place is a point on the map, and the map went to it.
    ASSERT_EQ(controller->mapView()->annotations().size(), 1u);
    EXPECT_TRUE(
        foundation::dynamicCast<velloran::PointMapAnnotation>(controller->mapView()->annotations().front()));
    // The centre may be up to half a degree off, since the check is that the map moved to the
    // place and not where exactly it stopped.
    EXPECT_NEAR(controller->mapView()->region().center.latitude, controller->location()->coordinate.latitude,
                0.5);

    controller->applySheet(nullptr);
    EXPECT_EQ(result, std::optional<appkit::ModalResponse>(1));
}

TEST_F(SearchLocationWindowTest, aNameSearchChoosesTheBestMatchAndClearsTheFavouriteSelection) {
    if (!gazetteerInstalled()) GTEST_SKIP() << "the place list is not installed (scripts/setup)";
    addFavorites({"Home"});
    // The favourite is selected before the sheet opens. The search then has to clear the selection
    // in the manager and in the table alike.
    LocationManager::shared()->setSelectedItem(LocationManager::shared()->items().front());
    present();
    ASSERT_TRUE(search("new york"));
    ASSERT_TRUE(controller->location());
    // The name comes from the place list and not from the typed text, which was "new york".
    EXPECT_EQ(controller->location()->name, std::optional<std::string>("New York City"));
    EXPECT_EQ(controller->location()->textLocation.countryCode, std::optional<std::string>("US"));
    EXPECT_FALSE(LocationManager::shared()->selectedItem());
    EXPECT_EQ(view<appkit::TableView>("favorites")->numberOfSelectedRows(), 0);
}

TEST_F(SearchLocationWindowTest, doubleClickSearchesThePointExceptInTheControlsCorner) {
    present();
    auto map = controller->mapView();
    const auto size = map->bounds().size;
    struct Case {
        double fromRight, fromTop;
        bool searches;
    };
    // The corner reaches 90 points from the right and 40 from the top, edges included: 90,40
    // starts no search, while 91,40 and 90,41 lie one point outside and do.
    const Case cases[] = {{90, 40, false}, {10, 5, false}, {91, 40, true}, {90, 41, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromRight << "," << c.fromTop);
        // The vertical coordinate counts from the bottom, so a distance from the top is subtracted
        // from the height.
        const graphics::Point point{size.width - c.fromRight, size.height - c.fromTop};
        // Clicking where the previous case clicked would be the same search: start from none.
        controller->searchEngine()->reloadPlacemark("reset " + std::to_string(&c - cases));
        // Each case uses its own index in the reset text, because repeating the same text would
        // not start a search.
        driver().pumpUntil([&] { return !controller->searchEngine()->isSearching(); }, 30);
        // Holds the reset text, so a changed input afterwards means that the click started a
        // search, whether or not a place is found there.
        const auto before = controller->searchEngine()->userInput();
        doubleClick(*map, point);
        // Where the click starts no search the engine is already idle, and this returns without
        // waiting.
        driver().pumpUntil([&] { return !controller->searchEngine()->isSearching(); }, 30);
        const bool searched = controller->searchEngine()->userInput() != before;
        EXPECT_EQ(searched, c.searches);
        if (searched) {
            // The expected text is worked out from the map's own conversion of the same point, so
            // the test needs no fixed coordinates for the current region.
            const auto expected = map->convertPointToCoordinate(point, map.get());
            ledgerine::Coordinate coordinate;
            coordinate.latitude = expected.latitude;
            coordinate.longitude = expected.longitude;
            EXPECT_EQ(controller->searchEngine()->userInput(),
                      ledgerine::CoordinateWriter().DDddddd(coordinate));
        }
    }
}

TEST_F(SearchLocationWindowTest, zoomDirectionAndMapStyle) {
    present();
    auto map = controller->mapView();
    ASSERT_TRUE(map->setRegion({{45, 5}, {4, 8}}));
    // The map fits the region to its own shape.
    const auto start = map->region();
    auto zoom = view<appkit::SegmentedControl>("zoom");

    // Zoom in shows less of the map, zoom out more; both keep the centre and save the region.
    zoom->setSelectedSegment(0);
    // The action reads the selected segment of its sender, which is why the segment is set before
    // the call.
    controller->mapZoomActions(zoom);
    EXPECT_NEAR(map->region().span.latitudeDelta, start.span.latitudeDelta / 2, 1e-9);
    EXPECT_NEAR(map->region().span.longitudeDelta, start.span.longitudeDelta / 2, 1e-9);
    EXPECT_EQ(map->region().center, start.center);
    // Clears the selected segment before choosing the next one, so that zoom out starts from no
    // selection.
    zoom->setSelectedSegment(-1);
    zoom->setSelectedSegment(2);
    controller->mapZoomActions(zoom);
    // The span goes from half of the start to the start with the segment, then to twice the start
    // with this call: a start of 4 would go 2, 4, 8.
    controller->mapZoomOut(nullptr);
    EXPECT_NEAR(map->region().span.latitudeDelta, start.span.latitudeDelta * 2, 1e-9);
    auto defaults = quillet::standardUserDefaults();
    const std::string key = std::string(SearchLocationWindowController::mapAutosaveName) +
                            velloran::SyncRegionMapView::latitudeDeltaKeySuffix;
    // Halving and doubling are exact in binary floating point at this size, so the saved value can
    // be compared without a wider tolerance.
    EXPECT_DOUBLE_EQ(foundation::UserDefaults::standard()->doubleValue(key).value_or(0),
                     start.span.latitudeDelta * 2);

    // Fit and centre need a place, and neither saves.
    EXPECT_FALSE(controller->canMapZoomToFit());
    controller->tableViewSelectionDidChange({}); // nothing selected: the place stays none
    EXPECT_FALSE(controller->location());
    addFavorites({"Far away"});
    // Choosing a favourite is how this test gets a place without needing the installed place list.
    driver().clickRow(view<appkit::TableView>("favorites"), 0);
    ASSERT_TRUE(controller->location());
    EXPECT_TRUE(controller->canMapZoomToFit());
    EXPECT_TRUE(zoom->isEnabledForSegment(1));
    // Moves the map away and spreads it wide, so that the fit has to change both the centre and
    // the span to pass.
    ASSERT_TRUE(map->setRegion({{0, 0}, {50, 50}}));
    controller->mapZoomToFit(nullptr);
    EXPECT_NEAR(map->region().center.latitude, controller->location()->coordinate.latitude, 1e-6);
    EXPECT_LT(map->region().span.latitudeDelta, 50);
    // The saved span is still the one from the last zoom out, although the region has changed
    // since: neither setRegion nor the fit has written it.
    EXPECT_DOUBLE_EQ(foundation::UserDefaults::standard()->doubleValue(key).value_or(0),
                     start.span.latitudeDelta * 2);

    // The slider gives the place a direction and turns the point into a cone.
    auto slider = view<appkit::Slider>("direction");
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0);
    // The slider runs over a full turn from 0 to 1, so 0.25 x 360 = 90 degrees.
    slider->setDoubleValue(0.25);
    controller->changeDirection(slider);
    EXPECT_EQ(controller->location()->direction, std::optional<double>(90));
    ASSERT_EQ(map->annotations().size(), 1u);
    auto cone = foundation::dynamicCast<velloran::DirectionMapAnnotation>(map->annotations().front());
    ASSERT_TRUE(cone);
    EXPECT_EQ(cone->direction(), std::optional<double>(90));
    // Changing the direction makes the place differ from the stored favourite, so the manager no
    // longer has a selected item.
    EXPECT_FALSE(LocationManager::shared()->selectedItem());
    // A move of at most a degree stores the direction without redrawing.
    slider->setDoubleValue(0.25 + 0.5 / 360);
    // The slider moves by 0.5 / 360 of a turn, half a degree, which makes 90.5.
    controller->changeDirection(slider);
    EXPECT_NEAR(*controller->location()->direction, 90.5, 1e-9);
    // The very same annotation object is still on the map, which shows that it was not rebuilt for
    // the small move.
    EXPECT_EQ(map->annotations().front(), cone);

    // Map style: the chosen tag for every map, the standard map otherwise.
    struct StyleCase {
        std::optional<long> tag; // none: the sender is not a menu item
        mapkit::MapType expected;
    };
    // Tag 7 and a sender without a tag both fall back to the standard map. Each follows a
    // different style, so the fallback is seen as a change and not as a value left over.
    const StyleCase styles[] = {{1, mapkit::MapType::satellite},
                                {5, mapkit::MapType::mutedStandard},
                                {7, mapkit::MapType::standard},
                                {2, mapkit::MapType::hybrid},
                                {std::nullopt, mapkit::MapType::standard}};
    for (const auto& style : styles) {
        // The segmented control stands in as a sender that is not a menu item.
        Ref<foundation::Object> sender = zoom;
        if (style.tag) {
            auto item = make<appkit::MenuItem>();
            item->setTag(*style.tag);
            sender = item;
        }
        controller->changeMapStyle(sender);
        // The action stores the map type in the user defaults; the loop is run before the check so
        // that the map has taken it over.
        settle();
        EXPECT_EQ(defaults[quillet::UserDefaultsKeys::mapViewTypeValue()], style.expected);
        EXPECT_EQ(map->mapType(), style.expected);
    }
    auto styleButton = view<appkit::PopUpButton>("mapStyle");
    // The same change through the real menu, starting from the standard map that the last case
    // left.
    ASSERT_TRUE(driver().choosePopUpItem(styleButton, "Satellite"));
    settle();
    EXPECT_EQ(map->mapType(), mapkit::MapType::satellite);
}

TEST_F(SearchLocationWindowTest, theRegionIsSavedOnCloseAndRestoredByTheNextSheet) {
    present();
    const mapkit::CoordinateRegion region{{-33.9, 18.4}, {3, 3}};
    ASSERT_TRUE(controller->mapView()->setRegion(region));
    // Ending and closing the sheet and dropping the controller makes the next present build a new
    // one, so the region has to come from what was saved.
    host->endSheet(sheet, appkit::modalResponseCancel);
    sheet->close();
    controller = nullptr;
    settle();

    present();
    EXPECT_NEAR(controller->mapView()->region().center.latitude, -33.9, 1e-9);
    EXPECT_NEAR(controller->mapView()->region().span.longitudeDelta, 3, 1e-9);
}

TEST_F(SearchLocationWindowTest, validationFollowsThePredicates) {
    addFavorites({"A"});
    present();
    struct Case {
        const char* action;
        bool enabled;
    };
    // Builds a bare menu item for each action name and asks the controller directly, so a case
    // depends on the controller's state and not on a menu.
    auto check = [&](std::initializer_list<Case> cases) {
        for (const auto& c : cases) {
            auto item = make<appkit::MenuItem>();
            item->setAction(foundation::Selector(c.action));
            EXPECT_EQ(controller->validateMenuItem(item), c.enabled) << c.action;
        }
    };
    // With no place and no selected favourite, searching, moving around the map and cancelling
    // stay available, while actions on a place or a favourite are off.
    check({{"cancelSheet:", true},
           {"applySheet:", false},
           {"searchString:", true},
           {"clickLocation:", true},
           {"mapCenterSelection:", false},
           {"mapZoomIn:", true},
           {"mapZoomToFit:", false},
           {"mapZoomOut:", true},
           {"changeMapStyle:", true},
           {"renameFavorite:", false},
           {"deleteFavorite:", false},
           {"changeDirection:", false},
           {"addToFavorites:", false},
           {"copy:", false}});
    driver().clickRow(view<appkit::TableView>("favorites"), 0);
    // A selected favourite turns on the actions on a place and on a favourite. The direction stays
    // off for it, and adding it again is off because it is already in the list. This governs menu
    // items; a direct call to changeDirection still works on a chosen favourite, as other tests
    // show.
    check({{"applySheet:", true},
           {"mapCenterSelection:", true},
           {"mapZoomToFit:", true},
           {"renameFavorite:", true},
           {"deleteFavorite:", true},
           {"changeDirection:", false},
           {"addToFavorites:", false}});
}

TEST_F(SearchLocationWindowTest, favouritesAddRenameDeleteAndPersist) {
    present();
    auto table = view<appkit::TableView>("favorites");
    EXPECT_EQ(table->numberOfRows(), 0);

    // A place without a name is added at the end with the empty name, shown as untitled.
    addFavorites({"Home"});
    EXPECT_EQ(favoriteTitles(), (std::vector<std::string>{"Home"}));
    EXPECT_FALSE(view<appkit::TextField>("favoritesTitle")->isHidden());
    EXPECT_TRUE(view<appkit::View>("favoritesPlaceholder")->isHidden());
    driver().clickRow(table, 0);
    // Without this step the place would still be the selected favourite. The slider has not been
    // moved, so the call serves to detach the place before it is added.
    controller->changeDirection(view<appkit::Slider>("direction")); // a chosen place no longer the favourite
    ASSERT_TRUE(controller->location());
    controller->addToFavorites(nullptr);
    ASSERT_EQ(LocationManager::shared()->count(), 2u);
    EXPECT_EQ(LocationManager::shared()->items()[1]->name(), "");
    EXPECT_EQ(favoriteTitles(), (std::vector<std::string>{"Home", "Untitled Place"}));

    // Rename in place: the cell's field takes the focus and the name is stored when editing ends.
    driver().clickRow(table, 1);
    // Renaming acts on the selected favourite, so the click on the row must have reached the
    // manager first.
    ASSERT_TRUE(LocationManager::shared()->selectedItem());
    controller->renameFavorite(nullptr);
    auto cell =
        std::dynamic_pointer_cast<velloran::LocationItemNameTableCellView>(table->viewAt(0, 1, false));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver().type(cell->textTextField(), "Office"));
    EXPECT_EQ(LocationManager::shared()->items()[1]->name(), "Office");
    EXPECT_EQ(favoriteTitles(), (std::vector<std::string>{"Home", "Office"}));

    // Ending an edit without a change writes nothing.
    const auto store = LocationManager::shared()->storagePath();
    // With the file gone, a write would bring it back, so its absence after the edit proves that
    // nothing was saved.
    std::filesystem::remove(store);
    controller->renameFavorite(nullptr);
    ASSERT_TRUE(driver().type(cell->textTextField(), "Office"));
    EXPECT_FALSE(std::filesystem::exists(store));
    // Clearing the name stores the empty name.
    ASSERT_TRUE(driver().type(cell->textTextField(), ""));
    EXPECT_EQ(LocationManager::shared()->items()[1]->name(), "");
    EXPECT_EQ(favoriteTitles()[1], "Untitled Place");
    // Puts the name back, which also writes the store again after the file was removed above.
    ASSERT_TRUE(driver().type(cell->textTextField(), "Office"));

    // Deselecting all clears the manager's selection but keeps the place.
    const auto chosen = controller->location();
    // The place is remembered before the deselection, so the comparison below is with the same
    // location as before.
    table->deselectAll();
    EXPECT_FALSE(LocationManager::shared()->selectedItem());
    EXPECT_EQ(controller->location(), chosen);
    EXPECT_FALSE(controller->canDeleteFavorite());

    // Delete, and what is saved is what a new manager reads.
    driver().clickRow(table, 0);
    // Deleting needs a selected favourite, and row 0 is "Home", so "Office" is left.
    controller->deleteFavorite(nullptr);
    EXPECT_EQ(favoriteTitles(), (std::vector<std::string>{"Office"}));
    // A second manager on the same path starts empty and knows just what the file holds, as after
    // a restart of the program.
    auto restarted = make<LocationManager>(store);
    restarted->load();
    ASSERT_EQ(restarted->count(), 1u);
    EXPECT_EQ(restarted->items()[0]->name(), "Office");
    EXPECT_EQ(restarted->items()[0]->location(), LocationManager::shared()->items()[0]->location());
}

TEST_F(SearchLocationWindowTest, dragReordersBetweenRowsOnlyAndTheTableFollowsTheManager) {
    addFavorites({"A", "B", "C", "D"});
    present();
    auto table = view<appkit::TableView>("favorites");
    EXPECT_EQ(favoriteTitles(), (std::vector<std::string>{"A", "B", "C", "D"}));

    // A drop onto a row is refused, and the order has to stay as it was.
    EXPECT_FALSE(
        driver().dragRows(table, foundation::IndexSet(0), table, 2, appkit::TableViewDropOperation::on));
    EXPECT_EQ(favoriteTitles(), (std::vector<std::string>{"A", "B", "C", "D"}));

    // The target counts rows as they stand before the move: row 0 goes into the gap before row 3,
    // so A lands at index 2 and the order is B, C, A, D.
    ASSERT_TRUE(
        driver().dragRows(table, foundation::IndexSet(0), table, 3, appkit::TableViewDropOperation::above));
    EXPECT_EQ(favoriteTitles(), (std::vector<std::string>{"B", "C", "A", "D"}));
    std::vector<std::string> names;
    // The manager's own order is checked too, since the table could show the right order without
    // the favourites having moved.
    for (const auto& item : LocationManager::shared()->items())
        names.push_back(item->name());
    EXPECT_EQ(names, (std::vector<std::string>{"B", "C", "A", "D"}));

    ASSERT_TRUE(
        driver().dragRows(table, foundation::IndexSet(3), table, 0, appkit::TableViewDropOperation::above));
    EXPECT_EQ(favoriteTitles(), (std::vector<std::string>{"D", "B", "C", "A"}));
}

// Favourite places whose store could not be read were put aside: the sheet says so, and where, when it
// first opens, and never again.
TEST_F(SearchLocationWindowTest, aStoreSetAsideIsToldWhenTheSheetOpens) {
    // Taking a notice removes it, so this discards one left by an earlier test and the one seen
    // later must come from the load below.
    ledgerine::StoreNotices::take(ledgerine::StoreNotices::Store::places);
    const std::string path = LocationManager::shared()->storagePath();
    // The folder may not exist yet, and opening the stream would then fail without an error here.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is closed at the end of this statement, so the unreadable text is in
    // the file before load reads it.
    std::ofstream(path, std::ios::binary) << "{ not places";
    LocationManager::shared()->load();
    std::string message, informative;
    // The answer has to be in place before the sheet opens, because opening it is what brings up
    // the alert. If no alert came, both strings would stay empty and the checks below would fail.
    driver().answerNext([&](const appkit::ModalRequest& request) {
        auto alert = std::dynamic_pointer_cast<appkit::Alert>(request.source);
        ASSERT_TRUE(alert);
        message = alert->messageText();
        informative = alert->informativeText();
        alert->respond(appkit::alertFirstButtonReturn);
    });
    present();
    settle();
    EXPECT_EQ(message, "A list could not be read, and was put aside.");
    // The alert has to name the file that was put aside, which is the store's path with ".bad"
    // added.
    EXPECT_NE(informative.find(path + ".bad"), std::string::npos) << informative;
    // The sheet has already taken the notice, so there is none left for another sheet to show.
    EXPECT_EQ(ledgerine::StoreNotices::take(ledgerine::StoreNotices::Store::places), std::nullopt);
}

// A rename that would make the store larger than it can read back is not kept: the list goes back to what
// the store holds, and the sheet says why.
TEST_F(SearchLocationWindowTest, aChangeTheStoreCannotHoldIsUndoneWithAnAlert) {
    // The bulk sits in a place's own name, which the table does not show, so that one more long name is
    // too much for the store.
    auto archive = place(20, 5, std::string(16 * 1024 * 1024 - 32 * 1024, 'a'));
    ASSERT_TRUE(LocationManager::shared()->insertItems(
        {make<LocationItem>("Home", place(10, 5)), make<LocationItem>("Archive", archive)}, 0));
    // Writes the store at its largest accepted state, and the text read back next is the reference
    // for the comparison after the refused rename.
    LocationManager::shared()->save();
    const std::string store = LocationManager::shared()->storagePath();
    const std::string saved = fileText(store);
    present();
    auto table = view<appkit::TableView>("favorites");
    driver().clickRow(table, 0);
    controller->renameFavorite(nullptr);
    auto cell =
        std::dynamic_pointer_cast<velloran::LocationItemNameTableCellView>(table->viewAt(0, 0, false));
    ASSERT_TRUE(cell);
    std::string message, informative, button;
    // Registered before the rename, since the alert comes up as a result of ending the edit. The
    // texts are copied out before the response ends the alert.
    driver().answerNext([&](const appkit::ModalRequest& request) {
        auto alert = std::dynamic_pointer_cast<appkit::Alert>(request.source);
        ASSERT_TRUE(alert);
        EXPECT_TRUE(request.kind == appkit::ModalRequest::Kind::sheet &&
                    alert->window()->sheetParent() == sheet)
            << "the alert is a sheet on the window that made the change";
        message = alert->messageText();
        informative = alert->informativeText();
        button = alert->buttons().at(0)->title();
        alert->respond(appkit::alertFirstButtonReturn);
    });
    // The location name is 32 KiB short of 16 MiB. This name adds 64 KiB, so together they pass 16
    // MiB by 32 KiB, and the store can no longer hold both.
    ASSERT_TRUE(driver().type(cell->textTextField(), std::string(64 * 1024, 'h')));
    settle();
    EXPECT_EQ(message, "The change to the favourite places is undone.");
    EXPECT_NE(informative.find("more than their store can read back"), std::string::npos) << informative;
    EXPECT_EQ(button, "OK");
    // No answer is left waiting, so the alert really came up and used the one prepared above.
    EXPECT_EQ(driver().pendingAnswers(), 0u);
    // Compared whole, so that a failure does not print the long name.
    EXPECT_TRUE(favoriteTitles() == (std::vector<std::string>{"Home", "Archive"}));
    ASSERT_EQ(LocationManager::shared()->count(), 2u);
    EXPECT_TRUE(LocationManager::shared()->items()[0]->name() == "Home");
    // The large location has to survive as well: going back must restore the whole list and not
    // just the renamed entry.
    EXPECT_EQ(LocationManager::shared()->items()[1]->location(), archive);
    EXPECT_TRUE(fileText(store) == saved) << "the store is left as it was";

    // The list goes on from what the store holds: the next change is saved.
    driver().clickRow(table, 1);
    controller->deleteFavorite(nullptr);
    // The file is read by a separate manager, which shows that saving works again after the
    // refused change.
    auto restarted = make<LocationManager>(store);
    restarted->load();
    ASSERT_EQ(restarted->count(), 1u);
    EXPECT_EQ(restarted->items()[0]->name(), "Home");
}

} // namespace
