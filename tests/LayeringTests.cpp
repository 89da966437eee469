// The folders stack: a file includes only its own folder and the folders below it, so that no module
// reaches upward and no two folders form a loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The platform's modules and the ones each may include, as their CMake libraries declare them. A
// module's includes may also reach what its dependencies include.
const std::map<std::string, std::set<std::string>>& platformArrows() {
    static const std::map<std::string, std::set<std::string>> arrows = {
        {"foundation", {}},
        {"graphics", {}},
        {"appkit", {"foundation", "graphics"}},
        {"mapkit", {"foundation"}},
        {"mapkit/ui", {"mapkit", "appkit", "graphics", "foundation"}},
        {"avkit", {"appkit", "graphics", "foundation"}},
        {"photos", {"appkit", "graphics", "foundation"}},
        {"quicklook", {"graphics", "foundation"}},
        {"net", {"foundation"}},
        {"negatype", {"graphics", "foundation"}},
        {"marquetry", {"net", "graphics", "foundation"}},
        {"tagwright", {}},
        {"quillet", {"foundation"}},
        {"quillet/ui", {"quillet", "appkit", "graphics", "foundation"}},
        {"ledgerine", {"tagwright", "mapkit", "quillet", "appkit", "foundation"}},
        {"veilcraft", {"appkit", "graphics", "foundation"}},
        {"screen", {"appkit", "graphics", "foundation"}},
        {"testkit", {"photos", "appkit", "foundation"}},
    };
    return arrows;
}

// The system's folders, lowest floor first: each may include the folders before it. A floor's own folder
// may stand above the rest of it (the preset manager uses the edit-values steps) or below it (the file
// list feeds the tag comparison), and is listed where it stands.
const std::vector<std::string>& systemFloors() {
    static const std::vector<std::string> floors = {
        "kit",
        "maps",
        "tasks",
        "location",
        "tag_panels",
        "editors",
        "edit_actions",
        "edit_actions/presets",
        "files/comparison",
        "files",
        "viewer",
    };
    return floors;
}

std::set<std::string> reachable(const std::string& module) {
    std::set<std::string> seen;
    std::vector<std::string> todo = {module};
    while (!todo.empty()) {
        auto next = todo.back();
        todo.pop_back();
        auto found = platformArrows().find(next);
        if (found == platformArrows().end()) continue;
        for (const auto& dependency : found->second)
            if (seen.insert(dependency).second) todo.push_back(dependency);
    }
    return seen;
}

// The module an include names, the longest known one first ("mapkit/ui" before "mapkit"), or "" when the
// include is not one of ours.
std::string platformModuleOf(const std::string& includePath) {
    std::string best;
    for (const auto& [module, arrows] : platformArrows())
        if (includePath.rfind(module + "/", 0) == 0 && module.size() > best.size()) best = module;
    return best;
}

// The floor of a path below VelloranForPhotos/: the longest floor its folders start with ("editors/keywords"
// is on "editors"), or -1 for none.
int floorOf(const fs::path& path) {
    const auto& floors = systemFloors();
    int best = -1;
    size_t bestLength = 0;
    for (size_t index = 0; index < floors.size(); ++index) {
        const auto& floor = floors[index];
        auto folder = path.parent_path().generic_string() + "/";
        if (folder.rfind(floor + "/", 0) == 0 && floor.size() > bestLength) {
            best = int(index);
            bestLength = floor.size();
        }
    }
    return best;
}

struct Include {
    std::string file;
    std::string path;
};

std::vector<Include> includesBelow(const fs::path& root, const std::string& folder) {
    static const std::regex includeLine(R"(^\s*#\s*include\s*<([^>]+)>)");
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        auto extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp" && extension != ".inc"))
            continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
            if (std::regex_search(line, match, includeLine))
                found.push_back({fs::relative(entry.path(), root).string(), match[1]});
    }
    return found;
}

} // namespace

TEST(Layering, platformModulesIncludeOnlyWhatTheyDependOn) {
    fs::path root = VL_SOURCE_DIR;
    std::vector<std::string> faults;
    for (const auto& include : includesBelow(root, "platform")) {
        auto owner = platformModuleOf(include.file.substr(std::string("platform/").size()));
        if (owner.empty()) {
            faults.push_back(include.file + ": a folder with no arrows in this test; add its module");
            continue;
        }
        if (include.path.rfind("VelloranForPhotos/", 0) == 0) {
            faults.push_back(include.file + " includes the system: " + include.path);
            continue;
        }
        auto target = platformModuleOf(include.path);
        if (target.empty() || target == owner) continue;
        if (!reachable(owner).count(target))
            faults.push_back(include.file + " (" + owner + ") includes " + include.path + " (" + target +
                             ")");
    }
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string text;
        for (const auto& fault : faults)
            text += fault + "\n";
        return text;
    }();
}

TEST(Layering, onlyTheDisplayBackendIncludesTheToolkit) {
    // The toolkit is loaded with the backend, only when a window goes on a screen: no other file may
    // need its headers, or printing a table would link it.
    fs::path root = VL_SOURCE_DIR;
    std::vector<std::string> faults;
    for (const char* folder : {"platform", "VelloranForPhotos", "host"}) {
        for (const auto& include : includesBelow(root, folder)) {
            const bool toolkit = include.path.rfind("gtk/", 0) == 0 || include.path.rfind("gdk/", 0) == 0;
            if (toolkit && include.file.rfind("platform/screen/", 0) != 0)
                faults.push_back(include.file + " includes " + include.path);
        }
    }
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string text;
        for (const auto& fault : faults)
            text += fault + "\n";
        return text;
    }();
}

TEST(Layering, systemFoldersIncludeOnlyTheFloorsBelowThem) {
    fs::path root = VL_SOURCE_DIR;
    std::vector<std::string> faults;
    for (const auto& include : includesBelow(root, "VelloranForPhotos")) {
        auto file = fs::path(include.file).lexically_relative("VelloranForPhotos");
        if (!file.has_parent_path()) continue; // the system's own registration list sits above every floor
        int owner = floorOf(file);
        if (owner < 0) {
            faults.push_back(include.file + ": a folder that is not a floor in this test");
            continue;
        }
        if (include.path.rfind("testkit/", 0) == 0)
            faults.push_back(include.file + " includes the test driver");
        if (include.path.rfind("VelloranForPhotos/", 0) != 0) continue;
        auto target = fs::path(include.path).lexically_relative("VelloranForPhotos");
        int floor = target.has_parent_path() ? floorOf(target) : int(systemFloors().size());
        if (floor > owner)
            faults.push_back(include.file + " (" + systemFloors()[owner] +
                             ") includes a higher floor: " + include.path);
    }
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string text;
        for (const auto& fault : faults)
            text += fault + "\n";
        return text;
    }();
}
