// The command as a user runs it: the launcher that starts the engine, then the viewer it becomes.
#include <graphics/ImageCodec.h>

#include "platform/graphics/MovieFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

struct CommandRun {
    int status{-1};
    std::string output;
};

// Settings and data of the command's own.
std::string commandFolder(const std::string& name = "command") {
    return VL_TEST_TMP "/" + name;
}

CommandRun run(const std::string& arguments, const std::string& folder = commandFolder()) {
    // A bound, so that a stuck run cannot hold the suite.
    std::filesystem::create_directories(folder);
    // From elsewhere and without the tests' resources folder, the command must find its own; with no display,
    // as every test but the screen tests runs.
    std::string command = "cd / && env -u VL_RESOURCES_DIR -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME='" +
                          folder + "/config' XDG_DATA_HOME='" + folder +
                          "/data' timeout 60 '" VL_HOST_COMMAND "' " + arguments + " 2>&1";
    CommandRun result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), count);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The processes still running with this data folder in their environment: what a run left behind.
std::vector<std::string> processesUsing(const std::string& dataFolder) {
    const std::string marker = "XDG_DATA_HOME=" + dataFolder;
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(environ, variable, '\0'))
            if (variable == marker) found.push_back(entry.path().filename().string());
    }
    return found;
}

} // namespace

TEST(Command, printsTheSamplesTableThroughTheLaunchedEngine) {
    const CommandRun result = run("");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.rfind("== EXIF\n", 0), 0u) << result.output;
    EXPECT_NE(result.output.find("\nMake: Velloran\n"), std::string::npos);
    EXPECT_NE(result.output.find("\n== GPS\n"), std::string::npos);
    EXPECT_EQ(result.output.find("No resources folder"), std::string::npos) << result.output;
}

TEST(Command, printingTheTableLoadsNoneOfTheDisplayBackend) {
    // The table prints as fast as before the desktop came: without a display, and with one when asked
    // to print, neither the backend nor GTK is loaded (the dynamic linker names every library it opens).
    struct Case {
        const char* name;
        const char* environment;
        const char* arguments;
    };
    const Case cases[] = {
        {"no display", "env -u DISPLAY -u WAYLAND_DISPLAY", ""},
        {"--print with a display", "env DISPLAY=:424242 WAYLAND_DISPLAY=", "--print"},
    };
    for (const auto& each : cases) {
        const std::string folder = commandFolder("cold-print");
        std::filesystem::create_directories(folder);
        const std::string command = std::string("cd / && ") + each.environment +
                                    " LD_DEBUG=files XDG_CONFIG_HOME='" + folder +
                                    "/config' XDG_DATA_HOME='" + folder +
                                    "/data' timeout 60 '" VL_HOST_COMMAND "' " + each.arguments + " 2>&1";
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        std::array<char, 4096> buffer{};
        size_t count;
        while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            output.append(buffer.data(), count);
        const int status = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << each.name;
        EXPECT_NE(output.find("\n== EXIF\n"), std::string::npos) << each.name;
        EXPECT_NE(output.find("libstdc++"), std::string::npos)
            << each.name << ": the linker's report is missing";
        EXPECT_EQ(output.find("libvelloran-screen"), std::string::npos) << each.name;
        EXPECT_EQ(output.find("libgtk-3"), std::string::npos) << each.name;
    }
}

TEST(Command, reportsAFileThatCannotBeReadAndHelpsWithoutTheEngine) {
    const CommandRun missing = run("/nonexistent/photo.jpg");
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.output.find("photo.jpg"), std::string::npos) << missing.output;

    const CommandRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("usage: velloran-photos", 0), 0u) << help.output;
}

