// Panels on the desktop: the desktop's file chooser, answered with the keyboard as a person does when
// they know the path (Ctrl-L, the path, Return).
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
#include <memory>
#include <sstream>
#include <string>

namespace {

using screentest::ScreenDump;
using screentest::ScreenProgram;

constexpr double chooserStartLimitSeconds = 120;

std::string chooserFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/chooser/" + name;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What the engine's own command reads from the file (its tags' stored values, named by their group as
// the sidecars name them), as JSON; null when it reads nothing.
nlohmann::json exiftoolJSON(const std::string& path) {
    const std::string command = "exiftool -j -G0 -n '" + path + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return nullptr;
    std::string output;
    char buffer[4096];
    while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        output.append(buffer, count);
    auto parsed = nlohmann::json::parse(output, nullptr, false);
    return parsed.is_array() && !parsed.empty() ? parsed[0] : nlohmann::json();
}

const nlohmann::json* chooser(const ScreenDump& dump) {
    return dump.window("chooser");
}

std::string focusedText(const ScreenDump& dump) {
    const auto* shown = chooser(dump);
    return shown ? shown->value("focusedText", std::string()) : std::string();
}

// Waits (bounded, on the folder's changes) until a file with the extension is in the folder.
std::optional<std::filesystem::path> waitForFileIn(const std::string& folder, const std::string& extension,
                                                   double seconds) {
    auto find = [&]() -> std::optional<std::filesystem::path> {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == extension && entry.file_size() > 0) return entry.path();
        return std::nullopt;
    };
    return screentest::waitForFolderChange(folder, seconds, find);
}

} // namespace

TEST(FileChooserOnScreen, anExportAsksForItsFolderInTheDesktopsChooserAndWritesTheSidecarThere) {
    // The person picks Export JSON… from the actions pop-up: the desktop's file chooser opens over the
    // window. They type the folder's path (Ctrl-L, the path, Return): the chooser goes and the sidecar
    // appears in that folder, holding the photo's tags. The photo itself is not touched.
    const std::string folder = chooserFolder("export");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/exports");
    const std::string photo = folder + "/photo.jpg";
    std::filesystem::copy_file(VL_SOURCE_DIR "/VelloranForPhotos/resources/Sample.jpg", photo);
    const std::string photoBefore = fileBytes(photo);

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", {{photo}, {}});
    auto dump = program.waitForDump(
        [](const ScreenDump& dump) {
            const auto* table = dump.find(ScreenDump::outlet("valueTableView").in("window"));
            return table && ScreenDump::rowCount(*table) > 3;
        },
        chooserStartLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());

    display.click(ScreenDump::clickPoint(*dump->find(ScreenDump::outlet("actionsPopUpButton"))));
    auto menu = program.waitForNewerDump(
        *dump, [](const ScreenDump& later) { return later.menuItem("Export JSON…") != nullptr; });
    ASSERT_TRUE(menu) << "the actions menu did not open\n" << program.log();
    display.click(ScreenDump::clickPoint(*menu->menuItem("Export JSON…")));
    auto asked = program.waitForNewerDump(*menu, [](const ScreenDump& later) {
        const auto* shown = chooser(later);
        return shown && shown->value("key", false);
    });
    ASSERT_TRUE(asked) << "no file chooser showed\n" << program.log();
    const auto chooserFrame = ScreenDump::frame(*chooser(*asked));
    EXPECT_EQ((*chooser(*asked))["title"], "Export");
    graphics::writeImageData(folder + "/chooser.png", graphics::encodePNG(display.capture(chooserFrame)));
    const auto window = ScreenDump::frame(*asked->window("window"));
    EXPECT_TRUE(window.contains({chooserFrame.midX(), chooserFrame.midY()}))
        << "the chooser is not over the window it asks for";

    // A person waits for the location field to show before typing into it, and reads it before Return.
    display.key("l", {"Control_L"});
    auto location = program.waitForNewerDump(*asked, [](const ScreenDump& later) {
        const auto* shown = chooser(later);
        return shown && shown->contains("focusedText");
    });
    ASSERT_TRUE(location) << "Ctrl-L opened no location field\n" << program.log();
    const std::string path = folder + "/exports";
    display.type(path);
    auto typed = program.waitForNewerDump(
        *location, [&](const ScreenDump& later) { return focusedText(later).rfind(path, 0) == 0; });
    ASSERT_TRUE(typed) << "the location field shows \""
                       << focusedText(*program.waitForDump([](auto&) { return true; })) << "\"";
    graphics::writeImageData(folder + "/typed.png", graphics::encodePNG(display.capture(chooserFrame)));
    display.key("Return");
    auto answered = program.waitForNewerDump(*asked, [](const ScreenDump& later) { return !chooser(later); });
    ASSERT_TRUE(answered) << "the chooser did not take the folder\n" << program.log();

    auto sidecar = waitForFileIn(folder + "/exports", ".json", 60);
    ASSERT_TRUE(sidecar) << "no sidecar was written in the chosen folder\n" << program.log();
    // The export holds the photo's tags as the engine's own command reads them.
    const auto expected = exiftoolJSON(photo);
    const auto written = nlohmann::json::parse(fileBytes(sidecar->string()), nullptr, false);
    ASSERT_TRUE(written.is_object()) << fileBytes(sidecar->string());
    for (const char* tag : {"EXIF:Make", "EXIF:Model", "EXIF:DateTimeOriginal", "EXIF:Artist"}) {
        ASSERT_TRUE(expected.contains(tag)) << tag << " is not in the sample photo";
        EXPECT_EQ(written.value(tag, nlohmann::json()), expected[tag]) << tag;
    }
    EXPECT_EQ(fileBytes(photo), photoBefore) << "the photo was written";
}
