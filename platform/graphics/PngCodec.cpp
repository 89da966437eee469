/*
 * Reads and writes PNG through libpng, with 8-bit RGBA on this side in both directions. decodePNG
 * and encodePNG own the libpng structures and a heap state, and hand the work to runPngDecode and
 * runPngEncode. Those two set the jump target that onPngError returns to, so libpng calls that can
 * fail while reading or writing belong inside them. They report failure by returning false with
 * the reason in the state; the owner then destroys the structures and throws an ImageError.
 */
#include "graphics/ImageCodec.h"

#include "graphics/ImageError.h"
#include "graphics/ImageSource_p.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace graphics {

namespace {

// Ancillary chunks the decoder keeps (text, colour profiles) stay small whatever a file says: it never
// uses them, and a compressed one can claim any size.
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;

// What libpng carries as its io pointer, since the source is read by position and keeps no place
// of its own here.
struct PngReader {
    const ImageSource* source{nullptr};
    // Starts at 0, so libpng reads the signature again although decodePNG has already compared it.
    std::uint64_t offset{0};
};

// libpng expects exactly length bytes, so a short read is an error, and png_error does not return.
// decodePNG looks for "ends early" in this message to report truncated data; change both together.
void readData(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (reader->source->read(reader->offset, out, length) != length) png_error(png, "the data ends early");
    reader->offset += length;
}

// Must not return, as libpng cannot go on after an error. The message is saved in the state's
// failure string before the jump, because the jump abandons libpng's frames.
void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<std::string*>(png_get_error_ptr(png));
    if (failure) *failure = message ? message : "error";
    png_longjmp(png, 1);
}

// Passed explicitly, since libpng's own handler prints warnings to the console.
void onWarning(png_structp, png_const_charp) {}

// Heap state for the same reason as the JPEG decoder: nothing automatic changes after setjmp.
struct PngDecodeState {
    // Both structures are freed by decodePNG, not by this state's destructor.
    png_structp png{nullptr};
    png_infop info{nullptr};
    PngReader reader;
    // Stays empty for an interlaced image kept at full size; decodePNG then takes the result from
    // image instead.
    std::optional<RowReducer> reducer;
    // The whole image, for an interlaced one only: its passes fill every row in turn.
    Bitmap image;
    std::vector<std::uint8_t> row;
    // Pointers into image, so image must not be resized or replaced while libpng fills it.
    std::vector<png_bytep> rows;
    // The colour profile of the iCCP chunk; none without one.
    std::vector<std::uint8_t> profile;
    // Its address is given to libpng as the error pointer, one reason the state must stay in
    // place.
    std::string failure;
    // Errors raised by libpng bring no code and keep this default; refuse sets a more exact one.
    ImageError::Code failureCode{ImageError::Code::corruptData};
};

// For refusals found by this code, not libpng: they leave by an ordinary return and share the
// caller's clean-up.
bool refuse(PngDecodeState* state, ImageError::Code code, std::string failure) {
    state->failureCode = code;
    state->failure = std::move(failure);
    return false;
}

