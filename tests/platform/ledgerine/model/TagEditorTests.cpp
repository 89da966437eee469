/*
 * Checks a single editor, its storage and the pasteboard directly, on tags built in memory, with
 * no engine and no task involved. Helpers turn a list of engine tags into file metadata, the
 * metadata into a storage and the storage into an editor, and the tests then edit that editor and
 * read it back. The storage keeps apart the value as read, the current value and what has been
 * written, which decides whether a tag counts as edited or unwritten. The pasteboard is shared by
 * the whole process, so the tests that use it first put it into a known state.
 */
#include <ledgerine/editions/PresetEdition.h>
#include <ledgerine/editions/PresetItemEntry.h>
#include <ledgerine/engine/FileMetadata.h>
#include <ledgerine/model/MediaType.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagEditorCopies.h>
#include <ledgerine/model/TagPasteboard.h>
#include <ledgerine/model/TagStorage.h>

#include <foundation/NotificationCenter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tag_editor_tests {

using namespace ledgerine;
using tagwright::TagName;

namespace {

// A tag without its own display text shows its raw value. raw is used twice, so it is copied here
// and not moved.
EngineTag tag(std::string group, std::string name, std::string raw, std::string display = {}) {
    return {std::move(group),
            std::move(name),
            EngineValue::single(raw),
            EngineValue::single(display.empty() ? raw : display),
            {}};
}

// The path goes into both the source and the metadata so that the two agree on the file.
foundation::Ref<TagEditor> editorWith(std::vector<EngineTag> tags, std::string path = "/photos/a.jpg") {
    FileMetadata metadata;
    metadata.path = path;
    metadata.tags = std::move(tags);
    return foundation::make<TagEditor>(TagStorageSource(path), TagStorage::fromMetadata(metadata));
}

// This is the catalogue name; the engine tags in these tests say IFD0, and the storage has to
// bring the two together.
const TagName artist{"EXIF", "Artist"};

} // namespace

TEST(TagStorage, namesEngineTagsByCatalogueNameAndTracksEdits) {
    FileMetadata metadata;
    // The first two groups are replaced by the catalogue's EXIF. VendorThing is not in the
    // catalogue, so it keeps the group IFD0 instead of being dropped.
    metadata.tags = {tag("IFD0", "Artist", "Ann"), tag("ExifIFD", "ExposureTime", "0.004", "1/250"),
                     tag("IFD0", "VendorThing", "x")};
    TagStorage storage = TagStorage::fromMetadata(metadata);

    EXPECT_EQ(storage.tagNames(),
              (std::vector<TagName>{artist, {"EXIF", "ExposureTime"}, {"IFD0", "VendorThing"}}));
    EXPECT_EQ(storage.currentValue({"EXIF", "ExposureTime"}), "0.004") << "values are the stored form";
    EXPECT_EQ(storage.displayValue({"EXIF", "ExposureTime"}), "1/250");
    EXPECT_FALSE(storage.hasEdits());

    // The result tells whether the value changed, so setting "Bo" a second time gives false.
    EXPECT_TRUE(storage.setCurrentValue(artist, "Bo"));
    EXPECT_FALSE(storage.setCurrentValue(artist, "Bo"));
    EXPECT_TRUE(storage.isValueEdited(artist));
    EXPECT_EQ(storage.originalValue(artist), "Ann");
    EXPECT_EQ(storage.unwrittenTagNames(), std::vector<TagName>{artist});

    // Accepting moves the written state to "Bo" but not the original, which stays "Ann". That is
    // why the tag is still edited while nothing is left to write. After the restore it is the
    // other way round: the current "Ann" equals the original but differs from the written "Bo", so
    // it has to be written again.
    storage.acceptCurrentValues({artist});
    EXPECT_TRUE(storage.isValueEdited(artist)) << "still edited against the original after a write";
    EXPECT_TRUE(storage.unwrittenTagNames().empty());

    EXPECT_TRUE(storage.restoreOriginalValue(artist));
    EXPECT_EQ(storage.currentValue(artist), "Ann");
    EXPECT_EQ(storage.unwrittenTagNames(), std::vector<TagName>{artist}) << "the restore must be written";

    EXPECT_TRUE(storage.setCurrentValue({"IPTC", "City"}, "Paris"));
    // A name that was not in the file is added at the end, so the order of the tags already there
    // does not shift.
    EXPECT_EQ(storage.tagNames().back(), TagName("IPTC", "City"));
}

