/*
 * Exercises a location search engine and the search field built for the same purpose. Some engine
 * tests use a subclass that merely records requests, so the test picks the order in which they are
 * answered; the others search the installed place list and are skipped without it. Searches run
 * asynchronously, so the driver pumps the loop until a condition holds. Callbacks append short
 * strings to a list, and comparing that list checks the order of events as well as their content.
 */
#include <VelloranForPhotos/location/LocationSearchEngine.h>
#include <VelloranForPhotos/location/SearchLocationField.h>

#include <testkit/UITest.h>

#include <mapkit/Gazetteer.h>

#include <appkit/View.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include <optional>
#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;
using velloran::LocationSearchEngine;
using velloran::SearchLocationField;

namespace {

// Records the searches it is asked to run; the test decides when and how each one finishes.
class ScriptedEngine : public LocationSearchEngine {
    VL_OBJECT(ScriptedEngine, LocationSearchEngine)
public:
    struct Request {
        std::string text;
        std::uint64_t generation;
    };
    // The searches run on the engine's own queue.
    std::vector<Request> requests() const {
        // Returns a copy taken under the lock, so a caller can walk it while the engine's queue
        // appends another request.
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // Answers the recorded request at this index, and no place name means that nothing was found.
    // The generation passed back is the one the request came with, which is how a late answer to
    // an older search can be told from the newest. An index beyond the recorded requests throws
    // from at().
    void finish(std::size_t request, std::optional<std::string> placeName) {
        std::optional<mapkit::Placemark> placemark;
        if (placeName) {
            placemark.emplace();
            placemark->name = placeName;
        }
        finishSearch(std::move(placemark), requests().at(request).generation);
    }

protected:
    ScriptedEngine() = default;
    // Records the request and returns without an answer, so the engine stays in its searching
    // state until the test calls finish.
    void search(const std::string& text, std::uint64_t generation) override {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({text, generation});
    }

private:
    // Guards m_requests, which is written on the engine's queue and read by the test. It is
    // mutable because the const requests() has to lock it.
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};

// What the owner sees through the two callbacks, in order.
struct Watcher {
    std::vector<std::string> events;

    // Both callbacks hold this watcher and the engine by reference, so the two must exist whenever
    // a callback runs. A placemark event carries an extra "searching:" if the engine is still
    // busy, so an expected "placemark:Nantes" also proves that the engine was idle by then.
    void watch(LocationSearchEngine& engine) {
        engine.registerOnStateChange(
            [this, &engine] { events.push_back(engine.isSearching() ? "state:searching" : "state:idle"); });
        engine.registerOnPlacemarkChange([this, &engine] {
            const auto& placemark = engine.placemark();
            events.push_back(std::string("placemark:") + (engine.isSearching() ? "searching:" : "") +
                             (placemark && placemark->name ? *placemark->name : "none"));
        });
    }
};

bool gazetteerInstalled() {
    return mapkit::Gazetteer::shared() != nullptr;
}

class LocationSearchEngineTest : public testkit::UITest {
protected:
    // Runs the engine's queue and the main loop until the engine is idle again.
    bool waitUntilIdle(LocationSearchEngine& engine) {
        return driver().pumpUntil([&] { return !engine.isSearching(); }, 30);
    }
};

TEST_F(LocationSearchEngineTest, blankTextStartsNothingAndTheSameTextTwiceRunsOnce) {
    auto engine = make<ScriptedEngine>();
    Watcher watcher;
    watcher.watch(*engine);

    engine->reloadPlacemark("   \n");
    EXPECT_FALSE(engine->isSearching());
    EXPECT_TRUE(watcher.events.empty());

    // Each search is queued after the one before has run, so none is cancelled before it starts.
    for (const char* text : {"A", "A", "B", "A"}) {
        // For the second "A" the last recorded request already has that text, so the wait ends at
        // once and no new request is needed.
        engine->reloadPlacemark(text);
        ASSERT_TRUE(driver().pumpUntil(
            [&] { return !engine->requests().empty() && engine->requests().back().text == text; }));
    }
    std::vector<std::string> texts;
    for (const auto& request : engine->requests())
        texts.push_back(request.text);
    // An immediate repeat is dropped, but "A" runs again after "B": the comparison is with the
    // latest text, not with all earlier ones.
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "A"}));
    ASSERT_TRUE(engine->userInput());
    EXPECT_EQ(*engine->userInput(), "A");
}

TEST_F(LocationSearchEngineTest, onlyTheNewestSearchFinishesStateFirstThenPlacemark) {
    auto engine = make<ScriptedEngine>();
    Watcher watcher;
    watcher.watch(*engine);
    engine->reloadPlacemark("Lyon");
    // Waiting for the first request to be recorded makes sure that both searches exist, each with
    // its own generation, before the older one is answered.
    ASSERT_TRUE(driver().pumpUntil([&] { return engine->requests().size() == 1; }));
    engine->reloadPlacemark("Nantes");
    ASSERT_TRUE(driver().pumpUntil([&] { return engine->requests().size() == 2; }));

    // The older search answers last-but-one: its place must not replace what the user asked for now.
    engine->finish(0, "Lyon");
    EXPECT_TRUE(engine->isSearching());
    EXPECT_FALSE(engine->placemark());

    engine->finish(1, "Nantes");
    EXPECT_FALSE(engine->isSearching());
    // Starting the second search reports the searching state again although the engine was already
    // busy. The answer to the older search adds no event at all.
    EXPECT_EQ(watcher.events, (std::vector<std::string>{"state:searching", "state:searching", "state:idle",
                                                        "placemark:Nantes"}));

    // A later search that finds nothing clears the place.
    engine->reloadPlacemark("Nowhere");
    ASSERT_TRUE(driver().pumpUntil([&] { return engine->requests().size() == 3; }));
    engine->finish(2, std::nullopt);
    EXPECT_FALSE(engine->placemark());
    EXPECT_EQ(watcher.events.back(), "placemark:none");
}

