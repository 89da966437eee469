// The extension used from end to end as a person uses it on the desktop: rows selected with the mouse,
// copied with the GPS coordinate through the viewer's actions, the photo's tags exported as JSON into a
// folder chosen in the desktop's file chooser, and Done. The program prints what the tag pasteboard holds
// as it ends; the sidecar holds the photo's values; the photo is not touched.
#include "screen/harness/Chooser.h"
#include "screen/harness/Command.h"
#include "screen/harness/Files.h"
#include "screen/harness/FolderWait.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using screentest::chooseAction;
using screentest::chooser;
using screentest::fileBytes;
using screentest::ScreenDump;
using screentest::ScreenProgram;
using screentest::selectedRows;
using screentest::valueTable;
using screentest::writeScreenPicture;

std::string extensionJourneyFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/extension-journey/" + name;
}

// Where a person clicks to pick a row: on its tag's label, at the left, clear of the value's field.
graphics::Point labelOfRow(const ScreenDump& dump, long row) {
    for (const auto& shown : (*valueTable(dump))["rows"])
        if (shown.value("row", -1L) == row) {
            const auto frame = ScreenDump::frame(shown);
            return {frame.minX() + 40, frame.minY() + 24};
        }
    return {};
}

// The lines the program printed under "pasteboard:", up to the first that is not a tag's.
std::vector<std::string> pasteboardLines(const std::string& log) {
    std::vector<std::string> lines;
    const auto heading = log.find("pasteboard:\n");
    if (heading == std::string::npos) return lines;
    std::istringstream in(log.substr(heading + std::string("pasteboard:\n").size()));
    for (std::string line; std::getline(in, line) && line.find('\t') != std::string::npos;)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(ExtensionJourney, copiedRowsArePrintedAtDoneAndTheJSONExportChosenInTheChooserHoldsThePhotosValues) {
    // The person clicks the first value row, Shift-clicks the third and Ctrl-clicks the fifth; copies the
    // GPS coordinate, then the selected tags, from the actions pop-up; exports JSON into a folder typed
    // in the file chooser; and presses Done. The program prints the pasteboard: the four tags, which took
    // the GPS copy's place. The sidecar in the folder holds what the engine's own command reads from the
    // photo.
    const std::string folder = extensionJourneyFolder("copy-export");
    std::filesystem::remove_all(folder);
    const std::string exports = folder + "/exports";
    std::filesystem::create_directories(exports);
    const std::string photo = folder + "/photo.jpg";
    std::filesystem::copy_file(screentest::samplePhotoPath, photo);
    const std::string before = fileBytes(photo);

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}});
    auto shown = program.waitForDump(
        [](const ScreenDump& dump) {
            const auto* table = valueTable(dump);
            return table && ScreenDump::rowCount(*table) > 6;
        },
        screentest::startLimitSeconds);
    ASSERT_TRUE(shown) << program.log();
    screentest::XDisplay display(server.display());
    const auto window = ScreenDump::frame(*shown->window("window"));

    // Row 0 is the EXIF section's header; rows 1 to 5 the sample's make, model, lens, date taken and
    // date created, as its table lists them.
    struct Click {
        long row;
        std::vector<std::string> held;
        std::set<long> selected;
    };
    const Click clicks[] = {{1, {}, {1}}, {3, {"Shift_L"}, {1, 2, 3}}, {5, {"Control_L"}, {1, 2, 3, 5}}};
    auto dump = shown;
    for (const auto& click : clicks) {
        display.clickWith(labelOfRow(*dump, click.row), click.held);
        auto selected = program.waitForNewerDump(
            *dump, [&](const ScreenDump& later) { return selectedRows(later) == click.selected; });
        ASSERT_TRUE(selected) << "after the click on row " << click.row << ", the rows selected are not "
                              << testing::PrintToString(click.selected) << "\n"
                              << program.log();
        dump = selected;
    }
    writeScreenPicture(display, window, folder + "/selected.png");

    for (const char* action : {"Copy GPS Coordinate", "Copy Selected Tags"}) {
        dump = chooseAction(program, display, *dump, action);
        ASSERT_TRUE(dump) << action << " could not be chosen\n" << program.log();
    }
    dump = chooseAction(program, display, *dump, "Export JSON…");
    ASSERT_TRUE(dump) << program.log();
    auto asked = program.waitForDump(screentest::chooserAsks);
    ASSERT_TRUE(asked) << "no file chooser showed for the export\n" << program.log();
    auto location = screentest::openLocationField(program, display, *asked);
    ASSERT_TRUE(location) << "Ctrl-L opened no location field\n" << program.log();
    auto typed = screentest::typeInChooser(program, display, *location, exports);
    ASSERT_TRUE(typed) << "the chooser does not show the typed folder\n" << program.log();
    writeScreenPicture(display, ScreenDump::frame(*chooser(*typed)), folder + "/chooser.png");
    display.key("Return");
    auto answered = program.waitForNewerDump(*typed, [](const ScreenDump& later) { return !chooser(later); });
    ASSERT_TRUE(answered) << "the chooser did not take the folder\n" << program.log();
    const auto sidecar = screentest::waitForFileIn(exports, ".json", 60);
    ASSERT_TRUE(sidecar) << "no JSON sidecar was written in the chosen folder\n" << program.log();

    display.click(ScreenDump::clickPoint(*answered->find(ScreenDump::identifier("done").in("window"))));
    EXPECT_TRUE(screentest::endsWell(program, "with Done", screentest::Ending::clean));

    // The pasteboard holds the selected rows' tags with the values the photo stores, the GPS copy gone.
    const auto stored =
        screentest::exiftoolJSON({"-n", "-Make", "-Model", "-LensModel", "-CreateDate", photo});
    ASSERT_TRUE(stored.is_object());
    const std::vector<std::string> expectedLines{
        "EXIF:Make\t" + stored.value("Make", std::string()),
        "EXIF:Model\t" + stored.value("Model", std::string()),
        "EXIF:LensModel\t" + stored.value("LensModel", std::string()),
        "EXIF:CreateDate\t" + stored.value("CreateDate", std::string())};
    EXPECT_EQ(pasteboardLines(program.log()), expectedLines) << program.log();

    // Every tag the engine's command reads from the photo is in the sidecar with the same value, but the
    // file system's own (the photo's folder, its dates), which are the copy's.
    const auto expected = screentest::exiftoolJSON({"-G1", "-a", photo});
    const auto written = nlohmann::json::parse(fileBytes(sidecar->string()), nullptr, false);
    ASSERT_TRUE(written.is_array() && written.size() == 1) << fileBytes(sidecar->string());
    std::size_t compared = 0;
    for (const auto& [key, value] : expected.items()) {
        if (key == "SourceFile" || key.starts_with("System:") || key.starts_with("ExifTool:")) continue;
        EXPECT_EQ(written[0].value(key, nlohmann::json()), value) << key;
        ++compared;
    }
    EXPECT_GT(compared, 40u);
    EXPECT_TRUE(fileBytes(photo) == before) << "the photo was written";
}
