#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Bytes, as files, archives and pasteboards carry them.
using Data = std::vector<std::uint8_t>;

inline Data dataFromString(std::string_view text) {
    return Data(text.begin(), text.end());
}
inline std::string stringFromData(const Data& data) {
    return std::string(data.begin(), data.end());
}

// Standard base64 with padding.
std::string base64Encoded(const Data& data);
// None for text that is not base64 (wrong characters, bad padding); whitespace is not allowed.
std::optional<Data> base64Decoded(std::string_view text);

} // namespace foundation
