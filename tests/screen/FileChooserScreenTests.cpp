// Panels on the desktop: the desktop's file chooser, answered with the keyboard as a person does when
// they know the path (Ctrl-L, the path, Return).
#include "screen/harness/FolderWait.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

// What the engine's own command reads from the file, in the shape of the JSON sidecar (each tag under
// its family 1 group), as JSON; null when it reads nothing.
nlohmann::json exiftoolJSON(const std::string& path) {
    const std::string command = "exiftool -j -G1 '" + path + "' 2>/dev/null";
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

// Types into the chooser's focused field and waits, as a person looks before pressing Return, until it
// shows the text (a completion GTK offers may follow it) and the accept button is no longer greyed;
// the dump that shows it.
std::optional<ScreenDump> typeInChooser(ScreenProgram& program, screentest::XDisplay& display,
                                        const ScreenDump& before, const std::string& text) {
    display.type(text);
    return program.waitForNewerDump(before, [&](const ScreenDump& later) {
        return focusedText(later).rfind(text, 0) == 0 && chooser(later)->value("acceptEnabled", false);
    });
}

// The texts of a cell-based list's visible rows, top to bottom.
std::vector<std::string> rowTexts(const ScreenDump& dump, const std::string& outlet) {
    std::vector<std::string> texts;
    const auto* table = dump.find(ScreenDump::outlet(outlet));
    if (!table) return texts;
    for (const auto& row : table->value("rows", nlohmann::json::array())) {
        const auto cells = row.value("texts", nlohmann::json::array());
        texts.push_back(cells.empty() ? std::string() : cells[0].get<std::string>());
    }
    return texts;
}

// The tag names of the stored tag set, in order.
std::vector<std::string> storedTagNames(const std::string& path) {
    std::vector<std::string> names;
    const auto stored = nlohmann::json::parse(fileBytes(path), nullptr, false);
    if (!stored.is_object() || !stored.contains("entries")) return names;
    for (const auto& entry : stored["entries"])
        if (entry.contains("tagName")) names.push_back(entry["tagName"].value("_0", std::string()));
    return names;
}

} // namespace

TEST(FileChooserOnScreen,
     theTagSetIsSavedAndOpenedAgainThroughTheChooserWhichComesBackForANameTheSetCannotTake) {
    // The person exports the tag set from its sheet: the save chooser offers its name. A name ending in
    // .txt is not one a tag set is saved as: the chooser opens again. A name without an extension saves
    // the set under it with the set's own extension. They delete the set's first tag, then import the
    // saved file through the open chooser: the tag is back, in the list and in the stored set.
    const std::string folder = chooserFolder("tagset");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/saved");
    const std::string photo = folder + "/photo.jpg";
    std::filesystem::copy_file(VL_SOURCE_DIR "/VelloranForPhotos/resources/Sample.jpg", photo);
    const std::string photoBefore = fileBytes(photo);

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(
        [](const ScreenDump& dump) {
            const auto* table = dump.find(ScreenDump::outlet("valueTableView").in("window"));
            return table && ScreenDump::rowCount(*table) > 3;
        },
        chooserStartLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());
    display.click(ScreenDump::clickPoint(*dump->find(ScreenDump::outlet("manageButton"))));
    auto sheet = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        return rowTexts(later, "displayedEntriesTableView").size() > 3;
    });
    ASSERT_TRUE(sheet) << program.log();
    const auto before = rowTexts(*sheet, "displayedEntriesTableView");

    display.click(
        ScreenDump::clickPoint(*sheet->find(ScreenDump::ofClass("Button").titled("Export…").in("sheet"))));
    auto asked = program.waitForNewerDump(*sheet, [](const ScreenDump& later) {
        const auto* shown = chooser(later);
        return shown && shown->value("key", false) && focusedText(later) == "Tag Set";
    });
    ASSERT_TRUE(asked) << "no save chooser showed with the set's name\n" << program.log();
    const auto chooserFrame = ScreenDump::frame(*chooser(*asked));

    display.key("a", {"Control_L"});
    const std::string refusedName = folder + "/saved/exported.txt";
    auto typed = typeInChooser(program, display, *asked, refusedName);
    ASSERT_TRUE(typed) << "the name field shows \""
                       << focusedText(*program.waitForDump([](auto&) { return true; })) << "\"";
    display.key("Return");
    auto refused = program.waitForNewerDump(*typed, [](const ScreenDump& later) {
        const auto* shown = chooser(later);
        return shown && shown->value("refused", 0) == 1 && shown->value("key", false) &&
               !focusedText(later).empty();
    });
    ASSERT_TRUE(refused) << "the chooser did not open again after a name the set cannot take\n"
                         << program.log();
    graphics::writeImageData(folder + "/refused.png", graphics::encodePNG(display.capture(chooserFrame)));
    EXPECT_FALSE(std::filesystem::exists(refusedName));

    display.key("a", {"Control_L"});
    typed = typeInChooser(program, display, *refused, folder + "/saved/exported");
    ASSERT_TRUE(typed);
    display.key("Return");
    auto saved = program.waitForNewerDump(*typed, [](const ScreenDump& later) { return !chooser(later); });
    ASSERT_TRUE(saved) << "the chooser did not take the name\n" << program.log();
    const std::string exported = folder + "/saved/exported.vltagset";
    ASSERT_TRUE(waitForFileIn(folder + "/saved", ".vltagset", 30)) << program.log();
    ASSERT_TRUE(std::filesystem::exists(exported)) << "the set was not saved under the typed name";
    const auto exportedNames = storedTagNames(exported);
    ASSERT_FALSE(exportedNames.empty()) << fileBytes(exported);

    // The set's first tag deleted, then the saved set opened again.
    const auto& rows = (*saved->find(ScreenDump::outlet("displayedEntriesTableView")))["rows"];
    display.click(ScreenDump::clickPoint(rows[1]));
    auto selected = program.waitForNewerDump(*saved, [](const ScreenDump& later) {
        const auto* button = later.find(ScreenDump::outlet("deleteEntriesButton"));
        return button && button->value("enabled", false);
    });
    ASSERT_TRUE(selected) << program.log();
    display.click(ScreenDump::clickPoint(*selected->find(ScreenDump::outlet("deleteEntriesButton"))));
    auto deleted = program.waitForNewerDump(*selected, [&](const ScreenDump& later) {
        auto texts = rowTexts(later, "displayedEntriesTableView");
        return texts.size() > 1 && texts[1] == before[2];
    });
    ASSERT_TRUE(deleted) << "the first tag was not deleted\n" << program.log();

    display.click(
        ScreenDump::clickPoint(*deleted->find(ScreenDump::ofClass("Button").titled("Import…").in("sheet"))));
    auto opening = program.waitForNewerDump(*deleted, [](const ScreenDump& later) {
        const auto* shown = chooser(later);
        return shown && shown->value("key", false);
    });
    ASSERT_TRUE(opening) << "no open chooser showed\n" << program.log();
    display.key("l", {"Control_L"});
    auto location = program.waitForNewerDump(*opening, [](const ScreenDump& later) {
        return chooser(later) && chooser(later)->contains("focusedText");
    });
    ASSERT_TRUE(location) << "Ctrl-L opened no location field";
    typed = typeInChooser(program, display, *location, exported);
    ASSERT_TRUE(typed);
    display.key("Return");
    auto imported = program.waitForNewerDump(*typed, [&](const ScreenDump& later) {
        return !chooser(later) && rowTexts(later, "displayedEntriesTableView") == before;
    });
    ASSERT_TRUE(imported) << "the imported set does not show as it was saved\n" << program.log();
    EXPECT_EQ(storedTagNames(folder + "/run/data/velloran/TagSets/images.json"), exportedNames);
    EXPECT_EQ(fileBytes(photo), photoBefore) << "the photo was written";
}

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
    auto typed = typeInChooser(program, display, *location, path);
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
    const auto sidecarJSON = nlohmann::json::parse(fileBytes(sidecar->string()), nullptr, false);
    ASSERT_TRUE(sidecarJSON.is_array() && sidecarJSON.size() == 1) << fileBytes(sidecar->string());
    const auto& written = sidecarJSON[0];
    for (const char* tag : {"IFD0:Make", "IFD0:Model", "ExifIFD:DateTimeOriginal", "IPTC:Keywords"}) {
        ASSERT_TRUE(expected.contains(tag)) << tag << " is not in the sample photo";
        EXPECT_EQ(written.value(tag, nlohmann::json()), expected[tag]) << tag;
    }
    EXPECT_EQ(fileBytes(photo), photoBefore) << "the photo was written";
}

