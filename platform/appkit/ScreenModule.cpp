#include <appkit/ScreenModule.h>

#include <foundation/Fatal.h>
#include <foundation/InstallFolders.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace appkit {

namespace {

struct LoadResult {
    bool started{false};
    std::string error;
};

std::optional<LoadResult>& loaded() {
    static std::optional<LoadResult> result;
    return result;
}

std::filesystem::path programFolder() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    self[length] = '\0';
    return std::filesystem::path(self).parent_path();
}

LoadResult loadOnce() {
    const auto folder = programFolder();
    if (folder.empty()) return {false, "the program's own folder cannot be found"};
    // Beside the program in the build tree; in the install's library folder once installed.
    std::vector<std::filesystem::path> candidates{folder / ScreenModule::fileName};
    if (auto installed = foundation::InstallFolders::libraryFolder(); !installed.empty())
        candidates.push_back(std::filesystem::path(installed) / ScreenModule::fileName);
    std::string reasons;
    for (const auto& path : candidates) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) continue;
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* reason = ::dlerror();
            reasons += std::string(reason ? reason : path.c_str()) + "; ";
            continue;
        }
        auto start = reinterpret_cast<ScreenModule::Start>(::dlsym(library, ScreenModule::startSymbol));
        if (!start) return {false, path.string() + " has no entry point " + ScreenModule::startSymbol};
        LoadResult result;
        result.started = start(result.error);
        return result;
    }
    if (!reasons.empty()) return {false, "the display backend could not be loaded: " + reasons};
    return {false, std::string("the display backend ") + ScreenModule::fileName +
                       " is not installed beside " + folder.string()};
}

} // namespace

bool ScreenModule::displayIsPresent() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

bool ScreenModule::load(std::string& error) {
    foundation::assertMainThread("ScreenModule::load");
    if (!loaded()) loaded() = loadOnce();
    error = loaded()->error;
    return loaded()->started;
}

bool ScreenModule::isLoaded() {
    return loaded() && loaded()->started;
}

} // namespace appkit
