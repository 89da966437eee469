// Panels on the desktop: the desktop's file chooser, answered with the keyboard as a person does when
// they know the path (Ctrl-L, the path, Return).
#include "screen/harness/Chooser.h"
#include "screen/harness/Command.h"
#include "screen/harness/Files.h"
#include "screen/harness/FolderWait.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/ShownText.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <graphics/Bitmap.h>
#include <graphics/ImageCodec.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using screentest::cellTexts;
using screentest::chooser;
using screentest::chooserAsks;
using screentest::chooserText;
using screentest::fileBytes;
using screentest::ScreenDump;
using screentest::ScreenProgram;
using screentest::startLimitSeconds;
using screentest::storedTagNames;
using screentest::typeInChooser;
using screentest::waitForFileIn;
using screentest::writeScreenPicture;

std::string chooserFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/chooser/" + name;
}

// The texts of the tag set sheet's list.
std::vector<std::string> entryTexts(const ScreenDump& dump) {
    return cellTexts(dump.find(ScreenDump::outlet("displayedEntriesTableView")));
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
    const std::string photo = screentest::samplePhoto(folder);
    const std::string photoBefore = fileBytes(photo);

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", {{photo}, {{"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(screentest::showsTheExtensionTable, startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());
    display.click(ScreenDump::clickPoint(dump->at(ScreenDump::outlet("manageButton"))));
    auto sheet =
        program.waitForNewerDump(*dump, [](const ScreenDump& later) { return entryTexts(later).size() > 3; });
    ASSERT_TRUE(sheet) << program.log();
    const auto before = entryTexts(*sheet);

    display.click(
        ScreenDump::clickPoint(sheet->at(ScreenDump::ofClass("Button").titled("Export…").in("sheet"))));
    auto asked = program.waitForNewerDump(*sheet, [](const ScreenDump& later) {
        return chooserAsks(later) && chooserText(later) == "Tag Set";
    });
    ASSERT_TRUE(asked) << "no save chooser showed with the set's name\n" << program.log();
    const auto chooserFrame = ScreenDump::frame(*chooser(*asked));

    display.key("a", {"Control_L"});
    const std::string refusedName = folder + "/saved/exported.txt";
    auto typed = typeInChooser(program, display, *asked, refusedName);
    ASSERT_TRUE(typed) << "the name field shows \""
                       << chooserText(*program.waitForDump([](auto&) { return true; })) << "\"";
    display.key("Return");
    auto refused = program.waitForNewerDump(*typed, [](const ScreenDump& later) {
        const auto* shown = chooser(later);
        return shown && shown->value("refused", 0) == 1 && shown->value("key", false) &&
               !chooserText(later).empty();
    });
    ASSERT_TRUE(refused) << "the chooser did not open again after a name the set cannot take\n"
                         << program.log();
    writeScreenPicture(display, chooserFrame, folder + "/refused.png");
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
    const auto& rows = saved->at(ScreenDump::outlet("displayedEntriesTableView"))["rows"];
    display.click(ScreenDump::clickPoint(rows[1]));
    auto selected = program.waitForNewerDump(*saved, [](const ScreenDump& later) {
        const auto* button = later.find(ScreenDump::outlet("deleteEntriesButton"));
        return button && button->value("enabled", false);
    });
    ASSERT_TRUE(selected) << program.log();
    display.click(ScreenDump::clickPoint(selected->at(ScreenDump::outlet("deleteEntriesButton"))));
    auto deleted = program.waitForNewerDump(*selected, [&](const ScreenDump& later) {
        auto texts = entryTexts(later);
        return texts.size() > 1 && texts[1] == before[2];
    });
    ASSERT_TRUE(deleted) << "the first tag was not deleted\n" << program.log();

    display.click(
        ScreenDump::clickPoint(deleted->at(ScreenDump::ofClass("Button").titled("Import…").in("sheet"))));
    auto opening = program.waitForNewerDump(*deleted, chooserAsks);
    ASSERT_TRUE(opening) << "no open chooser showed\n" << program.log();
    auto location = screentest::openLocationField(program, display, *opening);
    ASSERT_TRUE(location) << "Ctrl-L opened no location field";
    typed = typeInChooser(program, display, *location, exported);
    ASSERT_TRUE(typed);
    display.key("Return");
    auto imported = program.waitForNewerDump(
        *typed, [&](const ScreenDump& later) { return !chooser(later) && entryTexts(later) == before; });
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
    const std::string photo = screentest::samplePhoto(folder);
    const std::string photoBefore = fileBytes(photo);

    screentest::XServer server;
    ScreenProgram program(server, folder + "/run", {{photo}, {}});
    auto dump = program.waitForDump(screentest::showsTheExtensionTable, startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());

    display.click(ScreenDump::clickPoint(dump->at(ScreenDump::outlet("actionsPopUpButton"))));
    auto menu = program.waitForNewerDump(
        *dump, [](const ScreenDump& later) { return later.menuItem("Export JSON…") != nullptr; });
    ASSERT_TRUE(menu) << "the actions menu did not open\n" << program.log();
    display.click(ScreenDump::clickPoint(menu->menuItemAt("Export JSON…")));
    auto asked = program.waitForNewerDump(*menu, chooserAsks);
    ASSERT_TRUE(asked) << "no file chooser showed\n" << program.log();
    const auto chooserFrame = ScreenDump::frame(*chooser(*asked));
    EXPECT_EQ((*chooser(*asked))["title"], "Export");
    writeScreenPicture(display, chooserFrame, folder + "/chooser.png");
    const auto window = ScreenDump::frame(asked->windowAt("window"));
    EXPECT_TRUE(window.contains({chooserFrame.midX(), chooserFrame.midY()}))
        << "the chooser is not over the window it asks for";

    // A person waits for the location field to show before typing into it, and reads it before Return.
    auto location = screentest::openLocationField(program, display, *asked);
    ASSERT_TRUE(location) << "Ctrl-L opened no location field\n" << program.log();
    const std::string path = folder + "/exports";
    auto typed = typeInChooser(program, display, *location, path);
    ASSERT_TRUE(typed) << "the location field shows \""
                       << chooserText(*program.waitForDump([](auto&) { return true; })) << "\"";
    writeScreenPicture(display, chooserFrame, folder + "/typed.png");
    display.key("Return");
    auto answered = program.waitForNewerDump(*asked, [](const ScreenDump& later) { return !chooser(later); });
    ASSERT_TRUE(answered) << "the chooser did not take the folder\n" << program.log();

    auto sidecar = waitForFileIn(folder + "/exports", ".json", 60);
    ASSERT_TRUE(sidecar) << "no sidecar was written in the chosen folder\n" << program.log();
    // The export holds the photo's tags as the engine's own command reads them.
    const auto expected = screentest::exiftoolJSON({"-G1", photo});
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
    const std::string photo = screentest::samplePhoto(folder);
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
        startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());

    display.click(ScreenDump::clickPoint(dump->at(ScreenDump::outlet("chooseButton"))));
    auto asked = program.waitForNewerDump(*dump, chooserAsks);
    ASSERT_TRUE(asked) << "no open chooser showed\n" << program.log();
    auto location = screentest::openLocationField(program, display, *asked);
    ASSERT_TRUE(location) << "Ctrl-L opened no location field";
    auto typed = typeInChooser(program, display, *location, picture);
    ASSERT_TRUE(typed);
    display.key("Return");
    auto opened = program.waitForNewerDump(*typed, [](const ScreenDump& later) {
        const auto* view = later.find(ScreenDump::outlet("imageView"));
        return !chooser(later) && view && view->value("image", nlohmann::json()) == nlohmann::json({40, 30});
    });
    ASSERT_TRUE(opened) << "the chosen picture does not show\n" << program.log();
    writeScreenPicture(display, ScreenDump::frame(opened->windowAt("window")), folder + "/opened.png");
    EXPECT_EQ(fileBytes(photo), photoBefore) << "the photo was written";
}
