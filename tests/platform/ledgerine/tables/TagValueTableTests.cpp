#include <ledgerine/tables/TagValueTable.h>

#include "LedgerineTestSupport.h"

#include <ledgerine/tagsets/TagSetManager.h>

#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <any>
#include <thread>

namespace tag_value_table_tests {

using namespace ledgerine;
using namespace ledgerine::testing;
using Domain = TagSetManager::Domain;
using foundation::IndexSet;
using ReloadType = TagValueTable::ReloadType;

namespace {

// "§Title", or "Raw name=value" ("Raw name@place=value" for a copy) with "*" for edited and "-" for no value,
// "+" for several.
std::vector<std::string> describeContent(const TagValueTable::Content& content) {
    std::vector<std::string> rows;
    for (const auto& entry : content.entries) {
        if (const auto* title = entry.sectionTitle()) {
            rows.push_back("§" + *title);
            continue;
        }
        const auto* row = entry.rowValue();
        std::string text = row->tagName.rawValue() + (row->isCopy() ? "@" + row->location : "") + "=";
        switch (row->value().kind()) {
        case MultiValuedString::Kind::one:
            text += *row->value().oneValue();
            break;
        case MultiValuedString::Kind::several:
            text += "+";
            break;
        case MultiValuedString::Kind::none:
            text += "-";
            break;
        }
        if (row->isEdited) text += "*";
        rows.push_back(text);
    }
    return rows;
}

class TagValueTableTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        TagSetManager::shared()->setTagSet(Domain::images,
                                           makeTagSet({"§Camera", "EXIF:Make", "EXIF:Model", "Future:Tag",
                                                       "§Place", "GPS:GPSLatitude", "§Empty"}));
        photo = foundation::make<FakeTagSource>(std::vector<FakeTagSource::Value>{
            {"EXIF:Make", "Canon"},
            {"XMP-dc:Title", "Harbour"},
            {"EXIF:Artist", "Ann"},
            {"Unknown:Thing", "not in the catalogue"},
            {"IPTC:City", "Brest", true},
        });
        TagValueTable::Request request(Domain::images);
        request.editors = {photo};
        table = foundation::make<TagValueTable>(request);
        observer = foundation::NotificationCenter::defaultCenter().addObserver(
            TagValueTable::didReloadNotification, table, nullptr,
            [this](const foundation::Notification& note) {
                EXPECT_TRUE(foundation::RunLoop::isMainThread());
                reloads.push_back(*TagValueTable::reloadType(note));
            });
    }
    void TearDown() override {
        foundation::NotificationCenter::defaultCenter().removeObserver(observer);
        MainLoopTest::TearDown();
    }

    void apply(const std::function<void(TagValueTable::Request&)>& change) {
        auto request = table->request();
        change(request);
        table->apply(request);
    }

    ScratchFolder scratch;
    foundation::Ref<FakeTagSource> photo;
    foundation::Ref<TagValueTable> table;
    foundation::Ref<foundation::ObserverToken> observer;
    std::vector<ReloadType> reloads;
};

} // namespace

// The user sees the listed tags in the set's order (even without a value), then every other tag of the
// file in the section of its stream; sections with nothing in them are not shown.
TEST_F(TagValueTableTest, showsListedTagsThenTheFilesOtherTagsByStream) {
    EXPECT_EQ(describeContent(table->content()), (std::vector<std::string>{
                                                     "§Camera",
                                                     "EXIF:Make=Canon",
                                                     "EXIF:Model=-",
                                                     "EXIF:Artist=Ann",
                                                     "§Place",
                                                     "GPS:GPSLatitude=-",
                                                     "§XMP",
                                                     "XMP-dc:Title=Harbour",
                                                     "§IPTC",
                                                     "IPTC:City=Brest*",
                                                 }));
    EXPECT_TRUE(reloads.empty()); // the first content comes with the table
}

