#pragma once

#include <string>

namespace foundation {

// What an installed program finds beside itself, from its own path, so that an install can be moved as
// a whole: the data folder (resources, the engine's server script, the place list and the world map)
// and the folder of the libraries it loads when they are needed. Where they lie from the programs'
// folder is set by the build (GNU install directories). Each is empty when it does not exist, as when
// the program runs from its build folder.
class InstallFolders {
public:
    static std::string dataFolder();
    static std::string libraryFolder();
};

} // namespace foundation
