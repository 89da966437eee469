/*
 * Picks a resources folder, finds files in it by name, and answers text lookups from strings
 * tables parsed on demand. A text lookup takes the mutex, then gets the table from the cache or,
 * the first time, through the file lookup. A key without a text falls back to the given value,
 * then to itself.
 */
#include <foundation/Bundle.h>

#include <foundation/Error.h>
#include <foundation/FileManager.h>
#include <foundation/InstallFolders.h>
#include <foundation/Log.h>

#include <cstdlib>
#include <filesystem>

namespace foundation {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxTableSize = 16 * 1024 * 1024;

bool isFolder(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

std::string findMainResources() {
    // A variable that names no folder is passed over and the search goes on.
    if (const char* env = std::getenv("VL_RESOURCES_DIR"); env && *env && isFolder(env)) return env;
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        fs::path beside = executable.parent_path() / "resources";
        if (isFolder(beside)) return fs::weakly_canonical(beside, error).string();
    }
    if (std::string data = InstallFolders::dataFolder(); !data.empty() && isFolder(data + "/resources"))
        return data + "/resources";
#ifdef VL_RESOURCES_SOURCE
    if (isFolder(VL_RESOURCES_SOURCE)) return VL_RESOURCES_SOURCE;
#endif
    Log::warning("No resources folder found; texts show their keys");
    return {};
}

} // namespace

Ref<Bundle> Bundle::main() {
    // The search runs on the first call only; later changes to the environment have no effect.
    static const Ref<Bundle> bundle = make<Bundle>(findMainResources());
    return bundle;
}

Ref<Bundle> Bundle::withResourcesPath(std::string path) {
    return make<Bundle>(std::move(path));
}

std::optional<URL> Bundle::url(std::string_view name, std::string_view extension) const {
    // Without the empty path check, files would be looked up from the filesystem root; a slash in
    // the name could lead out of the folder.
    if (m_resourcesPath.empty() || name.empty() || name.find('/') != std::string_view::npos || name == "..")
        return std::nullopt;
    std::string file = std::string(name) + (extension.empty() ? "" : "." + std::string(extension));
    // The en.lproj copy wins when both exist.
    for (const std::string& folder : {m_resourcesPath + "/en.lproj", m_resourcesPath})
        if (FileManager::fileExists(folder + "/" + file)) return URL::fileURL(folder + "/" + file);
    return std::nullopt;
}

// The caller must hold m_mutex, since this reads and fills m_tables.
const StringsTable& Bundle::table(std::string_view name) const {
    if (auto it = m_tables.find(name); it != m_tables.end()) return it->second;
    StringsTable table;
    if (auto file = url(name, "strings")) {
        try {
            Data bytes = FileManager::contents(file->path(), kMaxTableSize);
            table = StringsTable::parse(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            for (const auto& warning : table.warnings())
                Log::warning(file->path() + ": " + warning);
        } catch (const Error& error) {
            Log::warning("Strings table not read: " + error.description());
        }
    }
    // An empty table is kept too, so a missing or unreadable file is not tried again. Map nodes
    // stay put, so the returned reference survives later insertions.
    return m_tables.emplace(std::string(name), std::move(table)).first->second;
}

std::string Bundle::localizedString(std::string_view key, std::string_view value,
                                    std::optional<std::string_view> tableName) const {
    std::lock_guard lock(m_mutex);
    if (auto text = table(tableName.value_or("Localizable")).lookup(key)) return *text;
    return std::string(value.empty() ? key : value);
}

} // namespace foundation
