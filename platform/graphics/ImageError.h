#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace graphics {

// What the image operations throw: decoding outside input, encoding and file access.
class ImageError : public std::runtime_error {
public:
    enum class Code {
        unsupportedFormat,
        corruptData,
        truncatedData,
        tooLarge,
        fileReadFailed,
        fileWriteFailed,
        encodeFailed
    };

    ImageError(Code code, std::string_view detail);

    Code code() const { return m_code; }
    static std::string_view message(Code code);

private:
    Code m_code;
};

} // namespace graphics
