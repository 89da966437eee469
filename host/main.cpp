// velloran-photos-viewer, which velloran-photos becomes: runs the extension on one photo or video as the
// photo library would, and prints what it shows.
#include "host/ExtensionWindows.h"
#include "host/PhotosHost.h"
#include "host/PrintableText.h"
#include "host/WindowCommand.h"

#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>

#include <appkit/Application.h>
#include <appkit/ScreenModule.h>

#include <ledgerine/DebugLogger.h>
#include <ledgerine/engine/EngineHandoff.h>
#include <ledgerine/model/TagPasteboard.h>

#include <foundation/Bundle.h>
#include <foundation/Log.h>
#include <foundation/RunLoop.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

const char* usage = R"(usage: velloran-photos [FILE] [options]

Shows every tag of FILE (a photo or a video; the bundled sample photo when none is given)
as the extension's sectioned table, then finishes editing. The photo is never written.
With a display, and none of the options below, the extension opens on it in the photo's
editing frame, until Done or Cancel (or closing the window) ends the editing; what was
copied to the tag pasteboard is then printed as --copy prints it.

options:
  --print               print the table even when a display is there
  --snapshot PNG        render the extension's window to a PNG file
  --appearance light|dark
                        with --snapshot: render it in that appearance (default light)
  --export TYPE --to DIR
                        export a sidecar file (exif, mie, exv, icc, vrd, csv, json) into DIR
                        and print the written path
  --copy WHAT           copy to the tag pasteboard and print its text; WHAT is
                        value, gps, location, selected or displayed
  --select TEXT         before copying, select the rows whose tag name contains TEXT
                        (default: the first value row for "value", every row for "selected")
  --new-instance        on the desktop, open in a program of its own, even when one
                        runs already (which is otherwise handed the file and opens it)
  --help                show this text
  --                    end of the options: what follows is a file, even one whose name
                        starts with a dash

  --window NAME [FILE...] [--tag TAG]... [--snapshot PNG [--appearance light|dark]]
                        open the window, sheet or view of the interface file NAME
                        (an editor view loaded with TAG's values across the files;
                        the edit-values sheet edits every TAG given)
                        on the display, until its last window closes, or render it
                        to a PNG file; a sheet that hands its host a result prints
                        it as one JSON line when it ends
  --library DIR         with --window: the folder the Photos library shows
                        (else $VELLORAN_PHOTOS_LIBRARY, else the pictures folder)
)";

const std::map<std::string, std::string> exportSelectors{
    {"exif", "exportSidecarEXIF:"}, {"mie", "exportSidecarMIE:"}, {"exv", "exportSidecarEXV:"},
    {"icc", "exportSidecarICC:"},   {"vrd", "exportSidecarVRD:"}, {"csv", "exportSidecarCSV:"},
    {"json", "exportSidecarJSON:"},
};
const std::map<std::string, std::string> copySelectors{
    {"value", "copySelectedTableValue:"}, {"gps", "copyGPSCoordinate:"},
    {"location", "copyIPTCLocation:"},    {"selected", "copySelectedTags:"},
    {"displayed", "copyDisplayedTags:"},
};

struct Options {
    std::optional<std::string> file;
    std::optional<std::string> snapshot;
    std::optional<graphics::Appearance> appearance;
    std::optional<std::string> exportType;
    std::optional<std::string> exportFolder;
    std::optional<std::string> copy;
    std::optional<std::string> select;
    bool print{false};
    bool newInstance{false};

    // What the command does without a screen: print the table, write a picture, export or copy.
    bool asksForOutput() const { return print || snapshot || exportType || copy; }
};

int fail(const std::string& message) {
    std::cerr << "velloran-photos: " << host::printable(message) << "\n";
    return 2;
}

// What the tag pasteboard holds, as lines to print: a copied value as it is; copied tags one
// "name<tab>value" line each, or the text copied with them when it is not those lines (the GPS copy's
// coordinate). None when it holds nothing.
std::optional<std::string> pasteboardLines() {
    const auto& pasteboard = ledgerine::TagPasteboard::shared();
    if (!pasteboard.hasItems()) {
        auto string = pasteboard.string();
        if (!string) return std::nullopt;
        return host::printable(*string) + "\n";
    }
    std::string lines;
    std::string printed;
    for (auto& [name, value] : pasteboard.items()) {
        lines += name.rawValue() + "\t" + value.value_or("") + "\n";
        printed += host::printable(name.rawValue()) + "\t" + host::printable(value.value_or("")) + "\n";
    }
    if (auto text = pasteboard.itemsText(); text && *text != lines) return host::printable(*text) + "\n";
    return printed;
}

