#pragma once

#include <string_view>

namespace foundation {

// Stops the program on a broken invariant. The message is printed as "Fatal error: <message>" so that
// death tests can match the exact text.
[[noreturn]] void fatal(std::string_view message);

// Stops the program when called off the main thread; UI objects and models belong to the main thread.
void assertMainThread(std::string_view where);

} // namespace foundation
