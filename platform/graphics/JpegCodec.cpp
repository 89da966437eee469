#include "graphics/ImageCodec.h"

#include "graphics/ImageError.h"

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>

namespace graphics {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool prematureEnd{false};
    char message[JMSG_LENGTH_MAX]{};
};

void onError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) manager->prematureEnd = true;
}

void silence(j_common_ptr) {}

// Everything the decoder touches after setjmp lives here, on the heap, so that a longjmp back leaves
// no automatic variable in doubt.
struct DecodeState {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    Bitmap bitmap;
    std::vector<std::uint8_t> row;
    std::string failure;
    ImageError::Code failureCode{ImageError::Code::corruptData};
    bool created{false};
};

int scaleDenominator(unsigned width, unsigned height, int maxPixelSize) {
    if (maxPixelSize <= 0) return 1;
    unsigned larger = std::max(width, height);
    int denominator = 1;
    for (int candidate : {2, 4, 8}) {
        if ((larger + candidate - 1) / candidate >= static_cast<unsigned>(maxPixelSize))
            denominator = candidate;
    }
    return denominator;
}

void cmykToRGBA(const std::uint8_t* cmyk, std::uint8_t* rgba, unsigned width, bool inverted) {
    for (unsigned x = 0; x < width; ++x) {
        int c = cmyk[x * 4], m = cmyk[x * 4 + 1], y = cmyk[x * 4 + 2], k = cmyk[x * 4 + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        rgba[x * 4] = static_cast<std::uint8_t>(c * k / 255);
        rgba[x * 4 + 1] = static_cast<std::uint8_t>(m * k / 255);
        rgba[x * 4 + 2] = static_cast<std::uint8_t>(y * k / 255);
        rgba[x * 4 + 3] = 255;
    }
}

// Returns false with state.failure set; never throws past the setjmp.
bool runDecode(DecodeState* state, std::span<const std::uint8_t> data, const DecodeOptions& options) {
    jpeg_decompress_struct* info = &state->info;
    info->err = jpeg_std_error(&state->errors.base);
    state->errors.base.error_exit = onError;
    state->errors.base.emit_message = onMessage;
    state->errors.base.output_message = silence;
    if (setjmp(state->errors.jump)) {
        state->failure = state->errors.message;
        if (state->errors.prematureEnd) state->failureCode = ImageError::Code::truncatedData;
        return false;
    }
    jpeg_create_decompress(info);
    state->created = true;
    jpeg_mem_src(info, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) {
        state->failure = "no image in the data";
        return false;
    }
    if (info->image_width == 0 || info->image_height == 0 ||
        static_cast<std::int64_t>(info->image_width) * info->image_height > Bitmap::kMaxPixelCount) {
        state->failureCode = ImageError::Code::tooLarge;
        state->failure = std::to_string(info->image_width) + " x " + std::to_string(info->image_height);
        return false;
    }
    bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    info->scale_num = 1;
    info->scale_denom =
        static_cast<unsigned>(scaleDenominator(info->image_width, info->image_height, options.maxPixelSize));
    info->dct_method = JDCT_ISLOW;
    jpeg_start_decompress(info);
    unsigned width = info->output_width;
    unsigned height = info->output_height;
    state->bitmap.width = static_cast<int>(width);
    state->bitmap.height = static_cast<int>(height);
    state->bitmap.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    if (cmyk) state->row.assign(static_cast<std::size_t>(width) * 4, 0);
    // Adobe writes CMYK inverted.
    bool inverted = info->saw_Adobe_marker;
    while (info->output_scanline < height) {
        std::uint8_t* target =
            state->bitmap.pixels.data() + static_cast<std::size_t>(info->output_scanline) * width * 4;
        JSAMPROW rowPointer = cmyk ? state->row.data() : target;
        if (jpeg_read_scanlines(info, &rowPointer, 1) != 1) break;
        if (cmyk) cmykToRGBA(state->row.data(), target, width, inverted);
        if (state->errors.prematureEnd) break;
    }
    if (state->errors.prematureEnd || info->output_scanline < height) {
        state->failureCode = ImageError::Code::truncatedData;
        state->failure = "the data ends before the last row";
        return false;
    }
    jpeg_finish_decompress(info);
    if (state->errors.prematureEnd) {
        state->failureCode = ImageError::Code::truncatedData;
        state->failure = "the data ends early";
        return false;
    }
    return true;
}

struct EncodeState {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    unsigned char* buffer{nullptr};
    unsigned long size{0};
    std::vector<std::uint8_t> row;
    std::string failure;
    bool created{false};
};

bool runEncode(EncodeState* state, const Bitmap& bitmap, int quality) {
    jpeg_compress_struct* info = &state->info;
    info->err = jpeg_std_error(&state->errors.base);
    state->errors.base.error_exit = onError;
    state->errors.base.output_message = silence;
    if (setjmp(state->errors.jump)) {
        state->failure = state->errors.message;
        return false;
    }
    jpeg_create_compress(info);
    state->created = true;
    jpeg_mem_dest(info, &state->buffer, &state->size);
    info->image_width = static_cast<JDIMENSION>(bitmap.width);
    info->image_height = static_cast<JDIMENSION>(bitmap.height);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    if (quality >= 90) {
        // Full chroma resolution at high quality.
        info->comp_info[0].h_samp_factor = 1;
        info->comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(info, TRUE);
    state->row.assign(static_cast<std::size_t>(bitmap.width) * 3, 0);
    while (info->next_scanline < info->image_height) {
        const std::uint8_t* source = bitmap.pixel(0, static_cast<int>(info->next_scanline));
        for (int x = 0; x < bitmap.width; ++x) {
            unsigned alpha = source[x * 4 + 3];
            for (int c = 0; c < 3; ++c)
                state->row[static_cast<std::size_t>(x) * 3 + c] =
                    static_cast<std::uint8_t>((source[x * 4 + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
        JSAMPROW rowPointer = state->row.data();
        jpeg_write_scanlines(info, &rowPointer, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

Bitmap decodeJPEG(std::span<const std::uint8_t> data, const DecodeOptions& options) {
    if (data.size() < 4) throw ImageError(ImageError::Code::truncatedData, "JPEG");
    auto state = std::make_unique<DecodeState>();
    bool ok = runDecode(state.get(), data, options);
    if (state->created) jpeg_destroy_decompress(&state->info);
    if (!ok) throw ImageError(state->failureCode, "JPEG: " + state->failure);
    Bitmap bitmap = std::move(state->bitmap);
    if (options.exactFit) return std::move(bitmap).fitted(options.maxPixelSize);
    return bitmap;
}

std::vector<std::uint8_t> encodeJPEG(const Bitmap& bitmap, double quality) {
    if (bitmap.isEmpty() ||
        bitmap.pixels.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 4)
        throw ImageError(ImageError::Code::encodeFailed, "JPEG: empty bitmap");
    auto state = std::make_unique<EncodeState>();
    int q = std::clamp(static_cast<int>(quality * 100 + 0.5), 1, 100);
    bool ok = runEncode(state.get(), bitmap, q);
    std::vector<std::uint8_t> result;
    if (ok && state->buffer) result.assign(state->buffer, state->buffer + state->size);
    if (state->created) jpeg_destroy_compress(&state->info);
    std::free(state->buffer);
    if (!ok) throw ImageError(ImageError::Code::encodeFailed, "JPEG: " + state->failure);
    return result;
}

} // namespace graphics
