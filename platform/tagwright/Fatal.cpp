/*
 * Reports a message on standard error and aborts the process.
 */
#include "Fatal.h"

#include <cstdio>
#include <cstdlib>

namespace tagwright::detail {

void fatal(std::string_view message) {
    // The precision bounds the read, as a string_view need not end in a null.
    std::fprintf(stderr, "Fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

} // namespace tagwright::detail