TEST(TagEditor, givesTheGPSCoordinateTheIPTCLocationAndTheOrientation) {
    struct Case {
        const char* label;
        std::vector<EngineTag> tags;
        std::optional<Coordinate> coordinate;
    };
    // The numbers are stored without a sign and the references supply it: S and W make latitude
    // and longitude negative, and altitude reference 1 turns 12.5 into -12.5. A missing half, text
    // that is no number or a latitude beyond 90 gives no coordinate at all instead of a partial
    // one.
    const Case cases[] = {
        {"north east",
         {tag("GPS", "GPSLatitude", "48.8584"), tag("GPS", "GPSLatitudeRef", "N"),
          tag("GPS", "GPSLongitude", "2.2945"), tag("GPS", "GPSLongitudeRef", "E")},
         Coordinate{48.8584, 2.2945, std::nullopt}},
        {"south west below sea",
         {tag("GPS", "GPSLatitude", "33.9"), tag("GPS", "GPSLatitudeRef", "S"),
          tag("GPS", "GPSLongitude", "18.4"), tag("GPS", "GPSLongitudeRef", "W"),
          tag("GPS", "GPSAltitude", "12.5"), tag("GPS", "GPSAltitudeRef", "1")},
         Coordinate{-33.9, -18.4, -12.5}},
        {"latitude only", {tag("GPS", "GPSLatitude", "48.8584")}, std::nullopt},
        {"not a number", {tag("GPS", "GPSLatitude", "north"), tag("GPS", "GPSLongitude", "2")}, std::nullopt},
        {"out of range", {tag("GPS", "GPSLatitude", "95"), tag("GPS", "GPSLongitude", "2")}, std::nullopt},
    };
    for (const Case& row : cases)
        EXPECT_EQ(editorWith(row.tags)->gpsCoordinate(), row.coordinate) << row.label;

    // Orientation has a display text besides its raw "6"; the number has to come from the raw
    // value.
    const auto editor =
        editorWith({tag("IPTC", "City", "Paris"), tag("IPTC", "Country-PrimaryLocationName", "France"),
                    tag("IFD0", "Orientation", "6", "Rotate 90 CW")});
    ASSERT_TRUE(editor->iptcTextLocation().has_value());
    EXPECT_EQ(editor->iptcTextLocation()->city, "Paris");
    EXPECT_EQ(editor->iptcTextLocation()->country, "France");
    // A city of nothing but spaces counts as no location.
    EXPECT_FALSE(editorWith({tag("IPTC", "City", "  ")})->iptcTextLocation().has_value());

    EXPECT_EQ(editor->exifOrientation(), 6);
    editor->setValue({"EXIF", "Orientation"}, "3");
    EXPECT_EQ(editor->exifOrientation(), 3);
    // The original orientation stays at the value read from the file, whatever is set afterwards.
    EXPECT_EQ(editor->originalOrientationValue(), 6);
    editor->setValue({"EXIF", "Orientation"}, "9");
    EXPECT_EQ(editor->exifOrientation(), 1) << "an invalid orientation reads as upright";
}

TEST(TagEditor, turnsAndMirrorsByComposingOrientations) {
    // Four turns, or two mirrors, bring every orientation back; a turn right undoes a turn left.
    for (int start = 1; start <= 8; ++start) {
        const auto editor = editorWith({tag("IFD0", "Orientation", std::to_string(start))});
        // A quarter turn repeated four times is a full circle, so a wrong step in a cycle shows up
        // for at least one of the eight starting values.
        for (int turn = 0; turn < 4; ++turn)
            editor->rotateRightExifOrientation();
        EXPECT_EQ(editor->exifOrientation(), start);
        editor->rotateLeftExifOrientation();
        editor->rotateRightExifOrientation();
        EXPECT_EQ(editor->exifOrientation(), start);
        editor->horizontalFlipExifOrientation();
        editor->horizontalFlipExifOrientation();
        editor->verticalFlipExifOrientation();
        editor->verticalFlipExifOrientation();
        EXPECT_EQ(editor->exifOrientation(), start);
    }
    // Fixed results are needed beside the round trips above, which would also hold if left and
    // right, or the two mirrors, were swapped.
    struct Case {
        void (TagEditor::*operation)();
        int from;
        int to;
    };
    // Orientation 6 is where the two mirrors are easily confused, because the picture is stored
    // lying on its side: the horizontal one gives 5 and the vertical one 7.
    const Case cases[] = {
        {&TagEditor::rotateRightExifOrientation, 1, 6},    {&TagEditor::rotateRightExifOrientation, 6, 3},
        {&TagEditor::rotateLeftExifOrientation, 1, 8},     {&TagEditor::horizontalFlipExifOrientation, 1, 2},
        {&TagEditor::horizontalFlipExifOrientation, 6, 5}, {&TagEditor::verticalFlipExifOrientation, 1, 4},
        {&TagEditor::verticalFlipExifOrientation, 6, 7},
    };
    for (const Case& row : cases) {
        const auto editor = editorWith({tag("IFD0", "Orientation", std::to_string(row.from))});
        (editor.get()->*row.operation)();
        EXPECT_EQ(editor->exifOrientation(), row.to) << row.from;
        EXPECT_TRUE(editor->isValueEdited({"EXIF", "Orientation"}));
    }
    // A horizontal mirror after a quarter turn right is the transverse orientation, not the transpose.
    const auto editor = editorWith({tag("IFD0", "Orientation", "1")});
    // The order matters. Turning first goes from 1 to 6 to 5, while mirroring first goes from 1 to
    // 2 and the turn then leads to 7.
    editor->rotateRightExifOrientation();
    editor->horizontalFlipExifOrientation();
    EXPECT_EQ(editor->exifOrientation(), 5);
}

