#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace ledgerine {

// The one error of the metadata engine: what failed (a code with a fixed text), for which file, and what
// the engine itself said. Thrown by every engine operation; tasks turn it into their error list.
class EngineError : public std::runtime_error {
public:
    enum class Code {
        engineNotStarted, // the engine program could not be started
        engineDied,       // the engine process ended while it held a request
        timedOut,         // the request took longer than its time limit
        readTimedOut,     // reading the file took longer than its time limit
        readOutOfMemory,  // reading the file took more memory than the engine may use
        malformedOutput,  // the engine's answer is not what it should be
        outputTooLarge,   // the engine's answer passed the size limit
        fileNotFound,
        notARegularFile,
        unreadableFile, // the engine could not read the file at all
        writeFailed,
        invalidAssignment,  // a tag name or value that cannot be passed to the engine
        sidecarDataMissing, // the file holds none of the data the sidecar type carries
        sidecarWriteFailed,
        failedBySetup, // an in-memory engine told to fail
    };

    EngineError(Code code, std::filesystem::path path = {}, std::vector<std::string> details = {});

    Code code() const { return m_code; }
    const std::filesystem::path& path() const { return m_path; }
    // What the engine wrote about the failure, line by line (may be empty).
    const std::vector<std::string>& details() const { return m_details; }

    static std::string text(Code code);

private:
    Code m_code;
    std::filesystem::path m_path;
    std::vector<std::string> m_details;
};

} // namespace ledgerine
