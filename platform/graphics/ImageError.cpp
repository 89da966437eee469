/*
 * Builds the exception's text from a fixed sentence for its code and an optional detail, and keeps
 * the code so that callers can branch on it.
 */
#include "graphics/ImageError.h"

namespace graphics {

namespace {

// An empty detail adds no colon; tooLarge with "a.png" gives "The image is too large: a.png".
std::string describe(ImageError::Code code, std::string_view detail) {
    std::string text(ImageError::message(code));
    if (!detail.empty()) {
        text += ": ";
        text += detail;
    }
    return text;
}

} // namespace

ImageError::ImageError(Code code, std::string_view detail)
    : std::runtime_error(describe(code, detail)), m_code(code) {}

std::string_view ImageError::message(Code code) {
    switch (code) {
    case Code::unsupportedFormat:
        return "The image format is not supported";
    case Code::corruptData:
        return "The image data is corrupt";
    case Code::truncatedData:
        return "The image data is incomplete";
    case Code::tooLarge:
        return "The image is too large";
    case Code::fileReadFailed:
        return "The image file could not be read";
    case Code::fileWriteFailed:
        return "The image file could not be written";
    case Code::encodeFailed:
        return "The image could not be encoded";
    }
    // Reached only by a value that matches no case above.
    return "Image error";
}

} // namespace graphics
