#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace screentest {

// Starts a helper program (xclip, the drag source) on the test's X server: this process's environment
// with DISPLAY set to the server's (none when empty), standard input and output from and to the
// descriptors given (-1: /dev/null), its errors to /dev/null. The caller ends it by its pid. Throws
// std::runtime_error when it cannot start.
pid_t spawn(const std::vector<std::string>& arguments, const std::string& display, int input = -1,
            int output = -1);

} // namespace screentest
