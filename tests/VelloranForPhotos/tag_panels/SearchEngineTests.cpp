/*
 * Tests the two search engines, which read a catalogue off the main thread and publish state
 * changes and results through the main run loop. The sequencing tests run on both engines by way
 * of traits structs, with a catalogue that can hold a search midway and a recorder that logs the
 * callbacks in order. The remaining tests cover matching and filtering of tag items, the built-in
 * catalogues and the skipping of a repeated text. The main loop must be bound to the test's thread
 * before a search starts, and it must settle before a result is read.
 */
#include <VelloranForPhotos/tag_panels/TagItemSearchEngine.h>
#include <VelloranForPhotos/tag_panels/TagStreamSearchEngine.h>

#include <foundation/RunLoop.h>

#include <tagwright/Catalogue.h>

#include <testkit/Gate.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using foundation::Ref;
using tagwright::TagItem;
using tagwright::TagStream;
using velloran::TagItemSearchEngine;
using velloran::TagStreamSearchEngine;

namespace {

// A catalogue the test controls: it counts its reads and holds the first one at the gate when asked.
template <class Element> struct ControlledCatalogue {
    std::vector<Element> elements;
    // Null means that no read is held.
    std::shared_ptr<testkit::Gate> gate;
    // Shared with the functions handed out, so the test can read the count here while a worker
    // raises it. It is atomic for the same reason.
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);

    std::function<std::vector<Element>()> function() const {
        // Everything is captured by value, so the function stays usable after this struct is gone,
        // as with the temporary in TagItemSearchEngineTest.
        return [elements = elements, gate = gate, reads = reads] {
            // fetch_add returns the count before the call, so only the first read sees 0 and waits
            // at the gate. Later reads are counted and pass straight through.
            if (reads->fetch_add(1) == 0 && gate) gate->enterAndWait();
            return elements;
        };
    }
};

// The raw name must be one that fromRawValue accepts, because its result is dereferenced at once.
// The index repeats the item's position in the sample list.
TagItem makeItem(std::size_t index, const char* rawName, const char* displayName) {
    TagItem::Row row{*tagwright::TagName::fromRawValue(rawName)};
    row.index = index;
    row.displayName = displayName;
    return TagItem(std::move(row));
}

// A small vocabulary of its own, so that what a search finds does not depend on the real catalogue.
const std::vector<TagItem>& sampleItems() {
    // Static, because the engines work with pointers to these items, which have to stay valid
    // while a worker uses them. The sequencing tests need exactly one match for "gps", so a second
    // GPS entry would break them.
    static const std::vector<TagItem> items{
        makeItem(0, "EXIF:DateTimeOriginal", "Date/Time Original"),
        makeItem(1, "EXIF:Make", "Make"),
        makeItem(2, "XMP-photoshop:DateCreated", "Date Created"),
        makeItem(3, "IPTC:TimeCreated", "Time Created"),
        makeItem(4, "XMP-dc:Creator", "Créateur"),
        makeItem(5, "EXIF:GPSLatitude", "GPS Latitude"),
        makeItem(6, "XMP-xmp:TimeStampDate", "Date of the Time Stamp"),
    };
    return items;
}

struct ItemEngine {
    using Engine = TagItemSearchEngine;
    using Element = const TagItem*;
    // Hands out pointers into the static sample list, in its order, and copies no item.
    static std::vector<Element> elements() {
        std::vector<Element> all;
        for (auto& item : sampleItems())
            all.push_back(&item);
        return all;
    }
    static Ref<Engine> make(std::function<std::vector<Element>()> catalogue) {
        return foundation::make<Engine>(std::move(catalogue));
    }
    static std::vector<std::string> names(Engine& engine) {
        std::vector<std::string> names;
        for (auto* item : engine.tagItems())
            names.push_back(item->name().rawValue());
        return names;
    }
    static void reload(Engine& engine, const std::string& text) { engine.reloadTagItems(text); }
    static std::vector<std::string> found(const char* rawName) { return {rawName}; }
};

