/*
 * Pairs an error code with its context and builds the full text once, at construction, so that
 * description() can return a reference.
 */
#include <net/NetError.h>

namespace net {

// Members are initialised in the order the class declares them, so m_description must stay
// declared after m_context: it reads the member, the parameter having been moved from.
NetError::NetError(Code code, std::string context)
    : m_code(code), m_context(std::move(context)),
      m_description(std::string(message(code)) + (m_context.empty() ? "" : ": " + m_context)) {}

std::string_view NetError::message(Code code) {
    switch (code) {
    case Code::unsupportedURL:
        return "Only http and https addresses can be loaded";
    case Code::cannotConnect:
        return "Could not connect to the server";
    case Code::timedOut:
        return "The server stopped answering";
    case Code::deadlineExceeded:
        return "The download took too long";
    case Code::tooLarge:
        return "The download is too large";
    case Code::tooManyRedirects:
        return "The server redirected too many times";
    case Code::cancelled:
        return "The download was cancelled";
    case Code::calledOnMainThread:
        return "A blocking download cannot run on the main thread";
    case Code::calledOnSessionQueue:
        return "A blocking download cannot run on its own session's queue";
    case Code::transportFailed:
        return "The download failed";
    }
    // Reached by a value outside the enum; without a default in the switch, compilers can warn of
    // a code left out.
    return "The download failed";
}

} // namespace net
