#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace foundation {

// The one error that the framework's failing operations throw. The code says what kind of failure it is
// (callers branch on it), the context says where (a path, a key, a pattern); description() is the text an
// alert shows.
class Error : public std::exception {
public:
    enum class Code {
        fileNotFound,
        fileReadFailed,
        fileWriteFailed,
        fileTooLarge,
        fileExists,
        invalidPath,
        corruptData,
        unsupportedVersion,
        invalidArgument,
        invalidPattern,
        typeMismatch,
        keyNotFound,
        cancelled,
    };

    Error(Code code, std::string context = {}, int systemError = 0);

    Code code() const { return m_code; }
    const std::string& context() const { return m_context; }
    // errno of the system call that failed, 0 when none did.
    int systemError() const { return m_systemError; }
    // "<message of the code>: <context>" (and the system's reason when there is one).
    const std::string& description() const { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

    static std::string_view message(Code code);

private:
    Code m_code{Code::invalidArgument};
    std::string m_context;
    int m_systemError{0};
    std::string m_description;
};

} // namespace foundation