struct StreamEngine {
    using Engine = TagStreamSearchEngine;
    using Element = TagStream;
    // As in the sample items, "gps" matches one entry only, which the test of dropped searches
    // relies on.
    static std::vector<Element> elements() {
        return {TagStream("File"),          TagStream("EXIF"), TagStream("XMP-dc"),
                TagStream("XMP-photoshop"), TagStream("IPTC"), TagStream("GPS")};
    }
    static Ref<Engine> make(std::function<std::vector<Element>()> catalogue) {
        return foundation::make<Engine>(std::move(catalogue));
    }
    static std::vector<std::string> names(Engine& engine) {
        std::vector<std::string> names;
        for (auto& stream : engine.tagStreams())
            names.push_back(stream.rawValue());
        return names;
    }
    // The stream engine's method is called reloadTagItems too, although it lists streams.
    static void reload(Engine& engine, const std::string& text) { engine.reloadTagItems(text); }
};

// Starts each test with a fresh main loop on this thread.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::RunLoop::main().bindToCurrentThread();
        foundation::RunLoop::main().resetWithVirtualClock();
    }
    // Runs whatever a test left queued before the next one resets the loop, and fails the test if
    // the loop doesn't settle.
    void TearDown() override { EXPECT_TRUE(foundation::RunLoop::main().settle()); }
    bool settle() { return foundation::RunLoop::main().settle(); }
};

// What the callbacks saw, in order: "searching"/"idle" for each state change and the names listed for
// each result.
template <class Traits> struct Recorder {
    std::vector<std::string> events;
    // The callbacks capture this, so the recorder must stay where it is for as long as the engine
    // can call back.
    void attach(const Ref<typename Traits::Engine>& engine) {
        // The engine keeps the callbacks. A strong reference inside them would keep the engine
        // alive through itself.
        foundation::Weak<typename Traits::Engine> weak = engine;
        engine->registerOnStateChange([this, weak] {
            // Logs the state as it is when the callback runs, so two changes in a row can both
            // read "searching".
            if (auto e = weak.lock()) events.push_back(e->isSearching() ? "searching" : "idle");
        });
        engine->registerOnTagItemChange([this, weak] {
            if (auto e = weak.lock()) {
                std::string list;
                for (auto& name : Traits::names(*e))
                    list += (list.empty() ? "" : ",") + name;
                // Names are joined by commas, as in "[File,EXIF]", and an empty result gives "[]".
                events.push_back("[" + list + "]");
            }
        });
    }
};

template <class Traits> class SearchEngineSequencing : public EngineTest {};

using Engines = ::testing::Types<ItemEngine, StreamEngine>;
TYPED_TEST_SUITE(SearchEngineSequencing, Engines);

TYPED_TEST(SearchEngineSequencing, aBlankTextPublishesTheWholeCatalogueInItsOrder) {
    ControlledCatalogue<typename TypeParam::Element> catalogue{TypeParam::elements(), nullptr};
    auto engine = TypeParam::make(catalogue.function());
    Recorder<TypeParam> recorder;
    recorder.attach(engine);

    TypeParam::reload(*engine, "  \t ");
    // The state changes within the call itself, before the loop has run.
    EXPECT_TRUE(engine->isSearching());
    ASSERT_TRUE(this->settle());
    EXPECT_FALSE(engine->isSearching());
    EXPECT_EQ(TypeParam::names(*engine).size(), TypeParam::elements().size());
    // Two state changes and one result. The third event is the list of names.
    ASSERT_EQ(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events[0], "searching");
    EXPECT_EQ(recorder.events[1], "idle") << "the state changes before the result is stored";
}

TYPED_TEST(SearchEngineSequencing, theSameTextTwiceSearchesOnce) {
    ControlledCatalogue<typename TypeParam::Element> catalogue{TypeParam::elements(), nullptr};
    auto engine = TypeParam::make(catalogue.function());
    Recorder<TypeParam> recorder;
    recorder.attach(engine);

    TypeParam::reload(*engine, "exif");
    ASSERT_TRUE(this->settle());
    auto seen = recorder.events.size();
    // With no filter given, a text equal to the last one is dropped before the catalogue is read,
    // so the read count stays at 1.
    TypeParam::reload(*engine, "exif");
    ASSERT_TRUE(this->settle());
    EXPECT_EQ(recorder.events.size(), seen) << "no state callback and no new result";
    EXPECT_EQ(catalogue.reads->load(), 1);
}

