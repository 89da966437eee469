/*
 * Checks that a copy made through the tag pasteboard also reaches the general pasteboard as plain
 * text. Copies are made directly with setString or from an editor through copyTags and
 * copyGPSCoordinate, then read back from the general pasteboard. Both pasteboards are shared by
 * the whole process, so the fixture empties them around each test. A copy on the main thread shows
 * at once, while one from another thread shows only after the main run loop is drained.
 */
#include <ledgerine/engine/FileMetadata.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagEditorCopies.h>
#include <ledgerine/model/TagPasteboard.h>
#include <ledgerine/model/TagStorage.h>

#include <appkit/Pasteboard.h>

#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace tag_pasteboard_tests {

using namespace ledgerine;
using tagwright::TagName;

namespace {

EngineTag tag(std::string group, std::string name, std::string value) {
    return {std::move(group), std::move(name), EngineValue::single(value), EngineValue::single(value), {}};
}

// Holds no IPTC Sub-location, which the tests rely on as a tag with nothing to copy.
foundation::Ref<TagEditor> placeEditor() {
    FileMetadata metadata;
    metadata.path = "/photos/a.jpg";
    metadata.tags = {
        tag("GPS", "GPSLatitude", "48.5"),  tag("GPS", "GPSLatitudeRef", "N"),
        tag("GPS", "GPSLongitude", "2.25"), tag("GPS", "GPSLongitudeRef", "E"),
        tag("IPTC", "City", "Paris"),       tag("IPTC", "Country-PrimaryLocationName", "France")};
    return foundation::make<TagEditor>(TagStorageSource(metadata.path), TagStorage::fromMetadata(metadata));
}

// Gives nullopt when there is no plain text, which the tests tell apart from an empty string.
std::optional<std::string> generalText() {
    return appkit::Pasteboard::general()->string(appkit::PasteboardTypes::plainText);
}

class TagPasteboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes the test's own thread the main one, so its copies are written directly and drain()
        // can run here what other threads queued.
        foundation::RunLoop::main().bindToCurrentThread();
        foundation::RunLoop::main().resetWithVirtualClock();
        appkit::Pasteboard::resetAllForTesting();
        TagPasteboard::shared().clear();
    }
    void TearDown() override {
        // Runs writes still queued before the pasteboards are emptied; afterwards they could land
        // in the next test.
        foundation::RunLoop::main().drain();
        TagPasteboard::shared().clear();
        appkit::Pasteboard::resetAllForTesting();
    }
};

} // namespace

TEST_F(TagPasteboardTest, eachCopyAlsoPutsItsTextOnTheGeneralPasteboard) {
    // What another program pastes after each copy: the value itself, or one line per copied tag.
    const auto editor = placeEditor();
    struct Case {
        const char* name;
        std::function<void()> copy;
        std::string pasted;
    };
    const Case cases[] = {
        {"a value", [] { TagPasteboard::shared().setString("Canon EOS\tR5"); }, "Canon EOS\tR5"},
        {"tags",
         [&] {
             // Sub-location has no value in the editor, so three names give two lines, in the
             // order asked for.
             copyTags({editor}, {TagName("IPTC", "City"), TagName("IPTC", "Sub-location"),
                                 TagName("IPTC", "Country-PrimaryLocationName")});
         },
         "IPTC:City\tParis\nIPTC:Country-PrimaryLocationName\tFrance\n"},
        {"the GPS coordinate", [&] { copyGPSCoordinate({editor}); }, "48.500000, 2.250000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, text left by the previous case could hide a copy that wrote nothing.
        appkit::Pasteboard::general()->clearContents();
        c.copy();
        EXPECT_EQ(generalText(), c.pasted);
    }
}

TEST_F(TagPasteboardTest, anEmptyValueOrNothingToCopyLeavesTheGeneralPasteboardAsItWas) {
    TagPasteboard::shared().setString("kept");
    TagPasteboard::shared().setString("");
    EXPECT_EQ(TagPasteboard::shared().string(), "") << "the empty value is still the tag copy";
    EXPECT_EQ(generalText(), "kept");
    copyTags({placeEditor()}, {TagName("IPTC", "Sub-location")});
    EXPECT_EQ(generalText(), "kept");
    // Another program's copy since then stays too.
    appkit::Pasteboard::general()->clearContents();
    appkit::Pasteboard::general()->setString("theirs", appkit::PasteboardTypes::plainText);
    TagPasteboard::shared().setString("");
    EXPECT_EQ(generalText(), "theirs");
}

TEST_F(TagPasteboardTest, aCopyFromAnotherThreadArrivesOnTheMainThreadAndTheNewestCopyWins) {
    // join() returns only after setString has, so the nullopt below shows a write waiting for the
    // run loop, not a thread that has yet to run.
    std::thread([] { TagPasteboard::shared().setString("from a task"); }).join();
    EXPECT_EQ(generalText(), std::nullopt) << "written off the main thread";
    foundation::RunLoop::main().drain();
    EXPECT_EQ(generalText(), "from a task");

    // A task's copy still on its way when the person copies again on the main thread is left behind.
    std::thread([] { TagPasteboard::shared().setString("older"); }).join();
    TagPasteboard::shared().setString("newer");
    // Gives the queued "older" its chance to run; it must not replace "newer", which is already in
    // place.
    foundation::RunLoop::main().drain();
    EXPECT_EQ(generalText(), "newer");
    EXPECT_EQ(TagPasteboard::shared().string(), "newer");
}

} // namespace tag_pasteboard_tests
