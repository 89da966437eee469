// The file windows walked as a person walks them, on a real X server with real keys and clicks: the filter
// sheet over the host's file list, the grid's Quick Look, the Photos picker over a library folder and the
// tag comparison's export. Each journey ends on what the person meant, on the screen and in the files, and
// on what must not have happened: the photos keep their bytes.
#include "screen/harness/Chooser.h"
#include "screen/harness/Command.h"
#include "screen/harness/Desktop.h"
#include "screen/harness/Files.h"
#include "screen/harness/FolderWait.h"
#include "screen/harness/Journey.h"
#include "screen/harness/ScreenJourney.h"
#include "screen/harness/ScreenProgram.h"
#include "screen/harness/ShownText.h"
#include "screen/harness/XDisplay.h"
#include "screen/harness/XServer.h"

#include <graphics/ImageCodec.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using screentest::fileBytes;
using screentest::quickLookPanel;
using screentest::samplePhotos;
using screentest::ScreenDump;
using screentest::ScreenProgram;
using screentest::shownText;
using screentest::startLimitSeconds;
using screentest::waitUntilStill;
using screentest::writeScreenPicture;

std::string fileJourneyFolder(const std::string& name) {
    return VL_TEST_TMP "/screen/file-journeys/" + name;
}

void expectEndsWithItsEngines(ScreenProgram& program, const std::vector<pid_t>& engines) {
    EXPECT_TRUE(screentest::endsWell(program, "with its last window", screentest::Ending::clean, engines));
}

} // namespace

TEST(FileWindowJourneys, aFileNameTypedIntoTheFilterSheetWithoutReturnNarrowsTheListOnApply) {
    // Over the host's file list, the person types part of a name into the filter sheet's file name field
    // and clicks Apply without pressing Return: the grid shows the files whose names hold it, in the
    // order the list had them, and the count says how many of all. No photo is written.
    const std::string folder = fileJourneyFolder("filter");
    const auto photos = samplePhotos(folder, {"beach-b.jpg", "city.jpg", "beach-a.jpg", "beach-c.jpg"});
    const std::string original = fileBytes(photos[0]);
    screentest::XServer server;
    std::vector<std::string> arguments{"--window", "FileFilterOptionsWindow"};
    arguments.insert(arguments.end(), photos.begin(), photos.end());
    ScreenProgram program(server, folder + "/run", {arguments, {{"VL_HIDE_CARET", "1"}}});
    auto dump = program.waitForDump(
        [](const ScreenDump& later) {
            return later.find(ScreenDump::outlet("filenameTextField").in("sheet")) &&
                   screentest::fileGridNames(later).size() == 4;
        },
        startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    const auto engines = program.children();
    screentest::XDisplay display(server.display());
    writeScreenPicture(display, ScreenDump::frame(dump->windowAt("window")),
                       folder + "/filter-over-list.png");

    display.click(ScreenDump::clickPoint(dump->at(ScreenDump::outlet("filenameTextField").in("sheet"))));
    display.type("beach");
    auto typed = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        const auto* field = later.find(ScreenDump::outlet("filenameTextField").in("sheet"));
        return field && shownText(*field) == "beach";
    });
    ASSERT_TRUE(typed) << "the file name field does not show what was typed\n" << program.log();
    writeScreenPicture(display, ScreenDump::frame(typed->windowAt("window")), folder + "/filter-typed.png");
    const auto* apply = typed->find(ScreenDump::ofClass("Button").titled("Apply").in("sheet"));
    ASSERT_TRUE(apply);
    display.click(ScreenDump::clickPoint(*apply));

    auto filtered = program.waitForNewerDump(*typed, [](const ScreenDump& later) {
        return !later.window("sheet") &&
               screentest::fileGridNames(later) ==
                   std::vector<std::string>{"beach-b.jpg", "beach-a.jpg", "beach-c.jpg"};
    });
    ASSERT_TRUE(filtered) << "the grid does not show the matching files in order\n" << program.log();
    const auto* count = filtered->find(ScreenDump::identifier("fileCount").in("window"));
    ASSERT_TRUE(count);
    EXPECT_EQ(shownText(*count), "3 files of 4");
    waitUntilStill(program);
    writeScreenPicture(display, ScreenDump::frame(filtered->windowAt("window")),
                       folder + "/filtered-list.png");
    const auto lines = screentest::printedJSON(program.log());
    ASSERT_EQ(lines.size(), 1u) << program.log();
    EXPECT_EQ(lines[0]["interface"], "FileFilterOptionsWindow");
    EXPECT_EQ(lines[0]["result"]["filenameConstraint"],
              nlohmann::json::parse(R"({"contains":{"_0":"beach"}})"));

    const auto list = ScreenDump::frame(filtered->windowAt("window"));
    ASSERT_TRUE(display.closeWindowAt({list.midX(), list.midY()}));
    expectEndsWithItsEngines(program, engines);
    for (const auto& photo : photos)
        EXPECT_TRUE(fileBytes(photo) == original) << photo << " was written";
}

