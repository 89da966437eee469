#include "EditActionsTestSupport.h"

#include <VelloranForPhotos/edit_actions/EditorEditionCache.h>

#include <ledgerine/model/TagEditorCopies.h>
#include <ledgerine/model/TagPasteboard.h>

namespace editor_edition_cache_tests {

using namespace edit_actions_test;
using velloran::EditorEditionCache;
using Step = EditorEditionCache::Step;

namespace {

class EditorEditionCacheTest : public PhotoEditingTest {
protected:
    void SetUp() override {
        PhotoEditingTest::SetUp();
        ledgerine::TagPasteboard::shared().clear();
        paths = {photo("a.jpg", {TagAssignment::set("IFD0", "Artist", "Ann"),
                                 TagAssignment::set("ExifIFD", "ISO", "200", TagAssignment::Form::raw)}),
                 photo("b.jpg", {TagAssignment::set("IFD0", "Artist", "Bo")})};
        editors = import(paths);
    }
    void TearDown() override {
        ledgerine::TagPasteboard::shared().clear();
        PhotoEditingTest::TearDown();
    }

    EditorEditionCache cacheOf(std::vector<const tagwright::TagItem*> items) {
        return EditorEditionCache(valueSet(editors, std::move(items)));
    }
    static std::size_t queued() { return ledgerine::TaskManager::shared().tasks().size(); }

    std::vector<std::string> paths;
    std::vector<Ref<ledgerine::TagEditor>> editors;
};

} // namespace

// Tags that one editor can edit together open on the value step with the set already filtered; tags of
// different kinds open on the tag selection.
TEST_F(EditorEditionCacheTest, opensOnTheValueStepOnlyWhenOneEditorTakesEveryTag) {
    struct Row {
        const char* name;
        std::vector<const tagwright::TagItem*> items;
        bool filter;
    };
    const Row rows[] = {
        {"three texts", {item("EXIF:Artist"), item("EXIF:Copyright"), item("IPTC:City")}, false},
        {"a text and a date", {item("EXIF:Artist"), item("EXIF:DateTimeOriginal")}, true},
        {"no tag", {}, false},
        {"a number in a sequence and a text", {item("XMP-xmp:PageImageHeight"), item("EXIF:Artist")}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto cache = cacheOf(row.items);
        EXPECT_EQ(cache.shouldFilterTags(), row.filter);
        EXPECT_EQ(cache.initialEditionStep(), row.filter ? Step::tagSelection : Step::tagEdition);
        EXPECT_EQ(cache.filteredValueSet.has_value(), !row.filter);
        ASSERT_TRUE(cache.currentValueSet());
        EXPECT_EQ(cache.currentValueSet()->tagItems, row.items);
    }
    EditorEditionCache empty{std::nullopt};
    EXPECT_EQ(empty.currentValueSet(), nullptr);
    EXPECT_FALSE(empty.canRestoreValues() || empty.canClearValues() || empty.canCopyValues() ||
                 empty.canCutValues() || empty.canPasteValues() || empty.canForceChanges());
    EXPECT_FALSE(empty.restoreValues() || empty.clearValues() || empty.copyValues() || empty.cutValues());
    EXPECT_EQ(queued(), 0u);
}

// Different values can be cleared but not copied; copying leaves the pasteboard as it was.
TEST_F(EditorEditionCacheTest, severalValuesCanBeClearedButNotCopied) {
    auto cache = cacheOf({item("EXIF:Artist")});
    ledgerine::TagPasteboard::shared().setString("kept");
    EXPECT_FALSE(cache.canCopyValues());
    EXPECT_FALSE(cache.canCutValues());
    EXPECT_TRUE(cache.canClearValues());
    EXPECT_FALSE(cache.copyValues());
    EXPECT_EQ(ledgerine::TagPasteboard::shared().string(), "kept");

    EXPECT_TRUE(cache.clearValues());
    EXPECT_EQ(queued(), 1u);
    runTasks();
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), std::nullopt);
    EXPECT_EQ(stored(paths[1], "EXIF:Artist"), std::nullopt);

    // Restore brings back what each file held when it was read.
    EXPECT_TRUE(cache.restoreValues());
    runTasks();
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), "Ann");
    EXPECT_EQ(stored(paths[1], "EXIF:Artist"), "Bo");
}

// Only a copied value pastes: a cleared pasteboard, or the text that copying tags leaves, pastes nothing,
// while a copied empty value is a value.
TEST_F(EditorEditionCacheTest, pastesOnlyACopiedValue) {
    auto cache = cacheOf({item("EXIF:Artist")});
    EXPECT_FALSE(cache.pasteValues()) << "a cleared pasteboard holds nothing";
    EXPECT_EQ(queued(), 0u);

    ledgerine::copyTags({editors[0]}, {item("EXIF:Artist")->name()});
    ASSERT_TRUE(ledgerine::TagPasteboard::shared().hasItems());
    EXPECT_FALSE(cache.pasteValues()) << "copied tags are no value";
    EXPECT_EQ(queued(), 0u);

    ledgerine::TagPasteboard::shared().setString("Cy");
    auto readOnly = cache;
    readOnly.filteredValueSet->isEditable = false;
    EXPECT_TRUE(readOnly.pasteValues()) << "paste does not look at the editable flag";
    EXPECT_EQ(queued(), 1u);
    runTasks();
    EXPECT_EQ(stored(paths[1], "EXIF:Artist"), "Cy");

    ledgerine::TagPasteboard::shared().setString("");
    EXPECT_TRUE(cache.pasteValues());
    runTasks();
    EXPECT_NE(stored(paths[0], "EXIF:Artist"), "Cy");
}

// A value a tag cannot take leaves that tag alone; the raw form takes it as it is.
TEST_F(EditorEditionCacheTest, aStringValueIsConvertedPerTagAndARawValueIsNot) {
    auto cache = cacheOf({item("EXIF:Artist"), item("EXIF:ISO")});
    ASSERT_TRUE(cache.shouldFilterTags());
    cache.filteredValueSet = cache.originalValueSet; // as if both had been picked
    cache.setStringValue("abc");
    runTasks();
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), "abc");
    EXPECT_EQ(stored(paths[0], "EXIF:ISO"), "200");

    cache.setStringValue("400");
    runTasks();
    EXPECT_EQ(stored(paths[0], "EXIF:ISO"), "400");
    EXPECT_EQ(stored(paths[1], "EXIF:Artist"), "400");

    cache.setRawValue(std::nullopt);
    EXPECT_EQ(queued(), 0u) << "no value writes nothing";
}

// Cutting one shared value puts it on the pasteboard and clears every tag of every file.
TEST_F(EditorEditionCacheTest, cutCopiesTheOneValueThenClearsItEverywhere) {
    auto shared = EditorEditionCache(valueSet({editors[0]}, {item("EXIF:ISO")}));
    EXPECT_TRUE(shared.canCutValues());
    EXPECT_TRUE(shared.cutValues());
    EXPECT_EQ(ledgerine::TagPasteboard::shared().string(), "200");
    EXPECT_EQ(queued(), 1u);
    runTasks();
    EXPECT_EQ(stored(paths[0], "EXIF:ISO"), std::nullopt);

    // Forcing writes what the files hold again, unchanged.
    auto artists = cacheOf({item("EXIF:Artist")});
    EXPECT_TRUE(artists.forceChanges());
    runTasks();
    EXPECT_EQ(stored(paths[0], "EXIF:Artist"), "Ann");
    EXPECT_EQ(stored(paths[1], "EXIF:Artist"), "Bo");
}

} // namespace editor_edition_cache_tests
