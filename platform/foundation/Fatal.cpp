/*
 * Prints a message to stderr and aborts; the main-thread check ends the same way, but only in
 * builds without NDEBUG.
 */
#include <foundation/Fatal.h>

#include <foundation/RunLoop.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace foundation {

void fatal(std::string_view message) {
    // The explicit length is needed because a string_view need not end in a null byte.
    std::fprintf(stderr, "Fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

void assertMainThread(std::string_view where) {
#ifndef NDEBUG
    if (!RunLoop::isMainThread()) fatal(std::string(where) + " must be called on the main thread");
#else
    (void)where;
#endif
}

} // namespace foundation