namespace {

// The item frames the grid shows, by item number.
std::vector<graphics::Rect> gridItems(const ScreenDump& dump, const ScreenDump::Query& grid) {
    std::vector<graphics::Rect> frames;
    const auto* view = dump.find(grid);
    if (!view) return frames;
    for (const auto& item : view->value("items", nlohmann::json::array())) {
        const auto number = item["item"].get<std::size_t>();
        if (frames.size() <= number) frames.resize(number + 1);
        frames[number] = ScreenDump::frame(item);
    }
    return frames;
}

// A photo of four colours, a quarter each: red, green above blue, yellow.
constexpr std::uint32_t quarterColours[] = {0xd02020ffu, 0x20b020ffu, 0x2040d0ffu, 0xe0d020ffu};

void writeQuartersPhoto(const std::string& path, int width, int height) {
    graphics::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setRGBA(x, y, quarterColours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)]);
    graphics::writeImageData(path, graphics::encodeJPEG(bitmap));
}

// Which of the quarters' colours the middle of each quarter of the picture shows, in reading order, as
// the orientation tests name corners: "0123" is the photo upright and whole, "-" a colour none of them is.
std::string quartersShown(const graphics::Bitmap& picture) {
    std::string shown;
    for (int quarter = 0; quarter < 4; ++quarter) {
        const int x = picture.width * (quarter % 2 ? 3 : 1) / 4;
        const int y = picture.height * (quarter / 2 ? 3 : 1) / 4;
        const std::uint32_t seen = picture.rgba(x, y);
        char match = '-';
        for (int colour = 0; colour < 4; ++colour) {
            int worst = 0;
            for (int shift : {24, 16, 8})
                worst = std::max(worst, std::abs(int((seen >> shift) & 0xff) -
                                                 int((quarterColours[colour] >> shift) & 0xff)));
            if (worst <= 40) match = char('0' + colour);
        }
        shown.push_back(match);
    }
    return shown;
}

// Where a picture of the size shows in the rectangle, fitted whole and centred.
graphics::Rect fitted(graphics::Size picture, const graphics::Rect& into) {
    const double scale = std::min(into.width() / picture.width, into.height() / picture.height);
    const graphics::Size size{picture.width * scale, picture.height * scale};
    return {into.midX() - size.width / 2, into.midY() - size.height / 2, size.width, size.height};
}

} // namespace

