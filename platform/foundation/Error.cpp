/*
 * Builds the error's full text once, in the constructor, so that description() and what() only
 * hand out the stored string. The wording for each code comes from a constant table that message()
 * searches from the top.
 */
#include <foundation/Error.h>

#include <system_error>

namespace foundation {

namespace {

struct CodeMessage {
    Error::Code code;
    std::string_view text;
};

constexpr CodeMessage kMessages[] = {
    {Error::Code::fileNotFound, "The file does not exist"},
    {Error::Code::fileReadFailed, "The file could not be read"},
    {Error::Code::fileWriteFailed, "The file could not be written"},
    {Error::Code::fileTooLarge, "The file is too large"},
    {Error::Code::fileExists, "The file already exists"},
    {Error::Code::invalidPath, "The path is not valid"},
    {Error::Code::corruptData, "The data is not in the expected format"},
    {Error::Code::unsupportedVersion, "The data was written by an unsupported version"},
    {Error::Code::invalidArgument, "The argument is not valid"},
    {Error::Code::invalidPattern, "The pattern is not valid"},
    {Error::Code::typeMismatch, "The value has the wrong type"},
    {Error::Code::keyNotFound, "The value is missing"},
    {Error::Code::cancelled, "The operation was cancelled"},
};

} // namespace

// Empty context and a system error of 0 add nothing. With fileNotFound, "/a" and ENOENT the text
// is "The file does not exist: /a (No such file or directory)".
Error::Error(Code code, std::string context, int systemError)
    : m_code(code), m_context(std::move(context)), m_systemError(systemError) {
    m_description = std::string(message(code));
    if (!m_context.empty()) m_description += ": " + m_context;
    if (m_systemError != 0) m_description += " (" + std::generic_category().message(m_systemError) + ")";
}

std::string_view Error::message(Code code) {
    for (const auto& entry : kMessages)
        if (entry.code == code) return entry.text;
    // Reached only for a code without a row in the table, so a new code needs one there.
    return "Unknown error";
}

} // namespace foundation
