#pragma once

#include <string>

namespace foundation {

// Where the application keeps its files, after the XDG base-directory rules: settings in
// $XDG_CONFIG_HOME/velloran (else ~/.config/velloran), data in $XDG_DATA_HOME/velloran (else
// ~/.local/share/velloran). A relative XDG value is ignored, as the rules say. The environment is read on
// every call, so a test that points XDG_CONFIG_HOME at a fresh folder is followed at once.
class AppFolders {
public:
    static std::string settingsFolder();
    static std::string dataFolder();
    // The same folders, created when missing; throws foundation::Error when that fails.
    static std::string createdSettingsFolder();
    static std::string createdDataFolder();
};

} // namespace foundation
