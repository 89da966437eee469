#pragma once

#include <string>
#include <string_view>

namespace net {

// Why a load gave no answer. The context names the address.
class NetError {
public:
    enum class Code {
        unsupportedURL,
        cannotConnect,
        timedOut,         // no byte for the idle time
        deadlineExceeded, // the whole load took too long
        tooLarge,         // more bytes than the size cap
        tooManyRedirects,
        cancelled,
        calledOnMainThread,   // a blocking load would freeze the interface
        calledOnSessionQueue, // a blocking load would wait for its own queue
        transportFailed,
    };

    NetError(Code code, std::string context);

    Code code() const { return m_code; }
    const std::string& context() const { return m_context; }
    // "<message of the code>: <context>".
    const std::string& description() const { return m_description; }
    static std::string_view message(Code code);

private:
    Code m_code;
    std::string m_context;
    std::string m_description;
};

} // namespace net