TEST_F(TagValueTableTest, unlistedTagsJoinASectionTitledLikeTheirFamily) {
    TagSetManager::shared()->setTagSet(Domain::images, makeTagSet({"EXIF:Model", "§xmp", "§Camera",
                                                                   "EXIF:Make", "§Other", "IPTC:Keywords"}));
    foundation::RunLoop::main().drain();
    EXPECT_EQ(describeContent(table->content()), (std::vector<std::string>{
                                                     "EXIF:Model=-",
                                                     "EXIF:Artist=Ann",
                                                     "§xmp",
                                                     "XMP-dc:Title=Harbour",
                                                     "§Camera",
                                                     "EXIF:Make=Canon",
                                                     "§Other",
                                                     "IPTC:Keywords=-",
                                                     "IPTC:City=Brest*",
                                                 }));
    // With no file there is nothing to show, listed tags included.
    apply([](auto& request) { request.editors.clear(); });
    EXPECT_TRUE(table->content().entries.empty());
}

// Each applied request answers with exactly one notice, whose kind lets the view redraw no more than it
// must.
TEST_F(TagValueTableTest, eachAppliedRequestPostsOneReloadOfTheRightKind) {
    struct Step {
        const char* name;
        std::function<void()> act;
        ReloadType expected;
    };
    const Step steps[] = {
        {"select two rows", [&] { apply([](auto& r) {
                                      r.selectedRows = IndexSet{1, 3};
                                  }); },
         ReloadType::selection()},
        {"the same request again", [&] { apply([](auto&) {}); }, ReloadType::selection()},
        {"a changed value before its notice is handled",
         [&] {
             photo->set("EXIF:Make", std::string("Nikon"));
             apply([](auto&) {});
         },
         ReloadType::rows(IndexSet{1})},
        {"a filter",
         [&] {
             apply([](auto& r) {
                 r.filter.valueStateConstraint = TagValueTable::Filter::ValueStateConstraint::with;
             });
         },
         ReloadType::everything()},
        {"the empty filter again", [&] { apply([](auto& r) { r.filter = TagValueTable::Filter(); }); },
         ReloadType::everything()},
        {"another file",
         [&] {
             auto other =
                 foundation::make<FakeTagSource>(std::vector<FakeTagSource::Value>{{"EXIF:Make", "Canon"}});
             apply([&](auto& r) { r.editors.push_back(other); });
         },
         ReloadType::everything()},
        {"a row rule",
         [&] {
             apply([](auto& r) {
                 r.rowContentRule = Identified<TagValueTable::Request::RowContentRule>(
                     [](const auto&) { return std::any(1); });
             });
         },
         ReloadType::everything()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        reloads.clear();
        step.act();
        foundation::RunLoop::main().drain();
        ASSERT_EQ(reloads.size(), 1u);
        EXPECT_EQ(reloads[0], step.expected);
    }
}

// A request's selected rows point into what the table shows as it is applied: a request that changes
// what the rows are built from keeps the same tags selected wherever they now stand and drops those no
// longer shown, while one that only selects reads its rows in the table as it is.
TEST_F(TagValueTableTest, aSelectionFollowsItsTagsAcrossAChangeOfFilterOrFiles) {
    using Filter = TagValueTable::Filter;
    auto second = foundation::make<FakeTagSource>(
        std::vector<FakeTagSource::Value>{{"EXIF:Software", "v1"}, {"EXIF:Artist", "Bo"}});
    const struct {
        const char* label;
        IndexSet selected; // in the table as the fixture shows it
        std::function<void(TagValueTable::Request&)> change;
        std::vector<std::string> names;
    } cases[] = {
        {"a filter keeps the selected tags it still shows",
         IndexSet{1, 3, 9}, // Make, Artist, City
         [](auto& r) { r.filter.tagNameConstraint = Filter::StringConstraint::contains("t"); },
         {"EXIF:Artist", "IPTC:City"}},
        {"a filter that shows none of them selects nothing",
         IndexSet{1, 3},
         [](auto& r) { r.filter.tagNameConstraint = Filter::StringConstraint::contains("City"); },
         {}},
        {"other files keep the tags they show, which moved",
         IndexSet{3, 5}, // Artist, GPS Latitude; the second file's Software comes before the latter
         [&](auto& r) { r.editors = {second}; },
         {"EXIF:Artist", "GPS:GPSLatitude"}},
        {"rows set with the change point into the table shown before it",
         IndexSet{},
         [](auto& r) {
             r.filter.tagNameConstraint = Filter::StringConstraint::contains("t");
             r.selectedRows = IndexSet{1, 2, 3}; // Make, Model, Artist
         },
         {"EXIF:Artist"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        apply([&](auto& r) {
            r.filter = Filter{};
            r.editors = {photo};
        });
        apply([&](auto& r) { r.selectedRows = c.selected; });
        apply(c.change);
        auto content = table->content();
        std::vector<std::string> names;
        for (const auto& name : content.names(content.selectedRows))
            names.push_back(name.rawValue());
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(table->request().selectedRows, content.selectedRows);
    }
}

// The table follows its file: a value change redraws that row, a new tag reloads everything and the
// selection stays on the tags the user selected.
TEST_F(TagValueTableTest, followsValueChangesOfItsFilesFromAnyThread) {
    apply([](auto& r) { r.selectedRows = IndexSet{3, 9}; }); // Artist and City
    reloads.clear();

    std::thread worker([&] { photo->set("EXIF:Artist", std::string("Bo"), true); });
    worker.join();
    EXPECT_TRUE(table->isContentOutdated()); // copying the old value now would copy a stale one
    foundation::RunLoop::main().drain();
    EXPECT_FALSE(table->isContentOutdated());
    ASSERT_EQ(reloads, (std::vector<ReloadType>{ReloadType::rows(IndexSet{3})}));
    EXPECT_EQ(describeContent(table->content())[3], "EXIF:Artist=Bo*");

    reloads.clear();
    photo->set("EXIF:Model", std::string("R5"));    // a listed tag gains a value: same rows
    photo->set("EXIF:Software", std::string("v1")); // an unlisted one appears: rows move
    foundation::RunLoop::main().drain();
    ASSERT_EQ(reloads, (std::vector<ReloadType>{ReloadType::everything()}));
    auto content = table->content();
    EXPECT_EQ(describeContent(content)[4], "EXIF:Software=v1");
    EXPECT_EQ(content.names(content.selectedRows),
              (std::vector<tagwright::TagName>{tag("EXIF:Artist"), tag("IPTC:City")}));
    EXPECT_EQ(table->request().selectedRows, content.selectedRows);

    // A file the table does not show changes nothing.
    reloads.clear();
    auto stranger = foundation::make<FakeTagSource>();
    stranger->set("EXIF:Make", std::string("Leica"));
    foundation::RunLoop::main().drain();
    EXPECT_TRUE(reloads.empty());
}

TEST_F(TagValueTableTest, followsTagSetChangesOfItsDomainOnly) {
    auto& manager = *TagSetManager::shared();
    manager.moveEntryDown(Domain::images, 1);
    manager.renameSection(Domain::images, 4, "Where"); // two edits, one rebuild
    manager.setTagSet(Domain::files, makeTagSet({"EXIF:Artist"}));
    foundation::RunLoop::main().drain();
    ASSERT_EQ(reloads, (std::vector<ReloadType>{ReloadType::everything()}));
    EXPECT_EQ(describeContent(table->content()),
              (std::vector<std::string>{"§Camera", "EXIF:Model=-", "EXIF:Make=Canon", "EXIF:Artist=Ann",
                                        "§Where", "GPS:GPSLatitude=-", "§XMP", "XMP-dc:Title=Harbour",
                                        "§IPTC", "IPTC:City=Brest*"}));
}

// The selection keeps value rows only; its value is what the copy action copies.
TEST_F(TagValueTableTest, selectionValueAndNamesCoverValueRowsOnly) {
    auto second = foundation::make<FakeTagSource>(
        std::vector<FakeTagSource::Value>{{"EXIF:Make", "Canon"}, {"EXIF:Artist", "Bo"}});
    struct Case {
        const char* name;
        std::vector<foundation::Ref<TagValueSource>> editors;
        IndexSet rows;
        MultiValuedString value;
    };
    const Case cases[] = {
        {"nothing selected", {photo}, IndexSet{}, MultiValuedString::none()},
        {"one row", {photo}, IndexSet{1}, MultiValuedString::one("Canon")},
        {"a header and past the end are dropped",
         {photo},
         IndexSet{0, 1, 40},
         MultiValuedString::one("Canon")},
        {"rows that differ", {photo}, IndexSet{1, 3}, MultiValuedString::several({"Canon", "Ann"})},
        {"rows without value", {photo}, IndexSet{2, 5}, MultiValuedString::none()},
        {"a value and no value", {photo}, IndexSet{1, 2}, MultiValuedString::several({"Canon"})},
        {"two files that agree", {photo, second}, IndexSet{1}, MultiValuedString::one("Canon")},
        {"two files that differ", {photo, second}, IndexSet{3}, MultiValuedString::several({"Ann", "Bo"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        apply([&](auto& r) {
            r.editors = c.editors;
            r.selectedRows = c.rows;
        });
        auto content = table->content();
        EXPECT_EQ(content.selectionValue, c.value);
        for (auto row : content.selectedRows)
            EXPECT_TRUE(content.entries[row].isRow());
    }
    auto content = table->content();
    IndexSet all(foundation::Range{0, content.entries.size() + 3});
    EXPECT_EQ(content.names(all).size(), content.entries.size() - 4); // four headers
}

// The row rule's result is stored with each row; rows whose values did not change keep it.
TEST_F(TagValueTableTest, rowContentComesFromTheRuleAndIsKeptForUnchangedRows) {
    int calls = 0;
    apply([&](auto& r) {
        r.rowContentRule =
            Identified<TagValueTable::Request::RowContentRule>([&calls](const TagValueTable::RowValue& row) {
                ++calls;
                return std::any(row.tagItem->displayName() + ": " + row.value().oneValue().value_or("?"));
            });
    });
    auto rows = table->content().entries.size() - 4;
    EXPECT_EQ(calls, static_cast<int>(rows));
    EXPECT_EQ(std::any_cast<std::string>(table->content().entries[1].rowValue()->content), "Make: Canon");

    calls = 0;
    photo->set("EXIF:Make", std::string("Nikon"));
    foundation::RunLoop::main().drain();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(std::any_cast<std::string>(table->content().entries[1].rowValue()->content), "Make: Nikon");
    EXPECT_EQ(std::any_cast<std::string>(table->content().entries[3].rowValue()->content), "Artist: Ann");
}

TEST_F(TagValueTableTest, filterDropsRowsAndTheHeadersLeftEmpty) {
    apply([](auto& r) {
        r.filter.valueStateConstraint = TagValueTable::Filter::ValueStateConstraint::without;
    });
    EXPECT_EQ(describeContent(table->content()),
              (std::vector<std::string>{"§Camera", "EXIF:Model=-", "§Place", "GPS:GPSLatitude=-"}));
    apply([](auto& r) {
        r.filter = TagValueTable::Filter{};
        r.filter.valueEditionConstraint = TagValueTable::Filter::ValueEditionConstraint::edited;
    });
    EXPECT_EQ(describeContent(table->content()), (std::vector<std::string>{"§IPTC", "IPTC:City=Brest*"}));
}

// A view holds the shared content while what it does (selecting rows) applies requests: what it holds must
// read as it was taken, through a filter's rebuild and a change of a file's value alike.
TEST_F(TagValueTableTest, aHeldSharedContentStaysAsItWasThroughRebuilds) {
    const auto held = table->sharedContent();
    const auto before = describeContent(*held);
    apply([](auto& r) {
        r.filter.valueStateConstraint = TagValueTable::Filter::ValueStateConstraint::without;
    });
    photo->set("EXIF:Make", std::string("Nikon"));
    foundation::RunLoop::main().drain();
    EXPECT_NE(describeContent(table->content()), before);
    EXPECT_EQ(describeContent(*held), before);
    EXPECT_EQ(describeContent(*table->sharedContent()), describeContent(table->content()));
}

TEST_F(TagValueTableTest, rowsAreEditableOnlyWhenEveryFileCanWriteThem) {
    auto row = [&](std::size_t index) { return *table->content().entries[index].rowValue(); };
    EXPECT_TRUE(row(1).isEditable);
    photo->setReadOnly(true);
    apply([](auto&) {});
    EXPECT_FALSE(row(1).isEditable);
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0].kind(), ReloadType::Kind::rows);
}

// A tag held in several places: its own row, then a read-only row for each further place over the
// files, in the order they give the places; selection and filters treat each copy like its tag.
TEST_F(TagValueTableTest, copiesOfATagFollowItsRowReadOnly) {
    auto second = foundation::make<FakeTagSource>(
        std::vector<FakeTagSource::Value>{{"EXIF:Make", "Nikon"}, {"IPTC:City", "Nantes"}});
    photo->setCopies("IPTC:City", {{"IPTC2", "Lyons"}});
    second->setCopies("IPTC:City", {{"IPTC3", "Caen"}, {"IPTC2", "Lyons"}});
    second->setCopies("EXIF:Model", {{"IFD1", "D5"}});
    apply([&](auto& r) { r.editors = {photo, second}; });
    EXPECT_EQ(
        describeContent(table->content()),
        (std::vector<std::string>{"§Camera", "EXIF:Make=+", "EXIF:Model=-", "EXIF:Model@IFD1=+",
                                  "EXIF:Artist=+", "§Place", "GPS:GPSLatitude=-", "§XMP", "XMP-dc:Title=+",
                                  "§IPTC", "IPTC:City=+*", "IPTC:City@IPTC2=Lyons", "IPTC:City@IPTC3=+"}));
    const auto copy = *table->content().entries[11].rowValue();
    EXPECT_FALSE(copy.isEditable);
    EXPECT_FALSE(copy.isEdited);
    EXPECT_EQ(copy.tagName, tag("IPTC:City"));

    // One file shows its own copies only.
    apply([&](auto& r) { r.editors = {photo}; });
    apply([&](auto& r) { r.selectedRows = IndexSet{10}; });
    auto content = table->content();
    ASSERT_EQ(describeContent(content).back(), "IPTC:City@IPTC2=Lyons");
    EXPECT_EQ(content.selectionValue, MultiValuedString::one("Lyons"));
    EXPECT_EQ(content.names(IndexSet{9, 10}), std::vector<tagwright::TagName>{tag("IPTC:City")});

    // Rows move: the copy stays selected, not its tag.
    photo->set("EXIF:Software", std::string("Painter"));
    foundation::RunLoop::main().drain();
    content = table->content();
    ASSERT_EQ(content.selectedRows.count(), 1u);
    EXPECT_EQ(content.entries[*content.selectedRows.begin()].rowValue()->location, "IPTC2");

    using Filter = TagValueTable::Filter;
    Filter byName, byValue, edited;
    byName.tagNameConstraint = Filter::StringConstraint::contains("city");
    byValue.tagValueConstraint = Filter::StringConstraint::contains("lyons");
    edited.valueEditionConstraint = Filter::ValueEditionConstraint::edited;
    const struct {
        const char* label;
        Filter filter;
        std::vector<std::string> rows;
    } filters[] = {
        {"by the tag's name", byName, {"§IPTC", "IPTC:City=Brest*", "IPTC:City@IPTC2=Lyons"}},
        {"by the copy's own value", byValue, {"§IPTC", "IPTC:City@IPTC2=Lyons"}},
        {"a copy is never edited", edited, {"§IPTC", "IPTC:City=Brest*"}},
    };
    for (const auto& row : filters) {
        SCOPED_TRACE(row.label);
        apply([&](auto& r) { r.filter = row.filter; });
        EXPECT_EQ(describeContent(table->content()), row.rows);
    }
}

} // namespace tag_value_table_tests
