#pragma once

#include "EngineTag.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ledgerine {

// Everything one read gives of a file: its tags in the engine's order, and the errors and warnings the
// engine found in the file itself (a truncated file still reads, with a warning).
struct FileMetadata {
    std::filesystem::path path;
    std::vector<EngineTag> tags;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    // The file as it was read (its device, inode, size and time of change, as the engine tells them), which
    // a write of values read here gives back, so that it is refused if the path names another file by
    // then; empty when the engine tells none.
    std::string identity{};

    const EngineTag* find(std::string_view group, std::string_view name) const;
    const EngineTag* find(std::string_view qualifiedName) const;

    friend bool operator==(const FileMetadata&, const FileMetadata&) = default;
};

} // namespace ledgerine