std::optional<Options> parse(int argc, char** argv, int& status) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                status = fail(std::string(name) + " needs a value");
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            status = 0;
            return std::nullopt;
        } else if (arg == "--print") {
            options.print = true;
        } else if (arg == "--new-instance") {
            options.newInstance = true;
        } else if (arg == "--snapshot") {
            if (!(options.snapshot = value("--snapshot"))) return std::nullopt;
        } else if (arg == "--appearance") {
            auto name = value("--appearance");
            if (!name) return std::nullopt;
            if (!(options.appearance = host::appearanceNamed(*name))) {
                status = fail("--appearance is light or dark, not \"" + host::printable(*name) + "\"");
                return std::nullopt;
            }
        } else if (arg == "--export") {
            if (!(options.exportType = value("--export"))) return std::nullopt;
            if (!exportSelectors.contains(*options.exportType)) {
                status = fail("unknown sidecar type \"" + *options.exportType + "\"");
                return std::nullopt;
            }
        } else if (arg == "--to") {
            if (!(options.exportFolder = value("--to"))) return std::nullopt;
            if (options.exportFolder->empty()) {
                status = fail("--to needs a folder");
                return std::nullopt;
            }
        } else if (arg == "--copy") {
            if (!(options.copy = value("--copy"))) return std::nullopt;
            if (!copySelectors.contains(*options.copy)) {
                status = fail("unknown copy \"" + *options.copy + "\"");
                return std::nullopt;
            }
        } else if (arg == "--select") {
            if (!(options.select = value("--select"))) return std::nullopt;
        } else if (arg == "--") {
            // Every argument after it is a file, even one that starts with a dash.
            if (argc - i - 1 + (options.file ? 1 : 0) > 1) {
                status = fail("one file at a time");
                return std::nullopt;
            }
            if (i + 1 < argc) options.file = argv[i + 1];
            break;
        } else if (!arg.empty() && arg[0] == '-') {
            status = fail("unknown option " + arg + " (see --help)");
            return std::nullopt;
        } else if (options.file) {
            status = fail("one file at a time");
            return std::nullopt;
        } else {
            options.file = arg;
        }
    }
    if (options.appearance && !options.snapshot) {
        status = fail("--appearance goes with --snapshot");
        return std::nullopt;
    }
    if (options.exportType.has_value() != options.exportFolder.has_value()) {
        status = fail("--export and --to go together");
        return std::nullopt;
    }
    return options;
}

// The cause of each read failure goes to the debug log, which writes to standard error; false when
// there was one.
bool reportImportErrors(const host::PhotosHost& photos) {
    const std::vector<std::string> errors = photos.importErrors();
    for (const std::string& error : errors)
        ledgerine::DebugLogger::shared().log([&] { return error; });
    return errors.empty();
}