TEST(Command, showsAnEditorViewLoadedWithATagOfTheSampleAsAPicture) {
    const std::string png = VL_TEST_TMP "/command/date-editor.png";
    std::filesystem::remove(png);
    const CommandRun result =
        run("--window DateTimeEditionView --tag EXIF:DateTimeOriginal --snapshot '" + png + "'");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("snapshot: " + png), std::string::npos) << result.output;
    ASSERT_TRUE(std::filesystem::exists(png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

// The file windows on real files: the grid of the sample, Quick Look on it, the picker over a folder.
TEST(Command, showsTheFileWindowsOfRealFilesAsPictures) {
    const std::string folder = VL_TEST_TMP "/command/library";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(VL_SOURCE_DIR) + "/VelloranForPhotos/resources/Sample.jpg",
                               folder + "/sample.jpg", std::filesystem::copy_options::overwrite_existing);
    for (const std::string window : {"FileCollectionViewItem", "QuickLookWindow", "OpenPhotosWindow"}) {
        SCOPED_TRACE(window);
        const std::string png = VL_TEST_TMP "/command/" + window + ".png";
        std::filesystem::remove(png);
        const CommandRun result = run("--window " + window + " '" + folder + "/sample.jpg' --library '" +
                                      folder + "' --snapshot '" + png + "'");
        EXPECT_EQ(result.status, 0) << result.output;
        ASSERT_TRUE(std::filesystem::exists(png));
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
    }
}

// A movie's picture shows where a person looks: in the viewer's player, paused on its first frame, and in
// Quick Look, playing.
TEST(Command, showsAMoviesFrameInTheViewerAndInQuickLook) {
    const std::string folder = VL_TEST_TMP "/command/movie";
    std::filesystem::create_directories(folder);
    const auto movie = movie_fixtures::makePattern(folder + "/pattern.mp4");
    for (const std::string window : {"", "QuickLookWindow"}) {
        SCOPED_TRACE(window);
        const std::string png = folder + "/shown.png";
        std::filesystem::remove(png);
        const CommandRun result = run((window.empty() ? "" : "--window " + window + " ") + "'" + movie +
                                      "' --snapshot '" + png + "'");
        EXPECT_EQ(result.status, 0) << result.output;
        auto picture = graphics::decodeImageFile(png);
        // The pattern's blue, which nothing else in these windows is.
        int blue = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const auto* p = picture.pixel(x, y);
                if (p[0] < 30 && p[1] < 30 && p[2] > 220) ++blue;
            }
        EXPECT_GT(blue, 10000) << "no frame of the movie shown";
    }
}

TEST(Command, aWindowItCannotShowIsAClearErrorWithoutAPicture) {
    struct Row {
        const char* arguments;
        const char* message;
    };
    const Row rows[] = {
        {"--window NoSuchWindow", "no window, sheet or view has the interface \"NoSuchWindow\""},
        {"--window TextEditionView /nonexistent/photo.jpg --tag EXIF:Make",
         "no such file: /nonexistent/photo.jpg"},
        {"--window TextEditionView --tag EXIF:NoSuchTag",
         "the tag \"EXIF:NoSuchTag\" is not in the catalogue"},
        {"--window TextEditionView", "give it with --tag TAG"},
        {"--window OpenPhotosWindow --library /nonexistent/library",
         "no such library folder: /nonexistent/library"},
        {"--window NumberEditionView --tag EXIF:Make", "EXIF:Make is edited in TextEditionView"},
        {"--window TagComparison", "a comparison needs two files or more"},
        // A file name that would drive the terminal is quoted escaped.
        {"--window TextEditionView \"$(printf '/nonexistent/\\033[2J')\" --tag EXIF:Make",
         "no such file: /nonexistent/\\e[2J"},
    };
    const std::string png = VL_TEST_TMP "/command/refused.png";
    for (const auto& row : rows) {
        std::filesystem::remove(png);
        const CommandRun result = run(std::string(row.arguments) + " --snapshot '" + png + "'");
        EXPECT_NE(result.status, 0) << row.arguments;
        EXPECT_NE(result.output.find(row.message), std::string::npos) << result.output;
        EXPECT_FALSE(std::filesystem::exists(png)) << row.arguments;
    }
}

TEST(Command, aWindowWithNeitherADisplayNorASnapshotIsRefused) {
    // Nowhere to show it and nothing to write: the command says so rather than open nothing.
    const CommandRun result = run("--window TagNamePickerWindow", commandFolder());
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_NE(result.output.find("--window opens its window on a display, and none is set (DISPLAY or "
                                 "WAYLAND_DISPLAY): give --snapshot PNG to render it to a file instead"),
              std::string::npos)
        << result.output;
}