TEST(FileWindowJourneys, spaceOverAPhotoOfTheGridShowsItInQuickLookAndEscapeClosesIt) {
    // In the host's file list on a laptop's 1366 x 768 screen under xfwm4, the person clicks the second
    // photo and presses Space: Quick Look opens centred on the list, whole inside the screen, with that
    // photo's name and its picture, no "No Preview". Escape closes it and the list stays.
    const std::string folder = fileJourneyFolder("quick-look");
    const auto photos = samplePhotos(folder, {"a.jpg", "b.jpg", "c.jpg"});
    // The second photo is one of its own, so that a blank, a wrong or a turned picture shows.
    writeQuartersPhoto(photos[1], 120, 80);
    std::vector<std::string> originals;
    for (const auto& photo : photos)
        originals.push_back(fileBytes(photo));
    const graphics::Rect screen{0, 0, 1366, 768};
    screentest::Desktop desktop({screentest::WindowManagement::xfwm4, screentest::SessionBusUse::none,
                                 int(screen.width()), int(screen.height())});
    screentest::XDisplay display(desktop.display());
    std::vector<std::string> arguments{"--window", "FileCollectionViewItem"};
    arguments.insert(arguments.end(), photos.begin(), photos.end());
    ScreenProgram program(desktop, folder + "/run", {arguments, {{"VL_HIDE_CARET", "1"}}});
    const auto grid = ScreenDump::identifier("files").in("window");
    // A click lands on a photo's picture: the person waits until the pictures show.
    auto dump = program.waitForDump(
        [&](const ScreenDump& later) {
            return gridItems(later, grid).size() == 3 &&
                   later.findAll(ScreenDump::ofClass("ProgressIndicator").in("window")).empty() &&
                   screentest::placesWindowsAsDumped(display, later);
        },
        startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    const auto engines = program.children();
    // The person has moved the list off the screen's middle, where the window manager would open a window.
    const auto listed = ScreenDump::frame(dump->windowAt("window"));
    ASSERT_TRUE(display.moveWindowAt({listed.minX() + 10, listed.minY() + 10}, 240, 0));
    dump = program.waitForNewerDump(*dump, [&](const ScreenDump& later) {
        const auto* window = later.window("window");
        return window && ScreenDump::frame(*window).minX() >= listed.minX() + 200 &&
               screentest::placesWindowsAsDumped(display, later);
    });
    ASSERT_TRUE(dump) << "the list did not move\n" << program.log();
    // Where it is now, before anything covers it.
    const auto listFacts = display.windowFactsAt(ScreenDump::frame(dump->windowAt("window")).center());
    ASSERT_TRUE(listFacts);

    const auto second = gridItems(*dump, grid)[1];
    display.click({second.midX(), second.midY()});
    auto selected = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        const auto* window = later.window("window");
        return window && window->value("firstResponder", std::string()) == "files";
    });
    ASSERT_TRUE(selected) << "the grid did not take the click\n" << program.log();
    display.key("space");
    auto shown = program.waitForNewerDump(*selected, [](const ScreenDump& later) {
        const auto* panel = quickLookPanel(later);
        if (!panel) return false;
        const auto* name = later.find(ScreenDump::outlet("filenameTextField"));
        return name && shownText(*name) == "b.jpg" && !later.find(ScreenDump::outlet("noPreviewTextField")) &&
               !later.find(ScreenDump::outlet("progressIndicator"));
    });
    ASSERT_TRUE(shown) << "Quick Look did not show the photo\n" << program.log();
    waitUntilStill(program);
    shown = program.waitForDump([](const ScreenDump& later) { return quickLookPanel(later) != nullptr; });
    ASSERT_TRUE(shown);
    const auto panelFrame = ScreenDump::frame(*quickLookPanel(*shown));
    const auto panelFacts = display.windowFactsAt(panelFrame.center());
    ASSERT_TRUE(panelFacts);
    EXPECT_TRUE(screen.contains(panelFacts->framed)) << "Quick Look leaves the screen";
    EXPECT_NEAR(panelFacts->framed.midX(), listFacts->framed.midX(), 2) << "Quick Look is not over the list";
    EXPECT_NEAR(panelFacts->framed.midY(), listFacts->framed.midY(), 2) << "Quick Look is not over the list";
    writeScreenPicture(display, panelFacts->framed, folder + "/quick-look.png");
    // The picture fills the preview, less its margin, as the photo is: whole, upright, its own colours.
    const auto* preview = shown->find(ScreenDump::identifier("preview"));
    ASSERT_NE(preview, nullptr) << "Quick Look shows no preview\n" << program.log();
    const auto picture = display.capture(fitted({120, 80}, ScreenDump::frame(*preview).insetBy(20, 20)));
    EXPECT_EQ(quartersShown(picture), "0123") << "Quick Look's picture is not the photo's; see " << folder;

    display.key("Escape");
    auto closed = program.waitForNewerDump(*shown, [&](const ScreenDump& later) {
        return !quickLookPanel(later) && gridItems(later, grid).size() == 3;
    });
    ASSERT_TRUE(closed) << "Escape did not close Quick Look\n" << program.log();

    const auto list = ScreenDump::frame(closed->windowAt("window"));
    ASSERT_TRUE(display.closeWindowAt({list.midX(), list.midY()}));
    expectEndsWithItsEngines(program, engines);
    for (std::size_t index = 0; index < photos.size(); ++index)
        EXPECT_TRUE(fileBytes(photos[index]) == originals[index]) << photos[index] << " was written";
}

