/*
 * Builds the settings and data paths from the environment or the home directory, afresh on each
 * call. The created variants make the folder before handing back its path.
 */
#include <foundation/AppFolders.h>

#include <foundation/FileManager.h>
#include <foundation/URL.h>

#include <cstdlib>

namespace foundation {

namespace {

constexpr const char* kApplicationFolder = "velloran";

std::string baseFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // Unset, empty and relative values fail the leading slash test and take the fallback under the
    // home directory.
    std::string base = value && value[0] == '/' ? std::string(value) : homeDirectory() + "/" + fallback;
    // With /tmp/cfg// the base becomes /tmp/cfg and the settings folder /tmp/cfg/velloran.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

} // namespace

std::string AppFolders::settingsFolder() {
    return baseFolder("XDG_CONFIG_HOME", ".config") + "/" + kApplicationFolder;
}

std::string AppFolders::dataFolder() {
    return baseFolder("XDG_DATA_HOME", ".local/share") + "/" + kApplicationFolder;
}

std::string AppFolders::createdSettingsFolder() {
    std::string folder = settingsFolder();
    FileManager::createDirectory(folder);
    return folder;
}

std::string AppFolders::createdDataFolder() {
    std::string folder = dataFolder();
    FileManager::createDirectory(folder);
    return folder;
}

} // namespace foundation
