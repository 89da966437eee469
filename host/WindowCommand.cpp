#include "host/WindowCommand.h"

#include "host/LiveSession.h"
#include "host/PrintableText.h"
#include "host/WindowOpeners.h"

#include <VelloranForPhotos/SystemRegistration.h>

#include <tagwright/TagItem.h>

#include <photos/PhotoLibrary.h>

#include <ledgerine/tasks/TaskManager.h>

#include <appkit/Alert.h>
#include <appkit/Application.h>
#include <appkit/SavePanel.h>
#include <appkit/ScreenModule.h>
#include <appkit/TableView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <graphics/CairoContext.h>
#include <graphics/Color.h>
#include <graphics/RecordingContext.h>

#include <foundation/Bundle.h>
#include <foundation/RunLoop.h>
#include <foundation/URL.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace host {

namespace {

// Long enough for the engine to read a few large files, short enough that a stuck run ends.
constexpr double windowSettleLimitSeconds = 60;

struct WindowOptions {
    std::string name;
    std::vector<std::string> files;
    std::vector<std::string> tags;
    std::optional<std::string> snapshot;
    std::optional<graphics::Appearance> appearance;
    std::optional<std::string> library;
};

// Callers quote what was given (names, tags, file names) through printable(), so that it reaches the
// terminal escaped.
int usageError(const std::string& message) {
    std::cerr << "velloran-photos: " << message << "\n";
    return 2;
}

std::optional<WindowOptions> parseWindowOptions(int argc, char** argv, int& status) {
    WindowOptions options;
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* option) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                status = usageError(std::string(option) + " needs a value");
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--window") {
            auto name = value("--window");
            if (!name) return std::nullopt;
            options.name = *name;
            named = true;
        } else if (arg == "--tag") {
            auto tag = value("--tag");
            if (!tag) return std::nullopt;
            options.tags.push_back(*tag);
        } else if (arg == "--snapshot") {
            if (!(options.snapshot = value("--snapshot"))) return std::nullopt;
        } else if (arg == "--appearance") {
            auto name = value("--appearance");
            if (!name) return std::nullopt;
            if (!(options.appearance = appearanceNamed(*name))) {
                status = usageError("--appearance is light or dark, not \"" + printable(*name) + "\"");
                return std::nullopt;
            }
        } else if (arg == "--library") {
            if (!(options.library = value("--library"))) return std::nullopt;
        } else if (arg == "--") {
            for (++i; i < argc; ++i)
                options.files.emplace_back(argv[i]);
        } else if (!arg.empty() && arg[0] == '-') {
            status = usageError("unknown option " + printable(arg) + " with --window (see --help)");
            return std::nullopt;
        } else {
            options.files.push_back(arg);
        }
    }
    if (!named || options.name.empty()) {
        status = usageError("--window needs the name of an interface file");
        return std::nullopt;
    }
    if (options.appearance && !options.snapshot) {
        status = usageError("--appearance goes with --snapshot");
        return std::nullopt;
    }
    if (!options.snapshot && !appkit::ScreenModule::displayIsPresent()) {
        status = usageError("--window opens its window on a display, and none is set (DISPLAY or "
                            "WAYLAND_DISPLAY): give --snapshot PNG to render it to a file instead");
        return std::nullopt;
    }
    return options;
}

// Each name, and for a window that edits a tag one it opens on (a writable one where it opens on any),
// so that the list says how to open each.
std::string knownNames() {
    std::string names;
    for (const auto& opener : windowOpeners()) {
        names += "\n  " + opener.name;
        if (opener.tagArgument != WindowOpener::TagArgument::required) continue;
        const tagwright::TagItem* example = nullptr;
        for (const auto* item : tagwright::TagItem::allCases()) {
            if (opener.opensOn && !opener.opensOn(*item)) continue;
            if (!example) example = item;
            if (item->isWritable()) {
                example = item;
                break;
            }
        }
        names += example ? " --tag " + example->name().rawValue() : std::string(" --tag TAG");
    }
    return names;
}

// A display pass: the layout, then every table filled with its visible rows, before anything draws.
void prepareForDisplay(const foundation::Ref<appkit::View>& view) {
    if (!view) return;
    if (auto table = foundation::dynamicCast<appkit::TableView>(view)) table->tile();
    for (const auto& subview : view->subviews())
        prepareForDisplay(subview);
}

} // namespace

std::optional<graphics::Appearance> appearanceNamed(const std::string& name) {
    if (name == "light") return graphics::Appearance::light;
    if (name == "dark") return graphics::Appearance::dark;
    return std::nullopt;
}

