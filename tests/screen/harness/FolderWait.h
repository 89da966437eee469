#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace screentest {

// A bounded wait for what a folder holds: `find` is asked at once and again after each change in the
// folder (inotify), until it finds something or the time is up.
std::optional<std::filesystem::path>
waitForFolderChange(const std::string& folder, double seconds,
                    const std::function<std::optional<std::filesystem::path>()>& find);

// Waits (bounded, on the folder's changes) until a file with the extension (".json") and some bytes is in
// the folder; its path.
std::optional<std::filesystem::path> waitForFileIn(const std::string& folder, const std::string& extension,
                                                   double seconds);

} // namespace screentest