bool runPngDecode(PngDecodeState* state, const DecodeOptions& options) {
    // An error inside libpng comes back here with a non-zero value, so the function returns false
    // a second way.
    if (setjmp(png_jmpbuf(state->png))) return false;
    png_set_read_fn(state->png, &state->reader, readData);
    // Both limits are set before png_read_info, which reads the header and the chunks they apply
    // to. Sides above 65536 are refused there.
    png_set_user_limits(state->png, 1u << 16, 1u << 16);
    png_set_chunk_malloc_max(state->png, kMaxChunkBytes);
    png_read_info(state->png, state->info);
    png_uint_32 width = png_get_image_width(state->png, state->info);
    png_uint_32 height = png_get_image_height(state->png, state->info);
    std::string size = std::to_string(width) + " x " + std::to_string(height);
    // Widened before multiplying: 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits.
    if (static_cast<std::int64_t>(width) * height > Bitmap::kMaxPixelCount)
        return refuse(state, ImageError::Code::tooLarge, size);
    // Zero or less means no limit on pixels.
    if (options.maxDecodedPixels > 0 && static_cast<std::int64_t>(width) * height > options.maxDecodedPixels)
        return refuse(state, ImageError::Code::tooLarge, size + " pixels, more than a preview decodes");
    int colorType = png_get_color_type(state->png, state->info);
    int depth = png_get_bit_depth(state->png, state->info);
    png_charp profileName = nullptr;
    int profileCompression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileBytes = 0;
    // Copied, because the profile belongs to the info structure, which is destroyed before the
    // conversion to sRGB.
    if (png_get_iCCP(state->png, state->info, &profileName, &profileCompression, &profile, &profileBytes) &&
        profile)
        state->profile.assign(profile, profile + profileBytes);
    // From here each colour type is brought to four 8-bit channels: palettes become RGB, small
    // greys are stretched (4-bit 10 becomes 170), tRNS becomes alpha, 16-bit samples keep their
    // high byte and grey is repeated over RGB.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(state->png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(state->png);
    if (png_get_valid(state->png, state->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(state->png);
    if (depth == 16) png_set_strip_16(state->png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(state->png);
    // Gives an opaque fourth byte to pixels that still have no alpha.
    png_set_filler(state->png, 0xFF, PNG_FILLER_AFTER);
    // libpng returns the number of passes, 7 for an interlaced image and 1 otherwise. The request
    // must come before png_read_update_info.
    bool interlaced = png_set_interlace_handling(state->png) > 1;
    png_read_update_info(state->png, state->info);
    // libpng writes rows of this size into buffers of width * 4 bytes, so any other layout must
    // stop here.
    if (png_get_rowbytes(state->png, state->info) != static_cast<png_size_t>(width) * 4)
        return refuse(state, ImageError::Code::corruptData, "unexpected row layout");

    // Rows are shrunk as they come, so only the result is held, shrunk further when the budget asks; an
    // interlaced image is only whole after its last pass, so it must fit the budget whole.
    int factor = reductionFactor(width, height, options.maxPixelSize);
    std::uint64_t image = interlaced ? static_cast<std::uint64_t>(width) * height * 4 : 0;
    std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * 4;
    // Evaluated again for each factor tried. An interlaced image at factor 1 is its own result and
    // needs no reducer; at a larger factor it is held beside one.
    auto needed = [&] {
        bool whole = interlaced && factor == 1;
        return (whole ? 0 : RowReducer::memoryNeeded(width, height, factor)) + image + rowBytes;
    };
    if (options.maxMemoryBytes > 0) {
        // Doubling shrinks the reducer's result but not the whole interlaced image: 5000 x 4000
        // keeps its 80,000,000 bytes at any factor. The bound on factor ends the loop when no
        // reduction is enough.
        while (needed() > options.maxMemoryBytes && factor < static_cast<int>(std::max(width, height)))
            factor *= 2;
        if (needed() > options.maxMemoryBytes)
            return refuse(state, ImageError::Code::tooLarge, size + (interlaced ? ", interlaced" : ""));
    }
    if (interlaced) {
        state->image = Bitmap(static_cast<int>(width), static_cast<int>(height));
        state->rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            state->rows[y] = state->image.pixel(0, static_cast<int>(y));
        // Runs all the passes, each filling in more pixels of the same rows.
        png_read_image(state->png, state->rows.data());
        if (factor > 1) {
            state->reducer.emplace(static_cast<int>(width), static_cast<int>(height), factor);
            for (png_uint_32 y = 0; y < height; ++y)
                state->reducer->addRow(state->rows[y]);
            // Frees the full-size pixels, which the reducer has already taken in.
            state->image = Bitmap();
        }
    } else {
        state->reducer.emplace(static_cast<int>(width), static_cast<int>(height), factor);
        state->row.assign(static_cast<std::size_t>(rowBytes), 0);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(state->png, state->row.data(), nullptr);
            state->reducer->addRow(state->row.data());
        }
    }
    // Reads the chunks after the pixels up to the end mark, so a file cut off there fails even
    // though its rows are complete.
    png_read_end(state->png, nullptr);
    return true;
}

struct PngEncodeState {
    png_structp png{nullptr};
    png_infop info{nullptr};
    std::vector<std::uint8_t> output;
    // Pointers into the caller's bitmap, which must stay unchanged until the encoding ends.
    std::vector<png_const_bytep> rows;
    std::string failure;
};

void writeData(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    output->insert(output->end(), data, data + length);
}

// Output goes to memory, so there is nothing to flush. Without this function libpng would fall
// back on its own, which treats the io pointer as a FILE.
void flushData(png_structp) {}

bool runPngEncode(PngEncodeState* state, const Bitmap& bitmap) {
    if (setjmp(png_jmpbuf(state->png))) return false;
    png_set_write_fn(state->png, &state->output, writeData, flushData);
    png_set_IHDR(state->png, state->info, static_cast<png_uint_32>(bitmap.width),
                 static_cast<png_uint_32>(bitmap.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state->png, state->info);
    state->rows.resize(static_cast<std::size_t>(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y)
        state->rows[static_cast<std::size_t>(y)] = bitmap.pixel(0, y);
    // The cast is there for libpng's signature, which takes non-const rows although it only reads
    // them.
    png_write_image(state->png, const_cast<png_bytepp>(state->rows.data()));
    png_write_end(state->png, nullptr);
    return true;
}

} // namespace

Bitmap decodePNG(const ImageSource& source, const DecodeOptions& options) {
    std::uint8_t signature[8]{};
    if (source.read(0, signature, sizeof signature) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0)
        throw ImageError(ImageError::Code::corruptData, "PNG: no signature");
    // On the heap so that the addresses given to libpng, of failure and reader, stay fixed.
    auto state = std::make_unique<PngDecodeState>();
    state->reader.source = &source;
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state->failure, onPngError, onWarning);
    if (!state->png) throw ImageError(ImageError::Code::corruptData, "PNG: no decoder");
    state->info = png_create_info_struct(state->png);
    bool ok = false;
    // libpng's errors come back as false, but a failed allocation in this code throws; the
    // structures have to be destroyed on that way out too.
    try {
        ok = state->info && runPngDecode(state.get(), options);
    } catch (...) {
        png_destroy_read_struct(&state->png, state->info ? &state->info : nullptr, nullptr);
        throw;
    }
    png_destroy_read_struct(&state->png, state->info ? &state->info : nullptr, nullptr);
    if (!ok) {
        ImageError::Code code = state->failureCode;
        if (code == ImageError::Code::corruptData && state->failure.find("ends early") != std::string::npos)
            code = ImageError::Code::truncatedData;
        throw ImageError(code, "PNG: " + state->failure);
    }
    // The reducer, where there is one, holds the finished picture; image is then empty.
    Bitmap bitmap = state->reducer ? std::move(*state->reducer).finish() : std::move(state->image);
    convertToSRGB(bitmap, state->profile);
    return bitmap;
}

std::vector<std::uint8_t> encodePNG(const Bitmap& bitmap) {
    // The rows are addressed from width and height alone, so the pixel buffer has to match them
    // exactly before libpng reads it.
    if (bitmap.isEmpty() ||
        bitmap.pixels.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 4)
        throw ImageError(ImageError::Code::encodeFailed, "PNG: empty bitmap");
    auto state = std::make_unique<PngEncodeState>();
    state->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state->failure, onPngError, onWarning);
    if (!state->png) throw ImageError(ImageError::Code::encodeFailed, "PNG: no encoder");
    state->info = png_create_info_struct(state->png);
    bool ok = state->info && runPngEncode(state.get(), bitmap);
    png_destroy_write_struct(&state->png, state->info ? &state->info : nullptr);
    if (!ok) throw ImageError(ImageError::Code::encodeFailed, "PNG: " + state->failure);
    // A member is not moved by a plain return, so the move is written out to avoid copying the
    // encoded bytes.
    return std::move(state->output);
}

} // namespace graphics
