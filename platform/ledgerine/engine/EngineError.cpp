/*
 * Turns an error code into its fixed English text and builds the message that what() returns. The
 * constructor sends the code, path and details through composeMessage to the std::runtime_error
 * base, then keeps the three as members for callers that need them apart.
 */
#include "EngineError.h"

namespace ledgerine {

namespace {

// Goes from general to particular: the fixed text, the path after a colon unless it is empty, then
// each detail on its own line. fileNotFound with /a.jpg and no details gives "The file does not
// exist: /a.jpg".
std::string composeMessage(EngineError::Code code, const std::filesystem::path& path,
                           const std::vector<std::string>& details) {
    std::string message = EngineError::text(code);
    if (!path.empty()) message += ": " + path.string();
    for (const std::string& detail : details)
        message += "\n" + detail;
    return message;
}

} // namespace

// The base is initialised before the members, so the message is composed while path and details
// still hold their contents; the moves empty them only afterwards.
EngineError::EngineError(Code code, std::filesystem::path path, std::vector<std::string> details)
    : std::runtime_error(composeMessage(code, path, details)), m_code(code), m_path(std::move(path)),
      m_details(std::move(details)) {}

std::string EngineError::text(Code code) {
    switch (code) {
    case Code::engineNotStarted:
        return "The metadata engine could not be started";
    case Code::engineDied:
        return "The metadata engine stopped while reading or writing a file";
    case Code::timedOut:
        return "The metadata engine did not answer in time";
    case Code::readTimedOut:
        return "The metadata of the file could not be read in time";
    case Code::readOutOfMemory:
        return "The metadata of the file could not be read within the memory the engine may use";
    case Code::malformedOutput:
        return "The metadata engine gave an answer that could not be read";
    case Code::outputTooLarge:
        return "The metadata engine gave an answer that is too large";
    case Code::fileNotFound:
        return "The file does not exist";
    case Code::notARegularFile:
        return "The item is not a regular file";
    case Code::unreadableFile:
        return "The metadata of the file could not be read";
    case Code::writeFailed:
        return "The metadata of the file could not be written";
    case Code::invalidAssignment:
        return "A tag name or value cannot be written";
    case Code::sidecarDataMissing:
        return "The file holds no data for this sidecar type";
    case Code::sidecarWriteFailed:
        return "The sidecar file could not be written";
    case Code::failedBySetup:
        return "The metadata engine was set to fail";
    }
    // Reached when no case matches, so a new code without its own case gets this general text.
    return "The metadata engine failed";
}

} // namespace ledgerine