int run(const Options& options) {
    std::string file = options.file ? *options.file : [] {
        auto sample = foundation::Bundle::main()->url("Sample", "jpg");
        return sample ? sample->path() : std::string();
    }();
    if (file.empty()) return fail("no file given and the bundled sample photo is missing");
    if (options.appearance) graphics::setCurrentAppearance(*options.appearance);

    // With a display and nothing to print, the extension opens on the screen as the library shows it;
    // GTK starts while the engine, begun by the launcher, reads the photo.
    bool live = !options.asksForOutput() && appkit::ScreenModule::displayIsPresent();
    // GTK's libraries load on a thread of their own from the start, and what the window's first frame
    // needs that is no part of the screen is made on another, while this one makes the extension and
    // its window and then starts GTK.
    std::jthread loading;
    std::jthread warming;
    if (live) {
        loading = std::jthread([] { appkit::ScreenModule::preload(); });
        warming = std::jthread([] { host::PhotosHost::warmUp(); });
    }
    // A print alone shows no window: its table is text, and nothing of it is laid out or measured.
    auto makeHost = [&options](bool onScreen) {
        const bool printsOnly = !onScreen && !options.snapshot && !options.exportType && !options.copy;
        return std::make_unique<host::PhotosHost>(
            onScreen ? host::PhotosHost::Answers::byPerson : host::PhotosHost::Answers::byHost,
            printsOnly ? host::PhotosHost::Output::text : host::PhotosHost::Output::window);
    };
    auto made = makeHost(live);
    // On the desktop, a program already running on another photo opens this one in a window of its own;
    // printing, pictures, exports and copies stay runs of their own. The windows later commands open
    // end before the first window's host.
    host::ExtensionWindows windows;
    if (live) appkit::ScreenModule::setApplicationID(host::ExtensionWindows::applicationID);
    if (live && !options.newInstance) {
        std::string why;
        const auto instance = appkit::ScreenModule::claimInstance(
            {std::filesystem::absolute(file).string()},
            [&windows](const std::vector<std::string>& paths) {
                // Out of the bus's call, on the next turn of the loop.
                foundation::RunLoop::main().async([&windows, paths] {
                    for (const auto& path : paths)
                        windows.open(path);
                });
            },
            why);
        if (instance == appkit::ScreenModule::Instance::handedOff) return 0;
    }
    if (live) {
        std::string error;
        if (!appkit::ScreenModule::load(error)) {
            std::cerr << "velloran-photos: " << host::printable(error) << "; printing the table instead\n";
            live = false;
            made.reset();
            made = makeHost(false);
        }
    }
    host::PhotosHost& photos = *made;
    const bool started = photos.start(file);
    const bool readWhole = reportImportErrors(photos);
    if (!started) {
        for (auto& alert : photos.alerts()) {
            std::cerr << host::printable(alert.messageText) << "\n"
                      << host::printable(alert.informativeText) << "\n";
            for (auto& line : alert.strings)
                std::cerr << "  " << host::printable(line) << "\n";
        }
        if (photos.alerts().empty())
            std::cerr << "velloran-photos: no tags could be read from " << host::printable(file) << "\n";
        // Opened from a file manager, nobody reads standard error: the window stays with the extension's
        // alert on it until the person ends the editing.
        if (live) photos.runLive();
        return 1;
    }
    int status = readWhole ? 0 : 1;
    if (live) {
        // What the person asked for (an export, say) is written before the process ends; what the
        // person copied is printed as the run ends, for whoever ran the command.
        photos.runLive();
        windows.finish();
        if (auto lines = pasteboardLines()) std::cout << "pasteboard:\n" << *lines;
        return status;
    }
    std::cout << photos.tableText();

    if (options.snapshot) {
        photos.snapshot(*options.snapshot);
        std::cout << "\nsnapshot: " << host::printable(*options.snapshot) << "\n";
    }
    if (options.copy) {
        if (options.select)
            photos.selectRows(*options.select);
        else if (*options.copy == "value")
            photos.selectRows("", 1);
        else if (*options.copy == "selected")
            photos.selectRows("");
        // The extension beeps instead of copying rows whose values differ; the pasteboard then holds
        // nothing of theirs to print.
        const int beeps = appkit::Application::shared()->beepCount();
        if (!photos.perform(copySelectors.at(*options.copy))) {
            std::cerr << "velloran-photos: nothing to copy for \"" << *options.copy << "\"\n";
            status = 1;
        } else if (appkit::Application::shared()->beepCount() != beeps) {
            std::cerr << "velloran-photos: nothing copied: the selected rows hold different values\n";
            status = 1;
        } else {
            std::cout << "\npasteboard:\n" << pasteboardLines().value_or("");
        }
    }
    if (options.exportType) {
        photos.setPanelFolder(*options.exportFolder);
        photos.perform(exportSelectors.at(*options.exportType));
        for (auto& path : photos.exportedFiles())
            std::cout << "\nexported: " << host::printable(path) << "\n";
        for (auto& error : photos.exportErrors()) {
            std::cerr << "velloran-photos: " << host::printable(error) << "\n";
            status = 1;
        }
        if (photos.exportedFiles().empty() && status == 0) {
            std::cerr << "velloran-photos: nothing was exported\n";
            status = 1;
        }
    }
    photos.finish();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread or child starts: the launcher may have started the engine already.
    ledgerine::EngineHandoff::claim();
    // Ended by a signal, the program takes the engine's processes with it.
    ledgerine::endChildrenOnTermination();
    // Warnings quote file names and values too, so they reach the terminal escaped like the table.
    foundation::Log::setSink([](foundation::Log::Level level, std::string_view message) {
        using Level = foundation::Log::Level;
        const char* name = level == Level::error     ? "error"
                           : level == Level::warning ? "warning"
                           : level == Level::info    ? "info"
                                                     : "debug";
        std::cerr << "[" << name << "] " << host::printable(message) << "\n";
    });
    if (host::isWindowCommand(argc, argv)) return host::runWindowCommand(argc, argv);
    int status = 0;
    auto options = parse(argc, argv, status);
    if (!options) return status;
    foundation::RunLoop::main().bindToCurrentThread();
    try {
        return run(*options);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}
