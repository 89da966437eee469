#pragma once

#include <string_view>

namespace tagwright::detail {

// Programming errors inside the vocabulary: a broken catalogue or a malformed name.
[[noreturn]] void fatal(std::string_view message);

} // namespace tagwright::detail
