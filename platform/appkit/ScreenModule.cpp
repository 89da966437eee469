/*
 * Finds, opens and starts the display backend as a shared library at run time. The result of
 * opening it is kept by preload(), and both load() and claimInstance() begin with preload() and
 * then look up their own entry point. That result sits under a mutex, as preload() may run on
 * another thread; the start result and the application id have no lock and are set on the main
 * thread. Failures are handed back as text.
 */
#include <appkit/ScreenModule.h>

#include <foundation/Fatal.h>
#include <foundation/InstallFolders.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace appkit {

namespace {

struct LoadResult {
    bool started{false};
    std::string error;
};

// The library as preload() opened it: its path and handle, or why it could not be opened.
struct Opened {
    std::filesystem::path path;
    void* library{nullptr};
    std::string error;
};

std::mutex& openingMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<Opened>& opened() {
    static std::optional<Opened> result;
    return result;
}

std::optional<LoadResult>& loaded() {
    static std::optional<LoadResult> result;
    return result;
}

std::filesystem::path programFolder() {
    // readlink() adds no terminating null, so one byte is left for it.
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    self[length] = '\0';
    return std::filesystem::path(self).parent_path();
}

Opened openOnce() {
    const auto folder = programFolder();
    if (folder.empty()) return {{}, nullptr, "the program's own folder cannot be found"};
    // Beside the program in the build tree; in the install's library folder once installed.
    std::vector<std::filesystem::path> candidates{folder / ScreenModule::fileName};
    if (auto installed = foundation::InstallFolders::libraryFolder(); !installed.empty())
        candidates.push_back(std::filesystem::path(installed) / ScreenModule::fileName);
    std::string reasons;
    for (const auto& path : candidates) {
        std::error_code error;
        // A missing file is passed over in silence, so that reasons holds text only where a file
        // was there but failed to open.
        if (!std::filesystem::is_regular_file(path, error)) continue;
        // RTLD_NOW resolves the functions the library needs at once, so a missing one is reported
        // here and not at a later call. RTLD_LOCAL keeps its symbols out of the lookups of
        // libraries loaded later.
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* reason = ::dlerror();
            reasons += std::string(reason ? reason : path.c_str()) + "; ";
            continue;
        }
        return {path, library, {}};
    }
    if (!reasons.empty()) return {{}, nullptr, "the display backend could not be loaded: " + reasons};
    return {{},
            nullptr,
            std::string("the display backend ") + ScreenModule::fileName + " is not installed beside " +
                folder.string()};
}

LoadResult loadOnce() {
    // Called before the lock is taken: preload() locks the same mutex, which is not recursive.
    ScreenModule::preload();
    std::lock_guard lock(openingMutex());
    const Opened& library = *opened();
    if (!library.library) return {false, library.error};
    auto start = reinterpret_cast<ScreenModule::Start>(::dlsym(library.library, ScreenModule::startSymbol));
    if (!start) return {false, library.path.string() + " has no entry point " + ScreenModule::startSymbol};
    LoadResult result;
    result.started = start(result.error);
    return result;
}

} // namespace

bool ScreenModule::displayIsPresent() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

void ScreenModule::preload() {
    // A second caller waits here while the first opens the library, then finds the result in
    // place. A failed open is kept too, and not tried again.
    std::lock_guard lock(openingMutex());
    if (!opened()) opened() = openOnce();
}

namespace {

std::string& storedApplicationID() {
    // Allocated and not freed, so that the string outlives static destruction and references to it
    // stay valid at exit.
    static auto* id = new std::string;
    return *id;
}

} // namespace

void ScreenModule::setApplicationID(std::string applicationID) {
    foundation::assertMainThread("ScreenModule::setApplicationID");
    storedApplicationID() = std::move(applicationID);
}

const std::string& ScreenModule::applicationID() {
    return storedApplicationID();
}

ScreenModule::Instance ScreenModule::claimInstance(const std::vector<std::string>& paths, OpenFiles open,
                                                   std::string& error) {
    foundation::assertMainThread("ScreenModule::claimInstance");
    preload();
    void* library = nullptr;
    {
        // The lock covers copying the handle and the reason, and is released before the claim call
        // below.
        std::lock_guard lock(openingMutex());
        library = opened()->library;
        error = opened()->error;
    }
    if (!library) return Instance::alone;
    auto claim = reinterpret_cast<Claim>(::dlsym(library, claimSymbol));
    if (!claim) {
        error = std::string("the display backend has no entry point ") + claimSymbol;
        return Instance::alone;
    }
    // The backend answers 0 for primary and 1 for handed off; other codes count as running alone.
    // The application id is passed as it stands, so it has to be set by now.
    switch (claim(applicationID(), paths, open, error)) {
    case 0:
        return Instance::primary;
    case 1:
        return Instance::handedOff;
    default:
        return Instance::alone;
    }
}

bool ScreenModule::load(std::string& error) {
    foundation::assertMainThread("ScreenModule::load");
    // A failed start is kept like a good one, so later calls give the same reason without trying
    // again.
    if (!loaded()) loaded() = loadOnce();
    error = loaded()->error;
    return loaded()->started;
}

bool ScreenModule::isLoaded() {
    return loaded() && loaded()->started;
}

} // namespace appkit