TEST(FileChooserOnScreen, theImageEditorsChooserTakesAPictureWhoseExtensionIsInCapitals) {
    // In the image editor the person clicks Choose… and types the path of a picture named in capitals,
    // as cameras name them: the chooser's filter of picture types takes it and the editor shows it.
    const std::string folder = chooserFolder("image");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string photo = folder + "/photo.jpg";
    std::filesystem::copy_file(VL_SOURCE_DIR "/VelloranForPhotos/resources/Sample.jpg", photo);
    const std::string photoBefore = fileBytes(photo);
    const std::string picture = folder + "/HARBOUR.PNG";
    graphics::Bitmap pixels(40, 30);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            auto* pixel = pixels.pixel(x, y);
            pixel[0] = 200, pixel[1] = static_cast<std::uint8_t>(x * 6), pixel[2] = 40, pixel[3] = 255;
        }
    graphics::writeImageData(picture, graphics::encodePNG(pixels));

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run",
                          {{"--window", "ImageB64EditionView", "--tag", "File:EmbeddedJPG", photo}, {}});
    auto dump = program.waitForDump(
        [](const ScreenDump& dump) { return dump.find(ScreenDump::outlet("chooseButton")) != nullptr; },
        chooserStartLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());

    display.click(ScreenDump::clickPoint(*dump->find(ScreenDump::outlet("chooseButton"))));
    auto asked = program.waitForNewerDump(
        *dump, [](const ScreenDump& later) { return chooser(later) && chooser(later)->value("key", false); });
    ASSERT_TRUE(asked) << "no open chooser showed\n" << program.log();
    display.key("l", {"Control_L"});
    auto location = program.waitForNewerDump(*asked, [](const ScreenDump& later) {
        return chooser(later) && chooser(later)->contains("focusedText");
    });
    ASSERT_TRUE(location) << "Ctrl-L opened no location field";
    auto typed = typeInChooser(program, display, *location, picture);
    ASSERT_TRUE(typed);
    display.key("Return");
    auto opened = program.waitForNewerDump(*typed, [](const ScreenDump& later) {
        const auto* view = later.find(ScreenDump::outlet("imageView"));
        return !chooser(later) && view && view->value("image", nlohmann::json()) == nlohmann::json({40, 30});
    });
    ASSERT_TRUE(opened) << "the chosen picture does not show\n" << program.log();
    graphics::writeImageData(folder + "/opened.png", graphics::encodePNG(display.capture(
                                                         ScreenDump::frame(*opened->window("window")))));
    EXPECT_EQ(fileBytes(photo), photoBefore) << "the photo was written";
}
