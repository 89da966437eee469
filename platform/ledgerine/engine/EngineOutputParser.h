#pragma once

#include "FileMetadata.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ledgerine {

// One answer of the engine's server, read. A failed request says what kind of failure it was and gives
// the engine's own words; a read gives one entry per file asked for, in order.
struct EngineAnswer {
    // What a read gave for one file: its metadata, or why the server could not read it at all.
    struct File {
        std::optional<FileMetadata> metadata;
        std::string failureKind; // "notFound", "notRegular", "unreadable"
        std::string failureMessage;
    };

    bool ok{false};
    std::string kind;    // of a failure: "invalidAssignment", "writeFailed", "missing", ...
    std::string message; // the engine's own words about it
    std::vector<std::string> warnings;
    bool changed{false};    // a write changed the file
    std::string content;    // an export's bytes
    std::string identity{}; // a write's: the file as it left it
    std::string server;     // the start check: who answers, the engine's version and the process's id
    std::string version;
    long long pid{0};
    // Of one file's answer within a request for several: that file's place in the request.
    std::optional<size_t> file;
    std::vector<File> files;
    // A listing's tags, each as "Group:Name" and its printed value, in the engine's order.
    std::vector<std::pair<std::string, EngineValue>> tags;
};

// Reads the server's answers. An answer is outside input: its size, nesting and counts are bounded,
// every type is checked, and anything unexpected is an EngineError (malformedOutput or outputTooLarge),
// never a crash. Each text in an answer stands for bytes (code points up to U+00FF are bytes); tag texts
// come out as UTF-8, with what is not UTF-8 replaced by U+FFFD.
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

    EngineAnswer parse(std::string_view answer) const;

    // The text with every byte sequence that is not UTF-8 replaced by U+FFFD.
    static std::string replacingInvalidUTF8(std::string_view text);
    // The bytes as a JSON string the server reads back as the same bytes.
    static std::string wireString(std::string_view bytes);

private:
    Limits m_limits;
};

} // namespace ledgerine