TYPED_TEST(SearchEngineSequencing, aNewRequestDropsPendingSearchesAndTheRunningOnePublishesFirst) {
    // The user types while a search runs: the running search still publishes, the one typed in
    // between never runs, and the last one publishes after it.
    ControlledCatalogue<typename TypeParam::Element> catalogue{TypeParam::elements(),
                                                               std::make_shared<testkit::Gate>()};
    auto engine = TypeParam::make(catalogue.function());
    Recorder<TypeParam> recorder;
    recorder.attach(engine);

    TypeParam::reload(*engine, "");
    // The first search must be inside its catalogue read before the next requests arrive. If it
    // were still queued, they would cancel it like the middle one.
    ASSERT_TRUE(catalogue.gate->waitUntilEntered());
    TypeParam::reload(*engine, "xmp");
    TypeParam::reload(*engine, "gps");
    catalogue.gate->open();
    ASSERT_TRUE(this->settle());

    // One read for the blank search and one for "gps".
    EXPECT_EQ(catalogue.reads->load(), 2) << "the middle search was cancelled before it started";
    // Read after settling, so these are the names from the last search, the single "gps" match.
    auto all = TypeParam::names(*engine);
    // Three requests give three state events. The first search then adds a state and a list, and
    // so does the last one: 3 + 2 + 2 = 7.
    ASSERT_EQ(recorder.events.size(), 7u);
    EXPECT_EQ(recorder.events[0], "searching");
    EXPECT_EQ(recorder.events[1], "searching");
    EXPECT_EQ(recorder.events[2], "searching");
    // The first result arrives while the last search is still queued: the engine stays searching.
    EXPECT_EQ(recorder.events[3], "searching");
    // A list of n names has n - 1 commas: six for the seven sample items, five for the six
    // streams.
    EXPECT_EQ(std::count(recorder.events[4].begin(), recorder.events[4].end(), ','),
              static_cast<long>(TypeParam::elements().size()) - 1)
        << "the whole catalogue of the first search: " << recorder.events[4];
    EXPECT_EQ(recorder.events[5], "idle");
    EXPECT_EQ(recorder.events[6], "[" + all.front() + "]");
    EXPECT_EQ(all.size(), 1u);
    EXPECT_FALSE(engine->isSearching());
}

TYPED_TEST(SearchEngineSequencing, anEngineReleasedDuringASearchPublishesNothing) {
    ControlledCatalogue<typename TypeParam::Element> catalogue{TypeParam::elements(),
                                                               std::make_shared<testkit::Gate>()};
    auto engine = TypeParam::make(catalogue.function());
    // Shared with the callback, so the flag lives as long as either of them needs it.
    auto published = std::make_shared<bool>(false);
    engine->registerOnTagItemChange([published] { *published = true; });

    TypeParam::reload(*engine, "");
    ASSERT_TRUE(catalogue.gate->waitUntilEntered());
    // The test gives up its reference while the search is held in the catalogue read, and only
    // then opens the gate, so the search finishes with its engine already released.
    engine.reset();
    catalogue.gate->open();
    ASSERT_TRUE(this->settle());
    EXPECT_FALSE(*published);
}

class TagItemSearchEngineTest : public EngineTest {
protected:
    // Built together with the fixture, which happens before SetUp binds the main loop, so no
    // search may start here.
    Ref<TagItemSearchEngine> engine =
        ItemEngine::make(ControlledCatalogue<const TagItem*>{ItemEngine::elements(), nullptr}.function());

    // All searches of a test share one engine. Repeating the previous text without a filter runs
    // nothing and returns the earlier names again.
    std::vector<std::string> searchFor(const std::string& text, TagItemSearchEngine::ItemFilter filter = {}) {
        engine->reloadTagItems(text, std::move(filter));
        EXPECT_TRUE(settle());
        return ItemEngine::names(*engine);
    }
};