void renderSnapshot(appkit::Window& window, const std::string& pngPath) {
    auto view = window.contentView();
    view->layoutSubtreeIfNeeded();
    prepareForDisplay(view);
    // A first pass starts what views load when they are first drawn (a player its movie's first frame,
    // the map its world), so that it is there for the picture, as on a screen a moment after the window
    // shows.
    graphics::RecordingContext firstPass;
    window.display(firstPass);
    foundation::RunLoop::main().settle(windowSettleLimitSeconds);
    // The content and, above it, the title area with the toolbar.
    auto size = window.displaySize();
    // Two pixels a point, as a person looks at these small windows on a high-density screen.
    auto context = graphics::CairoContext::createImageSurface(size.width, size.height, 2);
    context->clear(graphics::Color::windowBackgroundColor());
    window.display(*context);
    context->writePNG(pngPath);
}

namespace {

int run(const WindowOptions& options) {
    const auto* opener = findWindowOpener(options.name);
    if (!opener)
        return usageError("no window, sheet or view has the interface \"" + printable(options.name) +
                          "\"; these do:" + knownNames());
    std::vector<const tagwright::TagItem*> tags;
    for (const auto& name : options.tags) {
        const auto* tag = tagwright::TagItem::item(std::string_view(name));
        if (!tag) return usageError("the tag \"" + printable(name) + "\" is not in the catalogue");
        tags.push_back(tag);
    }
    if (options.appearance) graphics::setCurrentAppearance(*options.appearance);
    if (tags.empty() && opener->tagArgument == WindowOpener::TagArgument::required) {
        return usageError(printable(options.name) + " edits a tag: give it with --tag TAG");
    }
    auto files = options.files;
    if (files.empty()) {
        auto sample = foundation::Bundle::main()->url("Sample", "jpg");
        if (!sample) return usageError("no file given and the bundled sample photo is missing");
        files.push_back(sample->path());
    }
    for (const auto& file : files) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            return usageError("no such file: " + printable(file));
    }

    if (options.library) {
        std::error_code error;
        if (!std::filesystem::is_directory(*options.library, error))
            return usageError("no such library folder: " + printable(*options.library));
        photos::PhotoLibrary::useFolder(*options.library, photos::PhotoLibrary::Watching::off);
    }

    // On a screen the window server comes first, so that every window the opener orders front shows.
    const bool live = !options.snapshot;
    if (live) {
        std::string error;
        if (!appkit::ScreenModule::load(error)) {
            std::cerr << "velloran-photos: " << printable(error) << "\n";
            return 1;
        }
    }
    velloran::registerSystemClasses();
    auto& application = *appkit::Application::shared();
    if (live) {
        // The person answers the alerts and panels where they show; the answerer only keeps a modal
        // session from stopping the program for want of one.
        application.setModalAnswerer([](const appkit::ModalRequest&) {});
    } else {
        // Nobody answers for the user: panels are cancelled, alerts take their first button.
        application.setModalAnswerer([](const appkit::ModalRequest& request) {
            if (auto panel = foundation::dynamicCast<appkit::SavePanel>(request.source)) panel->cancel();
            if (auto alert = foundation::dynamicCast<appkit::Alert>(request.source))
                alert->respond(appkit::alertFirstButtonReturn);
        });
    }
    // What a sheet hands its host goes out as it ends, one line each, for whoever ran the command.
    WindowOpenerContext context(
        files, tags, [](const SheetEnding& ending) { std::cout << ending.jsonLine() << std::endl; });
    OpenedWindow opened;
    try {
        opened = opener->open(context);
    } catch (const WindowOpenerError& error) {
        std::cerr << "velloran-photos: " << printable(error.what()) << "\n";
        application.setModalAnswerer({});
        return 1;
    }
    if (live) {
        LiveSession session;
        session.run();
        // What the windows still hold unsaved is saved as the program ends, and nothing queued is dropped.
        application.terminate();
        ledgerine::TaskManager::shared().runNow();
        foundation::RunLoop::main().settle(windowSettleLimitSeconds);
    } else {
        foundation::RunLoop::main().settle(windowSettleLimitSeconds);
        renderSnapshot(*opened.window, *options.snapshot);
        std::cout << "snapshot: " << printable(*options.snapshot) << "\n";
    }
    application.setModalAnswerer({});
    return 0;
}

} // namespace

bool isWindowCommand(int argc, char** argv) {
    // After "--" every argument is a file, whatever it looks like.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
        if (std::string_view(argv[i]) == "--window") return true;
    return false;
}

int runWindowCommand(int argc, char** argv) {
    int status = 0;
    auto options = parseWindowOptions(argc, argv, status);
    if (!options) return status;
    foundation::RunLoop::main().bindToCurrentThread();
    try {
        return run(*options);
    } catch (const std::exception& error) {
        std::cerr << "velloran-photos: " << printable(error.what()) << "\n";
        return 1;
    }
}

} // namespace host
