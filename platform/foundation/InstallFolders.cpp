/*
 * Locates installed folders relative to the running executable, whose path comes from Linux's
 * /proc/self/exe link.
 */
#include <foundation/InstallFolders.h>

#include <filesystem>
#include <system_error>

namespace foundation {

namespace fs = std::filesystem;

namespace {

std::string besideProgram(const char* relative) {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // Failure gives an empty string instead of an exception.
    if (error) return {};
    const fs::path folder = program.parent_path() / relative;
    if (!fs::is_directory(folder, error)) return {};
    // Resolves symbolic links and ".." parts, so callers get a direct path.
    return fs::weakly_canonical(folder, error).string();
}

} // namespace

std::string InstallFolders::dataFolder() {
    return besideProgram(VL_DATADIR_FROM_BINDIR);
}

std::string InstallFolders::libraryFolder() {
    return besideProgram(VL_LIBDIR_FROM_BINDIR);
}

} // namespace foundation