TEST(Command, anUnreadableTagSetNeitherAbortsNorLeavesTheEngineBehind) {
    const std::string folder = commandFolder("command-bad-tag-set");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/data/velloran/TagSets/images.json");
    // What an earlier run of this test left is not this run's.
    const auto before = processesUsing(folder + "/data");
    const CommandRun result = run("", folder);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("\nMake: Velloran\n"), std::string::npos) << result.output;
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/data/velloran/TagSets/images.json.bad"));
    auto left = processesUsing(folder + "/data");
    std::erase_if(left, [&](const std::string& pid) { return std::ranges::count(before, pid) > 0; });
    EXPECT_EQ(left, std::vector<std::string>{}) << "processes of the run outlived it";
}

TEST(Command, refusesAnEmptyExportFolder) {
    // An empty folder would export into the current one.
    const CommandRun empty = run("--export json --to ''");
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.output.find("--to needs a folder"), std::string::npos) << empty.output;
}

TEST(Command, printsAFileNameWithEscapesInPlaceOfControlCharacters) {
    // A name that would clear the screen and print a section of its own, were it printed raw.
    const CommandRun missing = run("\"$(printf '/nonexistent/\\033[2J\\n== Forged.jpg')\"");
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.output.find('\x1b'), std::string::npos) << missing.output;
    EXPECT_EQ(missing.output.find("\n== Forged"), std::string::npos) << missing.output;
    EXPECT_NE(missing.output.find("\\e[2J\\n== Forged.jpg"), std::string::npos) << missing.output;
}

TEST(Command, saysSoWhenRowsOfDifferentValuesCopyNothing) {
    // "EXIF:M" selects the camera's make and model rows, among others: the extension beeps rather than
    // copy one of them.
    const CommandRun several = run("--copy value --select EXIF:M");
    EXPECT_EQ(several.status, 1) << several.output;
    EXPECT_NE(several.output.find("nothing copied: the selected rows hold different values"),
              std::string::npos)
        << several.output;
    EXPECT_EQ(several.output.find("pasteboard:"), std::string::npos) << several.output;
}

TEST(Command, printsWhatEachCopyPutOnThePasteboard) {
    // The GPS copy holds the coordinate's tags with the coordinate as their text, which is what prints:
    // not an empty line. Copied tags print one "name<tab>value" line each.
    struct Case {
        const char* arguments;
        const char* printed;
    };
    const Case cases[] = {
        {"--copy gps", "\npasteboard:\n43.295100, 5.362500\n"},
        {"--copy selected --select GPSLatitude",
         "\npasteboard:\nGPS:GPSLatitudeRef\tN\nGPS:GPSLatitude\t43.2951\n"},
    };
    for (const auto& each : cases) {
        const CommandRun result = run(each.arguments);
        EXPECT_EQ(result.status, 0) << each.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(each.printed), std::string::npos) << each.arguments << "\n"
                                                                       << result.output;
    }
}

TEST(Command, everyArgumentAfterTheEndOfTheOptionsIsAFile) {
    // A file may be called like an option: after "--" it is read as the file it is.
    struct Case {
        const char* arguments;
        const char* said;
        const char* notSaid;
    };
    const Case cases[] = {
        {"--print -- --window", "--window", "interface file"},
        {"--print -- --help", "--help", "usage:"},
        {"--print -- --print", "--print", "one file"},
        {"-- a.jpg --print", "one file at a time", "== EXIF"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.arguments);
        const CommandRun result = run(each.arguments);
        EXPECT_NE(result.status, 0) << result.output;
        EXPECT_NE(result.output.find(each.said), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find(each.notSaid), std::string::npos) << result.output;
    }
}

TEST(Command, aSnapshotIsMadeWithTheModeTheUmaskGives) {
    // As every file a person makes: a private umask keeps the picture private.
    const std::string folder = VL_TEST_TMP "/command/snapshot-mode";
    std::filesystem::create_directories(folder);
    for (const auto& [mask, mode] : {std::pair{mode_t(022), 0644u}, std::pair{mode_t(077), 0600u}}) {
        const std::string png = folder + "/umask-" + std::to_string(mask) + ".png";
        std::filesystem::remove(png);
        const mode_t previous = ::umask(mask);
        const CommandRun result = run("--snapshot '" + png + "'");
        ::umask(previous);
        EXPECT_EQ(result.status, 0) << result.output;
        struct stat info {};
        ASSERT_EQ(::stat(png.c_str(), &info), 0) << result.output;
        EXPECT_EQ(info.st_mode & 07777, mode) << "umask " << std::oct << mask;
    }
}
