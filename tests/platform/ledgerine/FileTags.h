#pragma once

#include <ledgerine/engine/FileMetadata.h>

#include <gtest/gtest.h>

#include <source_location>
#include <string_view>

namespace ledgerine::testing {

// The tag a read must have given, by its engine name ("IFD0:Artist"). One the file lacks fails the test at
// the caller's line and reads as an empty tag, so that a wrong read fails its own checks instead of ending
// the whole test binary at the first missing tag.
inline const EngineTag& tagIn(const FileMetadata& file, std::string_view name,
                              std::source_location where = std::source_location::current()) {
    if (const EngineTag* tag = file.find(name)) return *tag;
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << file.path << " holds no tag " << name << " among its " << file.tags.size() << " tags";
    static const EngineTag none{};
    return none;
}

} // namespace ledgerine::testing