TEST(TagEditor, tellsWhetherItHasOrEditedGPSValues) {
    const auto editor = editorWith({tag("IFD0", "Artist", "Ann")});
    EXPECT_FALSE(editor->hasOneOrMoreExifGPSLocationValues());
    EXPECT_FALSE(editor->oneOrMoreExifGPSTagsAreEdited());
    // A latitude alone is enough for both answers, although it gives no coordinate without a
    // longitude.
    editor->setValue({"GPS", "GPSLatitude"}, "1.5");
    EXPECT_TRUE(editor->hasOneOrMoreExifGPSLocationValues());
    EXPECT_TRUE(editor->oneOrMoreExifGPSTagsAreEdited());
}

TEST(TagEditor, takesEditsFromSeveralThreadsAndPostsEachChange) {
    const auto editor = editorWith({tag("IFD0", "Artist", "Ann")});
    // Atomic because the changes are made on several threads and the callback may run on them.
    std::atomic<int> notes{0};
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        TagValueSource::didChangeValuesNotification, editor, nullptr,
        [&](const foundation::Notification&) { ++notes; });

    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        // Each thread writes to its own tag, so the last value of every tag is certain to be "99".
        // Successive values differ, so all 4 * 100 calls are real changes and must give 400
        // notifications. The index is captured by value, since the loop variable moves on while
        // the thread runs.
        threads.emplace_back([&, thread] {
            for (int index = 0; index < 100; ++index)
                editor->setValue(TagName("XMP-dc", "Title" + std::to_string(thread)), std::to_string(index));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The observer is removed only after every thread has been joined, so that no change is missed
    // in the count.
    foundation::NotificationCenter::defaultCenter().removeObserver(token);

    for (int thread = 0; thread < 4; ++thread)
        EXPECT_EQ(editor->currentValue(TagName("XMP-dc", "Title" + std::to_string(thread))), "99");
    EXPECT_EQ(notes.load(), 400);
    EXPECT_TRUE(editor->hasEdits());
    // Four titles and the artist that was there from the start.
    EXPECT_EQ(editor->tagNames().size(), 5u);
}

// The editor without a coordinate comes first in the list, so a copy that looked at the first
// editor alone would find nothing.
TEST(TagEditorCopies, putTheCoordinateOrTheTagsOfTheFirstEditorThatHasThemOnThePasteboard) {
    const auto without = editorWith({tag("IFD0", "Artist", "Ann")});
    const auto with = editorWith({tag("GPS", "GPSLatitude", "48.5"), tag("GPS", "GPSLatitudeRef", "N"),
                                  tag("GPS", "GPSLongitude", "2.25"), tag("GPS", "GPSLongitudeRef", "E"),
                                  tag("IPTC", "City", "Paris")});
    TagPasteboard::shared().clear();

    copyGPSCoordinate({without, with});
    EXPECT_TRUE(TagPasteboard::shared().hasItems());
    // The four items are the two numbers and their two references; without the references the
    // signs would be lost when pasting.
    EXPECT_EQ(TagPasteboard::shared().items().size(), 4u);
    ASSERT_TRUE(TagPasteboard::shared().itemsText().has_value());
    EXPECT_FALSE(TagPasteboard::shared().itemsText()->empty());

    // No editor has a sub-location, so it is left out instead of being copied as an empty value.
    // The text has one line per item, with a tab between the name and the value.
    copyTags({without, with}, {TagName("IPTC", "City"), TagName("IPTC", "Sub-location")});
    EXPECT_EQ(TagPasteboard::shared().items(),
              (std::vector<TagPasteboard::Item>{{TagName("IPTC", "City"), "Paris"}}));
    EXPECT_EQ(TagPasteboard::shared().itemsText(), "IPTC:City\tParis\n");
    EXPECT_EQ(TagPasteboard::shared().string(), std::nullopt)
        << "the text of copied tags is no value to paste";

    // Setting a string drops the items. It also serves as a marker: the copy that follows finds no
    // coordinate and must not clear or replace it.
    TagPasteboard::shared().setString("plain");
    EXPECT_FALSE(TagPasteboard::shared().hasItems());
    copyGPSCoordinate({without});
    EXPECT_EQ(TagPasteboard::shared().string(), "plain") << "nothing to copy leaves the pasteboard alone";
}

// A cleared pasteboard must never paste "" into every file, while a copied empty value is a real "".
TEST(TagPasteboard, holdsNothingAStringOrItemsAndGivesItemsAsPresetEntries) {
    auto& pasteboard = TagPasteboard::shared();
    // An empty string and no string have to stay distinct, so "" is read back as "" until the
    // pasteboard is cleared.
    pasteboard.setString("");
    EXPECT_EQ(pasteboard.string(), "");
    pasteboard.clear();
    EXPECT_EQ(pasteboard.string(), std::nullopt);
    EXPECT_FALSE(pasteboard.hasItems());
    EXPECT_TRUE(pasteboard.presetEntries().empty());

    using Action = PresetEdition::UseCustomActionSettings::Action;
    // Seven items become three entries: a plain value, an absent value that turns into a remove
    // action, and a date rewritten as a date edition that selects each of its parts. The other
    // four cannot be applied and are dropped without disturbing the order of the rest.
    pasteboard.setItems({{TagName("IPTC", "City"), "Paris"},
                         {TagName("EXIF", "Artist"), std::nullopt},
                         {TagName("EXIF", "DateTimeOriginal"), "2021:06:05 14:03:02"},
                         {TagName("EXIF", "CreateDate"), "not a date"},
                         {TagName("IPTC", "ObjectPreviewData"), "base64:AAAA"},
                         {TagName("File", "FilePermissions"), "777"},
                         {TagName("IFD0", "VendorThing"), "x"}},
                        "text");
    EXPECT_EQ(pasteboard.string(), std::nullopt);
    EXPECT_EQ(
        pasteboard.presetEntries(),
        (std::vector<PresetItemEntry>{
            {TagName("IPTC", "City"),
             PresetEdition::customValue(PresetEdition::UseCustomValueSettings("Paris"))},
            {TagName("EXIF", "Artist"),
             PresetEdition::customAction(PresetEdition::UseCustomActionSettings(Action::removeCurrentValue))},
            {TagName("EXIF", "DateTimeOriginal"),
             PresetEdition::customValue(PresetEdition::UseCustomValueSettings(
                 "date-edition:select day=5 month=6 year=2021 hour=14 minute=3 second=2"))},
        }))
        << "uncatalogued, unwritable, binary and unreadable dates are left out";
    // Leaves the shared pasteboard empty for whatever runs next in the same process.
    pasteboard.clear();
}

TEST(MediaType, tellsTheKindOfAFileByItsName) {
    struct Case {
        const char* path;
        std::optional<MediaType::Kind> kind;
    };
    // Case does not matter in the extension, so .JPG is a still image. A known extension outside
    // the media kinds gives the kind other, whereas an unknown or absent one gives no type at all.
    const Case cases[] = {
        {"/a/b.JPG", MediaType::Kind::stillImage},
        {"/a/b.heic", MediaType::Kind::stillImage},
        {"/a/b.cr2", MediaType::Kind::rawImage},
        {"/a/b.mov", MediaType::Kind::video},
        {"/a/b.m4a", MediaType::Kind::sound},
        {"/a/b.pdf", MediaType::Kind::other},
        {"/a/b.unknown", std::nullopt},
        {"/a/noextension", std::nullopt},
    };
    for (const Case& row : cases) {
        const auto type = MediaType::type(row.path);
        // Turning the type into an optional kind lets the rows with and without a type share one
        // check, without reading the kind of a type that is not there.
        EXPECT_EQ(type ? std::optional(type->kind) : std::nullopt, row.kind) << row.path;
    }
}

TEST(TagEditor, currentValuesAreTheNamesThatHoldAValueWithTheirValuesInOrder) {
    auto editor =
        editorWith({tag("IFD0", "Artist", "Ann"), tag("IFD0", "Make", "Cam"), tag("IFD0", "Model", "X")});
    // Removing a value must take the name out of the lists, not leave it there with an empty
    // value.
    editor->setValue({"EXIF", "Make"}, std::nullopt);
    editor->setValue({"IPTC", "City"}, "Paris");
    std::vector<std::pair<TagName, std::string>> oneByOne;
    // Reading the value without a check relies on tagNames listing only names that hold one; a
    // removed Make still in the list would break this loop.
    for (const TagName& name : editor->tagNames())
        oneByOne.emplace_back(name, *editor->currentValue(name));
    EXPECT_EQ(editor->currentValues(), oneByOne);
    // The first comparison only shows that the two ways of reading agree. This one fixes the
    // values and their order: file tags first, the added city last.
    EXPECT_EQ(editor->currentValues(),
              (std::vector<std::pair<TagName, std::string>>{
                  {artist, "Ann"}, {{"EXIF", "Model"}, "X"}, {{"IPTC", "City"}, "Paris"}}));
}

} // namespace tag_editor_tests
