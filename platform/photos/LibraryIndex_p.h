#pragma once

// Private to the photo library: the index it keeps of a folder on disk. Not a public header.

#include <photos/Asset.h>

#include <optional>
#include <string>
#include <vector>

namespace photos {

// Where the index of the library folder `root` lives: under the application's data folder, one file per
// folder, named by a hash of the folder's path.
std::string libraryIndexPath(const std::string& root);

// The records of the last scan, as written; none when the file is missing, is not an index of `root`, or
// does not hold up (it is outside input like any file: every count and length is checked).
std::optional<std::vector<Asset::Record>> readLibraryIndex(const std::string& path, const std::string& root);

// Written to a temporary file beside it, then renamed over it. Throws foundation::Error when the folder
// cannot be made or the file cannot be written.
void writeLibraryIndex(const std::string& path, const std::string& root,
                       const std::vector<Asset::Record>& records);

} // namespace photos