TEST_F(LocationSearchEngineTest, coordinatesAreReverseGeocodedAndNamesSearched) {
    if (!gazetteerInstalled()) GTEST_SKIP() << "the place list is not installed (scripts/setup)";
    struct Case {
        const char* text;
        std::optional<std::string> place;
    };
    // The first two texts are the same point: 36.270 minutes / 60 = 0.6045 degrees and 26.640 / 60
    // = 0.4440, giving 43.6045, 1.4440.
    const Case cases[] = {
        {"43.6045 1.4440", "Toulouse"}, {"N 43°36.270’, E 1°26.640’", "Toulouse"},
        {"Toulouse", "Toulouse"},       {"0 -30", std::nullopt}, // mid-Atlantic: nothing within reach
        {"xqzvwk jjjq", std::nullopt},                           // no such place
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new engine for each case keeps a place found by the case before from satisfying the
        // checks.
        auto engine = make<LocationSearchEngine>();
        engine->reloadPlacemark(c.text);
        ASSERT_TRUE(waitUntilIdle(*engine));
        if (!c.place) {
            EXPECT_FALSE(engine->placemark());
            continue;
        }
        ASSERT_TRUE(engine->placemark());
        EXPECT_EQ(engine->placemark()->locality, c.place);
        EXPECT_EQ(engine->placemark()->isoCountryCode, std::optional<std::string>("FR"));
    }
}

TEST_F(LocationSearchEngineTest, fieldSelectsTheFirstPlaceAndABlankSearchKeepsIt) {
    if (!gazetteerInstalled()) GTEST_SKIP() << "the place list is not installed (scripts/setup)";
    auto field = make<SearchLocationField>(graphics::Rect(0, 0, 200, 24));
    std::vector<std::string> events;
    field->setOnStateChange(
        [&](SearchLocationField& f) { events.push_back(f.isProcessing() ? "busy" : "idle"); });
    field->setOnSelectionChange([&](SearchLocationField& f) {
        events.push_back("selected:" +
                         (f.selectedMapItem() ? f.selectedMapItem()->name.value_or("?") : "none"));
    });
    // The field is its own target, so its action comes back to the field itself.
    EXPECT_EQ(field->target(), field);
    EXPECT_EQ(field->action(), foundation::Selector("searchLocation:"));

    // Typed as a person types it: the field searches as the text changes, with no Return.
    auto window = make<appkit::Window>(graphics::Rect{0, 0, 300, 100}, appkit::windowStyle::standard);
    window->contentView()->addSubview(field);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(driver().type(field, "zurich", testkit::Driver::Editing::keepEditing));
    ASSERT_TRUE(driver().pumpUntil([&] { return !field->isProcessing(); }, 30));
    ASSERT_TRUE(field->searchResponse());
    // Several places match, so the selection checked next is a choice among them and not the sole
    // result.
    EXPECT_GT(field->searchResponse()->mapItems.size(), 1u);
    ASSERT_TRUE(field->selectedMapItem());
    EXPECT_EQ(field->selectedMapItem()->name, std::optional<std::string>("Zürich"));
    // An idle report comes before the busy one, and the selection is reported after the field is
    // idle again.
    EXPECT_EQ(events, (std::vector<std::string>{"idle", "busy", "idle", "selected:Zürich"}));

    events.clear();
    field->runLocalSearch("  ");
    // A blank search reports the idle state but no selection change, and the earlier place stays
    // selected.
    EXPECT_EQ(events, (std::vector<std::string>{"idle"}));
    ASSERT_TRUE(field->selectedMapItem());
    EXPECT_EQ(field->selectedMapItem()->name, std::optional<std::string>("Zürich"));

    // A new search cancels the running one; only the new one selects.
    events.clear();
    field->runLocalSearch("Marseille");
    auto first = field->localSearch();
    field->runLocalSearch("Bordeaux");
    // A different search object shows that the second call replaced the running search and did not
    // reuse it.
    EXPECT_NE(field->localSearch(), first);
    ASSERT_TRUE(driver().pumpUntil([&] { return !field->isProcessing(); }, 30));
    // Lets events still waiting in the loop arrive, so that a late answer from the cancelled
    // search would show up in the counts below.
    settle();
    EXPECT_EQ(field->selectedMapItem()->name, std::optional<std::string>("Bordeaux"));
    EXPECT_EQ(std::count(events.begin(), events.end(), "selected:Bordeaux"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "selected:Marseille"), 0);

    // No result: no selection.
    field->runLocalSearch("xqzvwk jjjq");
    // The previous search left Bordeaux selected, so an empty selection afterwards shows that a
    // search without results clears it, unlike a blank one.
    ASSERT_TRUE(driver().pumpUntil([&] { return !field->isProcessing(); }, 30));
    EXPECT_FALSE(field->selectedMapItem());
}

} // namespace
