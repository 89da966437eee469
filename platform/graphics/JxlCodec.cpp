#include "graphics/ImageSource_p.h"

#include "graphics/ImageError.h"

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace graphics {

namespace {

// The library reads a picture from memory.
constexpr std::uint64_t kMaxJpegXLBytes = 256u << 20;
// What the library holds for each pixel while it decodes: its channels as floats, with room for the
// stages between them.
constexpr std::uint64_t kJpegXLBytesPerPixel = 16;

struct JxlDecoderDeleter {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
struct JxlRunnerDeleter {
    void operator()(void* runner) const { JxlThreadParallelRunnerDestroy(runner); }
};

} // namespace

// The codestream's own orientation is applied here, then the EXIF orientation undone, so that the
// caller's turn by the EXIF orientation leaves the picture as the codestream says; a codestream that
// does not turn its picture leaves the caller's turn the only one.
Bitmap decodeJPEGXL(const ImageSource& source, const DecodeOptions& options) {
    if (source.size() > kMaxJpegXLBytes)
        throw ImageError(ImageError::Code::tooLarge, "JPEG XL: " + std::to_string(source.size()) + " bytes");
    const std::vector<std::uint8_t> data = source.readAll(kMaxJpegXLBytes);
    std::unique_ptr<JxlDecoder, JxlDecoderDeleter> decoder(JxlDecoderCreate(nullptr));
    std::unique_ptr<void, JxlRunnerDeleter> runner(
        JxlThreadParallelRunnerCreate(nullptr, static_cast<std::size_t>(decodingThreads())));
    if (!decoder || !runner) throw ImageError(ImageError::Code::tooLarge, "JPEG XL: out of memory");
    if (JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                                     JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetKeepOrientation(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), data.data(), data.size()) != JXL_DEC_SUCCESS)
        throw ImageError(ImageError::Code::unsupportedFormat, "JPEG XL: the decoder cannot be set up");
    JxlDecoderCloseInput(decoder.get());

    JxlBasicInfo info{};
    bool haveInfo = false;
    JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> profile;
    for (;;) {
        JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_ERROR)
            throw ImageError(ImageError::Code::corruptData, "JPEG XL: unreadable data");
        if (status == JXL_DEC_NEED_MORE_INPUT)
            throw ImageError(ImageError::Code::truncatedData, "JPEG XL: the data ends early");
        if (status == JXL_DEC_BASIC_INFO) {
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                throw ImageError(ImageError::Code::corruptData, "JPEG XL: unreadable header");
            const std::int64_t width = info.xsize, height = info.ysize;
            checkDecodeBudget("JPEG XL", width, height, width, height,
                              data.size() + std::uint64_t(width) * height * (kJpegXLBytesPerPixel + 4),
                              reductionFactor(width, height, options.maxPixelSize), options);
            // A grey picture comes as grey and alpha, which the rows below spread over three colours.
            format.num_channels = info.num_color_channels == 1 ? 2 : 4;
            haveInfo = true;
        } else if (status == JXL_DEC_COLOR_ENCODING) {
            // A picture coded in the format's own colour space (any lossy one) comes as sRGB, as the other
            // pictures are taken; one kept in its original space comes as it is.
            if (haveInfo && !info.uses_original_profile) {
                JxlColorEncoding srgb{};
                srgb.color_space = info.num_color_channels == 1 ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
                srgb.white_point = JXL_WHITE_POINT_D65;
                srgb.primaries = JXL_PRIMARIES_SRGB;
                srgb.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
                srgb.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
                JxlDecoderSetPreferredColorProfile(decoder.get(), &srgb);
            } else if (haveInfo && info.num_color_channels == 3) {
                // Kept in its original space: that space's profile, unless it is sRGB itself.
                JxlColorEncoding encoding{};
                const bool srgb =
                    JxlDecoderGetColorAsEncodedProfile(decoder.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                       &encoding) == JXL_DEC_SUCCESS &&
                    encoding.white_point == JXL_WHITE_POINT_D65 && encoding.primaries == JXL_PRIMARIES_SRGB &&
                    encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
                std::size_t size = 0;
                if (!srgb &&
                    JxlDecoderGetICCProfileSize(decoder.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                &size) == JXL_DEC_SUCCESS &&
                    size > 0 && size <= kMaxColourProfileBytes) {
                    profile.resize(size);
                    if (JxlDecoderGetColorAsICCProfile(decoder.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                       profile.data(), size) != JXL_DEC_SUCCESS)
                        profile.clear();
                }
            }
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            std::size_t size = 0;
            if (!haveInfo || JxlDecoderImageOutBufferSize(decoder.get(), &format, &size) != JXL_DEC_SUCCESS ||
                size != std::size_t(info.xsize) * info.ysize * format.num_channels)
                throw ImageError(ImageError::Code::corruptData, "JPEG XL: no picture size");
            pixels.assign(size, 0);
            if (JxlDecoderSetImageOutBuffer(decoder.get(), &format, pixels.data(), pixels.size()) !=
                JXL_DEC_SUCCESS)
                throw ImageError(ImageError::Code::corruptData, "JPEG XL: the picture cannot be decoded");
        } else if (status == JXL_DEC_FULL_IMAGE) {
            // The first frame of an animation is enough.
            break;
        } else if (status == JXL_DEC_SUCCESS) {
            if (pixels.empty())
                throw ImageError(ImageError::Code::corruptData, "JPEG XL: no picture in the file");
            break;
        }
    }
    const int width = static_cast<int>(info.xsize), height = static_cast<int>(info.ysize);
    RowReducer reducer(width, height, reductionFactor(width, height, options.maxPixelSize));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source =
            pixels.data() + static_cast<std::size_t>(y) * width * format.num_channels;
        if (format.num_channels == 4) {
            reducer.addRow(source);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = row.data() + static_cast<std::size_t>(x) * 4;
            pixel[0] = pixel[1] = pixel[2] = source[x * 2];
            pixel[3] = source[x * 2 + 1];
        }
        reducer.addRow(row.data());
    }
    Bitmap bitmap = std::move(reducer).finish();
    convertToSRGB(bitmap, profile);
    const int turn = info.orientation >= 1 && info.orientation <= 8 ? int(info.orientation) : 1;
    if (turn == 1) return bitmap;
    return std::move(bitmap).oriented(
        composedOrientation(turn, inverseOrientation(exifOrientationOf(source, ImageFormat::jpegXL))));
}

} // namespace graphics