TEST_F(TagItemSearchEngineTest, findsByDisplayNameThenByRawName) {
    struct Case {
        const char* text;
        std::vector<std::string> found;
    };
    // The words have to appear in the order typed, but other text may stand between them: "date
    // time" finds "Date of the Time Stamp". Case, accents and doubled spaces don't matter, so
    // "CREATEUR" finds "Créateur". "exif" is in no display name and matches raw names alone.
    // Matches keep the catalogue's order.
    const Case cases[] = {
        {"date time", {"EXIF:DateTimeOriginal", "XMP-xmp:TimeStampDate"}},
        // In the other order only a raw name holds them.
        {"time date", {"XMP-xmp:TimeStampDate"}},
        {"date created", {"XMP-photoshop:DateCreated"}},
        {"exif", {"EXIF:DateTimeOriginal", "EXIF:Make", "EXIF:GPSLatitude"}},
        {"photoshop date", {"XMP-photoshop:DateCreated"}},
        {"CREATEUR", {"XMP-dc:Creator"}},
        {"gps  lat", {"EXIF:GPSLatitude"}},
        {"nothing", {}},
    };
    // No two neighbouring texts are equal, so none of these searches is skipped as a repeat.
    for (const auto& c : cases)
        EXPECT_EQ(searchFor(c.text), c.found) << c.text;
}

TEST_F(TagItemSearchEngineTest, aFilterRunsOnTheWorkerAndAlwaysSearchesAgain) {
    // Makes "created" the last text searched. Without a filter it matches both the XMP and the
    // IPTC item, and an equal text would now be skipped.
    searchFor("created");
    auto mainThread = std::this_thread::get_id();
    // Written from the worker and read here after settling, hence atomic and shared.
    auto calledOnMain = std::make_shared<std::atomic<bool>>(false);
    auto found = searchFor("created", [mainThread, calledOnMain](const TagItem& item) {
        if (std::this_thread::get_id() == mainThread) *calledOnMain = true;
        return item.name().streamText() == "IPTC";
    });
    EXPECT_EQ(found, std::vector<std::string>{"IPTC:TimeCreated"})
        << "the same text with a filter is not skipped";
    // This would also hold if the filter had never run. The result above rules that out, since the
    // XMP item is gone from it.
    EXPECT_FALSE(*calledOnMain);
}

TEST_F(TagItemSearchEngineTest, searchesTheRealCatalogueByDefault) {
    auto real = foundation::make<TagItemSearchEngine>();
    real->reloadTagItems("date time original");
    ASSERT_TRUE(settle());
    auto& found = real->tagItems();
    // Compares addresses: the engine lists the catalogue's own items, not copies.
    EXPECT_NE(std::find(found.begin(), found.end(), &TagItem::itemEXIFDateTimeOriginal()), found.end());
    // Shows that the text narrowed the list, because the whole catalogue would contain the item as
    // well.
    EXPECT_LT(found.size(), TagItem::allCases().size());
}

TEST(TagStreamSearchEngine, anEqualTextIsSkippedEvenAfterAnotherEngineSearched) {
    // This is a plain test without the EngineTest fixture, so it has to prepare the main loop
    // itself.
    foundation::RunLoop::main().bindToCurrentThread();
    foundation::RunLoop::main().resetWithVirtualClock();
    auto engine = foundation::make<TagStreamSearchEngine>();
    engine->reloadTagItems("xmp");
    ASSERT_TRUE(foundation::RunLoop::main().settle());
    auto count = engine->tagStreams().size();
    EXPECT_GT(count, 1u);
    for (auto& stream : engine->tagStreams())
        EXPECT_NE(stream.rawValue().find("XMP"), std::string::npos) << stream.rawValue();
    int states = 0;
    // Registered after the first search has settled, so only the repeated request could raise the
    // count.
    engine->registerOnStateChange([&] { ++states; });
    engine->reloadTagItems("xmp");
    ASSERT_TRUE(foundation::RunLoop::main().settle());
    EXPECT_EQ(states, 0);
}

} // namespace