namespace {

// A library folder of tiny photos, each of its own colour, photo-000.jpg the oldest: the library dates a
// file without EXIF by its modification time, a minute apart here.
std::vector<std::string> libraryOfPhotos(const std::string& folder, int count) {
    std::filesystem::create_directories(folder);
    const auto oldest = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    std::vector<std::string> paths;
    for (int index = 0; index < count; ++index) {
        graphics::Bitmap bitmap(12, 8);
        // Neighbours differ in colour, so that a picture of the grid tells them apart.
        const auto red = static_cast<std::uint32_t>(index * 97 % 256);
        const auto green = static_cast<std::uint32_t>(index * 53 % 256);
        bitmap.fill((red << 24) | (green << 16) | (0xa0u << 8) | 0xffu);
        char name[32];
        std::snprintf(name, sizeof name, "/photo-%03d.jpg", index);
        paths.push_back(folder + name);
        graphics::writeImageData(paths.back(), graphics::encodeJPEG(bitmap));
        std::filesystem::last_write_time(paths.back(), oldest + std::chrono::minutes(index));
    }
    return paths;
}

} // namespace

TEST(FileWindowJourneys, aShiftClickedRangeOfTwoInThePhotosPickerOpensExactlyThoseTwoPhotos) {
    // Over a library of 200 photos, newest first, the person scrolls down the picker, clicks a photo,
    // Shift-clicks the next one and clicks Open: the host prints those two photos' sources, no others.
    const std::string folder = fileJourneyFolder("photos-picker");
    const int count = 200;
    const auto library = libraryOfPhotos(folder + "/library", count);
    screentest::XServer server;
    ScreenProgram program(server, folder + "/run",
                          {{"--window", "OpenPhotosWindow", "--library", folder + "/library"}, {}});
    const auto grid = ScreenDump::identifier("photos").in("sheet");
    auto dump = program.waitForDump(
        [&](const ScreenDump& later) { return gridItems(later, grid).size() > 10; }, startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    screentest::XDisplay display(server.display());
    const auto firstShown = [&](const ScreenDump& later) {
        const auto* view = later.find(grid);
        int first = count;
        for (const auto& item :
             view ? view->value("items", nlohmann::json::array()) : nlohmann::json::array())
            first = std::min(first, item["item"].get<int>());
        return first;
    };
    ASSERT_EQ(firstShown(*dump), 0);

    display.scroll(ScreenDump::clickPoint(dump->at(grid)), -10);
    auto scrolled =
        program.waitForNewerDump(*dump, [&](const ScreenDump& later) { return firstShown(later) >= 10; });
    ASSERT_TRUE(scrolled) << "the picker did not scroll\n" << program.log();
    waitUntilStill(program);
    scrolled = program.waitForDump([](const ScreenDump&) { return true; });
    // The first photo of the second row that shows whole, and the one after it.
    const auto visible = ScreenDump::frame(scrolled->at(grid), "visibleFrame");
    int picked = -1;
    const auto items = gridItems(*scrolled, grid);
    for (int item = firstShown(*scrolled); item + 1 < static_cast<int>(items.size()) && picked < 0; ++item)
        if (visible.contains(items[item].origin) &&
            visible.contains({items[item + 1].maxX(), items[item + 1].maxY()}) &&
            items[item].minY() > visible.minY() + 20)
            picked = item;
    ASSERT_GE(picked, 0);
    writeScreenPicture(display, ScreenDump::frame(scrolled->windowAt("sheet")), folder + "/scrolled.png");
    display.click({items[picked].midX(), items[picked].midY()});
    display.clickWith({items[picked + 1].midX(), items[picked + 1].midY()}, {"Shift_L"});
    auto chosen = program.waitForNewerDump(*scrolled, [](const ScreenDump& later) {
        const auto* open = later.find(ScreenDump::outlet("chooseButton").in("sheet"));
        return open && (*open)["enabled"] == true;
    });
    ASSERT_TRUE(chosen) << "the clicks selected nothing\n" << program.log();
    writeScreenPicture(display, ScreenDump::frame(chosen->windowAt("sheet")), folder + "/two-selected.png");
    display.click(ScreenDump::clickPoint(chosen->at(ScreenDump::outlet("chooseButton").in("sheet"))));

    EXPECT_TRUE(screentest::endsWell(program, "with the picker"));
    const auto lines = screentest::printedJSON(program.log());
    ASSERT_EQ(lines.size(), 1u) << program.log();
    EXPECT_EQ(lines[0]["interface"], "OpenPhotosWindow");
    EXPECT_EQ(lines[0]["response"], 1);
    // Newest first: item k of the grid is the photo made (count - 1 - k)th.
    std::vector<std::string> printed;
    for (const auto& source : lines[0]["result"])
        printed.push_back(source["url"]);
    std::sort(printed.begin(), printed.end());
    EXPECT_EQ(printed, (std::vector<std::string>{library[count - 2 - picked], library[count - 1 - picked]}));
}

TEST(FileWindowJourneys, theComparisonOfThreePhotosExportsAsRichTextThroughTheDesktopsSaveChooser) {
    // The person compares three photos, each with its own artist, picks Rich Text… from the Export
    // pull-down, types the file's path into the desktop's save chooser and presses Return: the file is
    // written, and a reader of rich text finds the photos' names and each one's artist in it. The photos
    // keep their bytes.
    const std::string folder = fileJourneyFolder("comparison");
    std::filesystem::remove_all(folder);
    auto photos = samplePhotos(folder, {"a.jpg", "b.jpg", "c.jpg"});
    screentest::exiftool(
        {"-q", "-overwrite_original", "-Artist<Photographer of $FileName", photos[0], photos[1], photos[2]});
    std::vector<std::string> originals;
    for (const auto& photo : photos)
        originals.push_back(fileBytes(photo));
    screentest::XServer server;
    std::vector<std::string> arguments{"--window", "TagComparison"};
    arguments.insert(arguments.end(), photos.begin(), photos.end());
    ScreenProgram program(server, folder + "/run", {arguments, {{"VL_HIDE_CARET", "1"}}});
    const auto exportButton = ScreenDump::identifier("export").in("window");
    auto dump = program.waitForDump(
        [&](const ScreenDump& later) { return later.find(exportButton) != nullptr; }, startLimitSeconds);
    ASSERT_TRUE(dump) << program.log();
    const auto engines = program.children();
    screentest::XDisplay display(server.display());
    writeScreenPicture(display, ScreenDump::frame(dump->windowAt("window")), folder + "/comparison.png");

    display.click(ScreenDump::clickPoint(dump->at(exportButton)));
    auto menu = program.waitForNewerDump(*dump, [](const ScreenDump& later) {
        const auto* item = later.menuItem("Rich Text…");
        return item && ScreenDump::frame(*item).width() > 0;
    });
    ASSERT_TRUE(menu) << "the Export pull-down did not open\n" << program.log();
    display.click(ScreenDump::clickPoint(menu->menuItemAt("Rich Text…")));
    auto asked = program.waitForNewerDump(*menu, [](const ScreenDump& later) {
        return screentest::chooserAsks(later) && screentest::chooserText(later) == "Tag Comparison.rtf";
    });
    ASSERT_TRUE(asked) << "no save chooser showed with the comparison's name\n" << program.log();
    const auto chooserFrame = ScreenDump::frame(*screentest::chooser(*asked));

    const std::string path = folder + "/compared.rtf";
    display.key("a", {"Control_L"});
    auto typed = screentest::typeInChooser(program, display, *asked, path);
    ASSERT_TRUE(typed) << "the chooser's name field shows \""
                       << screentest::chooserText(*program.waitForDump([](auto&) { return true; })) << "\"";
    writeScreenPicture(display, chooserFrame, folder + "/chooser.png");
    display.key("Return");
    auto answered =
        program.waitForNewerDump(*typed, [](const ScreenDump& later) { return !screentest::chooser(later); });
    ASSERT_TRUE(answered) << "the chooser did not take the name\n" << program.log();
    auto written = screentest::waitForFolderChange(folder, 30, [&]() -> std::optional<std::filesystem::path> {
        if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0) return path;
        return std::nullopt;
    });
    ASSERT_TRUE(written) << "no rich text file was written\n" << program.log();

    const auto text = screentest::runCommand({"unrtf", "--text", path}).output;
    for (const char* shown : {"a.jpg", "b.jpg", "c.jpg", "Photographer of a.jpg", "Photographer of b.jpg",
                              "Photographer of c.jpg", "Artist"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " is not in the exported file:\n" << text;

    const auto window = ScreenDump::frame(answered->windowAt("window"));
    ASSERT_TRUE(display.closeWindowAt({window.midX(), window.midY()}));
    expectEndsWithItsEngines(program, engines);
    for (std::size_t index = 0; index < photos.size(); ++index)
        EXPECT_TRUE(fileBytes(photos[index]) == originals[index]) << photos[index] << " was written";
}
