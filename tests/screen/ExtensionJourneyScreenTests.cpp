// The extension used from end to end as a person uses it on the desktop: rows selected with the mouse,
// copied with the GPS coordinate through the viewer's actions, the photo's tags exported as JSON into a
// folder chosen in the desktop's file chooser, and Done. The program prints what the tag pasteboard holds
// as it ends; the sidecar holds the photo's values; the photo is not touched.
#include "screen/harness/FolderWait.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <graphics/ImageCodec.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using screentest::ScreenDump;
using screentest::ScreenProgram;

constexpr double extensionStartLimitSeconds = 120;

std::string journeyFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/extension-journey/" + name;
}

std::string photoBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the engine's own command prints as JSON for the arguments: its one file's object, or null.
nlohmann::json engineJSON(const std::string& arguments) {
    const std::string command = "exiftool -j " + arguments + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return nullptr;
    std::string output;
    char buffer[4096];
    while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        output.append(buffer, count);
    auto parsed = nlohmann::json::parse(output, nullptr, false);
    return parsed.is_array() && parsed.size() == 1 ? parsed[0] : nlohmann::json();
}

const nlohmann::json* valueTable(const ScreenDump& dump) {
    return dump.find(ScreenDump::outlet("valueTableView").in("window"));
}

// The rows of the table that show as selected.
std::set<long> selectedRows(const ScreenDump& dump) {
    std::set<long> rows;
    if (const auto* table = valueTable(dump))
        for (const auto& row : table->value("rows", nlohmann::json::array()))
            if (row.value("selected", false)) rows.insert(row.value("row", -1L));
    return rows;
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

// Chooses the item from the viewer's actions pop-up, once it shows enabled; the dump after it has closed.
std::optional<ScreenDump> chooseAction(ScreenProgram& program, screentest::XDisplay& display,
                                       const ScreenDump& before, const std::string& title) {
    display.click(ScreenDump::clickPoint(*before.find(ScreenDump::outlet("actionsPopUpButton"))));
    auto open = program.waitForNewerDump(before, [&](const ScreenDump& later) {
        const auto* item = later.menuItem(title);
        return item && item->value("enabled", false) && ScreenDump::frame(*item).width() > 0;
    });
    if (!open) return std::nullopt;
    display.click(ScreenDump::clickPoint(*open->menuItem(title)));
    return program.waitForNewerDump(*open, [](const ScreenDump& later) { return later.menus().empty(); });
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

const nlohmann::json* chooserOf(const ScreenDump& dump) {
    return dump.window("chooser");
}

void writeScreenPicture(screentest::XDisplay& display, const graphics::Rect& rect, const std::string& path) {
    graphics::writeImageData(path, graphics::encodePNG(display.capture(rect)));
}

} // namespace

TEST(ExtensionJourney, copiedRowsArePrintedAtDoneAndTheJSONExportChosenInTheChooserHoldsThePhotosValues) {
    // The person clicks the first value row, Shift-clicks the third and Ctrl-clicks the fifth; copies the
    // GPS coordinate, then the selected tags, from the actions pop-up; exports JSON into a folder typed
    // in the file chooser; and presses Done. The program prints the pasteboard: the four tags, which took
    // the GPS copy's place. The sidecar in the folder holds what the engine's own command reads from the
    // photo.
    const std::string folder = journeyFolder("copy-export");
    std::filesystem::remove_all(folder);
    const std::string exports = folder + "/exports";
    std::filesystem::create_directories(exports);
    const std::string photo = folder + "/photo.jpg";
    std::filesystem::copy_file(VL_SOURCE_DIR "/VelloranForPhotos/resources/Sample.jpg", photo);
    const std::string before = photoBytes(photo);

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}});
    auto shown = program.waitForDump(
        [](const ScreenDump& dump) {
            const auto* table = valueTable(dump);
            return table && ScreenDump::rowCount(*table) > 6;
        },
        extensionStartLimitSeconds);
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
    auto asked = program.waitForDump([](const ScreenDump& later) {
        const auto* chooser = chooserOf(later);
        return chooser && chooser->value("key", false);
    });
    ASSERT_TRUE(asked) << "no file chooser showed for the export\n" << program.log();
    display.key("l", {"Control_L"});
    auto location = program.waitForNewerDump(*asked, [](const ScreenDump& later) {
        const auto* chooser = chooserOf(later);
        return chooser && chooser->contains("focusedText");
    });
    ASSERT_TRUE(location) << "Ctrl-L opened no location field\n" << program.log();
    display.type(exports);
    auto typed = program.waitForNewerDump(*location, [&](const ScreenDump& later) {
        const auto* chooser = chooserOf(later);
        return chooser && chooser->value("focusedText", std::string()).rfind(exports, 0) == 0 &&
               chooser->value("acceptEnabled", false);
    });
    ASSERT_TRUE(typed) << "the chooser does not show the typed folder\n" << program.log();
    writeScreenPicture(display, ScreenDump::frame(*chooserOf(*typed)), folder + "/chooser.png");
    display.key("Return");
    auto answered =
        program.waitForNewerDump(*typed, [](const ScreenDump& later) { return !chooserOf(later); });
    ASSERT_TRUE(answered) << "the chooser did not take the folder\n" << program.log();
    const auto sidecar =
        screentest::waitForFolderChange(exports, 60, [&]() -> std::optional<std::filesystem::path> {
            for (const auto& entry : std::filesystem::directory_iterator(exports))
                if (entry.path().extension() == ".json" && entry.file_size() > 0) return entry.path();
            return std::nullopt;
        });
    ASSERT_TRUE(sidecar) << "no JSON sidecar was written in the chosen folder\n" << program.log();

    display.click(ScreenDump::clickPoint(*answered->find(ScreenDump::identifier("done").in("window"))));
    const auto status = program.waitForExit(60);
    ASSERT_TRUE(status) << "the program did not end with Done\n" << program.log();
    EXPECT_TRUE(screentest::endedCleanly(*status, program.log())) << "status " << *status << "\n"
                                                                  << program.log();

    // The pasteboard holds the selected rows' tags with the values the photo stores, the GPS copy gone.
    const auto stored = engineJSON("-n -Make -Model -LensModel -CreateDate '" + photo + "'");
    ASSERT_TRUE(stored.is_object());
    const std::vector<std::string> expectedLines{
        "EXIF:Make\t" + stored.value("Make", std::string()),
        "EXIF:Model\t" + stored.value("Model", std::string()),
        "EXIF:LensModel\t" + stored.value("LensModel", std::string()),
        "EXIF:CreateDate\t" + stored.value("CreateDate", std::string())};
    EXPECT_EQ(pasteboardLines(program.log()), expectedLines) << program.log();

    // Every tag the engine's command reads from the photo is in the sidecar with the same value, but the
    // file system's own (the photo's folder, its dates), which are the copy's.
    const auto expected = engineJSON("-G1 -a '" + photo + "'");
    const auto written = nlohmann::json::parse(photoBytes(sidecar->string()), nullptr, false);
    ASSERT_TRUE(written.is_array() && written.size() == 1) << photoBytes(sidecar->string());
    std::size_t compared = 0;
    for (const auto& [key, value] : expected.items()) {
        if (key == "SourceFile" || key.starts_with("System:") || key.starts_with("ExifTool:")) continue;
        EXPECT_EQ(written[0].value(key, nlohmann::json()), value) << key;
        ++compared;
    }
    EXPECT_GT(compared, 40u);
    EXPECT_TRUE(photoBytes(photo) == before) << "the photo was written";
}
