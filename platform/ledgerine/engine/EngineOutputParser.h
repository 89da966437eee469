#pragma once

#include "FileMetadata.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ledgerine {

// Reads the engine's JSON answer to a read (a list with one object per file, each member "Group:Name"
// holding {"val", "num", "desc"} or a plain value). The answer is outside input: its size, nesting and
// counts are bounded, every type is checked, and anything unexpected is an EngineError
// (malformedOutput or outputTooLarge), never a crash. Numbers keep the exact text the engine wrote.
class EngineOutputParser {
public:
    struct Limits {
        size_t maximumBytes{256u << 20};
        size_t maximumDepth{16};
        size_t maximumFiles{100000};
        size_t maximumTagsPerFile{100000};
        size_t maximumListItems{100000};
    };

    EngineOutputParser() = default;
    explicit EngineOutputParser(Limits limits) : m_limits(limits) {}

    std::vector<FileMetadata> parse(std::string_view output) const;

    // The text with every byte sequence that is not UTF-8 replaced by U+FFFD.
    static std::string replacingInvalidUTF8(std::string_view text);

private:
    Limits m_limits;
};

} // namespace ledgerine
