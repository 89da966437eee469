/*
 * Decodes JPEG data into RGBA bitmaps and encodes bitmaps as JPEG, on top of libjpeg. libjpeg
 * reports a fatal error through a callback that must not return, so runDecode and runEncode each
 * set a jump point and the callbacks longjmp back to it. What must outlast such a jump sits in a
 * heap-allocated state struct, owned by decodeJPEG or encodeJPEG, which destroys the library
 * object first and only then throws. Decoding goes from source to header, then size and memory
 * checks that may pick a smaller scale, then rows, and last the conversion to sRGB.
 */
#include "graphics/ImageCodec.h"

#include "graphics/ImageError.h"
#include "graphics/ImageSource_p.h"

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace graphics {

namespace {

// The library knows only base and hands back a pointer to it; the callbacks cast that pointer to
// ErrorManager, which works only while base is the first member.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // Set by onMessage when the data runs out. The library goes on decoding after that warning, so
    // runDecode has to look at this flag itself.
    bool prematureEnd{false};
    char message[JMSG_LENGTH_MAX]{};
};

// Formats the message before jumping, since runDecode and runEncode read it from the manager
// afterwards. The library requires that error_exit does not return. The jump skips destructors, so
// no object that needs one may be alive in a frame between the setjmp and the failing library
// call.
void onError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// The library passes -1 for a warning and 0 or more for trace messages. Only the warning for data
// that has run out is recorded; other warnings are dropped and decoding continues.
void onMessage(j_common_ptr info, int level) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) manager->prematureEnd = true;
}

// Stands in for the library's default output_message, which prints to stderr.
void silence(j_common_ptr) {}

// More scans than any encoder writes: each scan of a progressive image passes over all of it again, so a
// small file of many scans could keep the decoder busy for minutes.
constexpr int kMaxScans = 500;
constexpr std::size_t kFileBufferSize = 64 * 1024;

// Reads an image file a block at a time, skipping what the decoder skips without reading it.
struct FileSourceManager {
    // Must stay the first member: info->src points at it and the callbacks cast that back to
    // FileSourceManager.
    jpeg_source_mgr base{};
    const ImageSource* source{nullptr};
    // Position in the file of the next read, which is just past the bytes now in buffer, not the
    // decoder's own position.
    std::uint64_t offset{0};
    JOCTET buffer[kFileBufferSize];
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

// Called when the decoder has used up the buffer. It replaces the whole buffer and returns TRUE,
// since FALSE would tell the library to suspend and wait for more input.
boolean fillInputBuffer(j_decompress_ptr info) {
    auto* manager = reinterpret_cast<FileSourceManager*>(info->src);
    std::size_t count = manager->source->read(manager->offset, manager->buffer, kFileBufferSize);
    if (count == 0) {
        // As the library's own sources do: warn, then end the image where the data ends.
        WARNMS(info, JWRN_JPEG_EOF);
        // A made-up end-of-image marker lets the decoder finish in its normal way instead of
        // asking for more forever. The warning above has already set prematureEnd through
        // onMessage, so runDecode still reports the image as truncated.
        manager->buffer[0] = 0xFF;
        manager->buffer[1] = JPEG_EOI;
        count = 2;
    } else {
        manager->offset += count;
    }
    manager->base.next_input_byte = manager->buffer;
    manager->base.bytes_in_buffer = count;
    return TRUE;
}

// Skips within the buffer when it can, and otherwise moves the file offset without reading. With
// 100 bytes buffered and 1000 to skip, offset grows by 900, because it already lies past those
// 100, and the emptied buffer makes the decoder call fillInputBuffer next.
void skipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    auto* manager = reinterpret_cast<FileSourceManager*>(info->src);
    auto skip = static_cast<std::uint64_t>(count);
    if (skip <= manager->base.bytes_in_buffer) {
        manager->base.next_input_byte += skip;
        manager->base.bytes_in_buffer -= static_cast<std::size_t>(skip);
        return;
    }
    manager->offset += skip - manager->base.bytes_in_buffer;
    manager->base.bytes_in_buffer = 0;
}

// The library calls this between steps of its work, which makes it the place to stop a long
// decode. Scan 500 still passes and scan 501 jumps out by the same way as onError, with its own
// message.
void onProgress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number <= kMaxScans) return;
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::snprintf(manager->message, sizeof manager->message, "more than %d scans", kMaxScans);
    std::longjmp(manager->jump, 1);
}

// Everything the decoder touches after setjmp lives here, on the heap, so that a longjmp back leaves
// no automatic variable in doubt.
struct DecodeState {
    jpeg_decompress_struct info{};
    // Its jump buffer is valid only while runDecode is still running.
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    FileSourceManager fileSource;
    Bitmap bitmap;
    std::vector<std::uint8_t> row;
    // The colour profile the APP2 segments carry; none without one.
    std::vector<std::uint8_t> profile;
    std::string failure;
    // The code for a failure that sets no other, such as a library error in malformed data.
    ImageError::Code failureCode{ImageError::Code::corruptData};
    // True once the library object exists, so that decodeJPEG destroys it only if
    // jpeg_create_decompress got through.
    bool created{false};
};

// Picks the largest of 1, 2, 4 and 8 that keeps the longer side at or above maxPixelSize, rounding
// up as the library does. For 4000 x 3000 and 600 the candidates give 2000, 1000 and 500, so the
// result is 4. Zero or less means no limit, and an image already smaller than the limit stays at
// 1.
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

// What an image read in several scans keeps while it is read: every coefficient of every component,
// at full size whatever the output scale.
std::uint64_t coefficientBytes(const jpeg_decompress_struct& info) {
    // The library stores whole groups of blocks, so each side is rounded up to the component's
    // sampling factor. A 100 x 100 image with chroma halved both ways has 13 x 13 luma blocks,
    // rounded to 14 x 14, and two chroma planes of 7 x 7: 294 blocks of 64 two-byte coefficients,
    // or 37632 bytes.
    std::uint64_t bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        auto rounded = [](std::uint64_t blocks, int factor) {
            return (blocks + static_cast<std::uint64_t>(factor) - 1) / static_cast<std::uint64_t>(factor) *
                   static_cast<std::uint64_t>(factor);
        };
        bytes += rounded(component.width_in_blocks, component.h_samp_factor) *
                 rounded(component.height_in_blocks, component.v_samp_factor) * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

// Four bytes for each RGBA pixel at the current output scale, plus the one CMYK row that runDecode
// reads into. The output dimensions must have been calculated first.
std::uint64_t outputBytes(const jpeg_decompress_struct& info, bool cmyk) {
    std::uint64_t pixels = static_cast<std::uint64_t>(info.output_width) * info.output_height;
    return pixels * 4 + (cmyk ? static_cast<std::uint64_t>(info.output_width) * 4 : 0);
}

// Has to run after jpeg_create_decompress, which clears the struct and src with it. Both branches
// keep pointers to the source or its bytes, so the source must live until decoding ends.
void useSource(DecodeState* state, const ImageSource& source) {
    jpeg_decompress_struct* info = &state->info;
    if (source.isMemory()) {
        jpeg_mem_src(info, source.bytes().data(), static_cast<unsigned long>(source.bytes().size()));
        return;
    }
    // The base starts with no bytes in its buffer, so the decoder's first read goes to
    // fillInputBuffer at offset 0.
    FileSourceManager& manager = state->fileSource;
    manager.source = &source;
    manager.base.init_source = initSource;
    manager.base.fill_input_buffer = fillInputBuffer;
    manager.base.skip_input_data = skipInputData;
    manager.base.resync_to_restart = jpeg_resync_to_restart;
    manager.base.term_source = termSource;
    info->src = &manager.base;
}

// Returns false with state.failure set; never throws past the setjmp.
bool runDecode(DecodeState* state, const ImageSource& source, const DecodeOptions& options) {
    jpeg_decompress_struct* info = &state->info;
    // The error manager has to be in place before jpeg_create_decompress, which can itself fail
    // and keeps this pointer when it clears the rest of the struct.
    info->err = jpeg_std_error(&state->errors.base);
    state->errors.base.error_exit = onError;
    state->errors.base.emit_message = onMessage;
    state->errors.base.output_message = silence;
    // Reached a second time, with a non-zero value, when a callback jumps. A library call that can
    // fail belongs after this line and inside this function, as the jump target dies when the
    // function returns. An error that follows the end of the data counts as truncation, not
    // corruption.
    if (setjmp(state->errors.jump)) {
        state->failure = state->errors.message;
        if (state->errors.prematureEnd) state->failureCode = ImageError::Code::truncatedData;
        return false;
    }
    jpeg_create_decompress(info);
    state->created = true;
    state->progress.progress_monitor = onProgress;
    info->progress = &state->progress;
    useSource(state, source);
    // The colour profile's segments are kept as the header is read: 64 KiB each at most.
    jpeg_save_markers(info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) {
        state->failure = "no image in the data";
        return false;
    }
    // Checked in 64 bits and before anything is allocated from the dimensions the header claims.
    if (info->image_width == 0 || info->image_height == 0 ||
        static_cast<std::int64_t>(info->image_width) * info->image_height > Bitmap::kMaxPixelCount) {
        state->failureCode = ImageError::Code::tooLarge;
        state->failure = std::to_string(info->image_width) + " x " + std::to_string(info->image_height);
        return false;
    }
    // The library turns YCCK into CMYK but neither of them into RGB, so these images are read as
    // CMYK rows and go through cmykToRGBA below.
    bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    JOCTET* profile = nullptr;
    unsigned int profileBytes = 0;
    // Works only because the APP2 markers were saved before the header was read. The library
    // allocates the joined profile with malloc, hence the copy and std::free. The profile of a
    // CMYK image is not read, since it describes inks and not the RGB pixels made from them.
    if (!cmyk && jpeg_read_icc_profile(info, &profile, &profileBytes) && profile) {
        state->profile.assign(profile, profile + profileBytes);
        std::free(profile);
    }
    info->scale_num = 1;
    info->scale_denom =
        static_cast<unsigned>(scaleDenominator(info->image_width, info->image_height, options.maxPixelSize));
    info->dct_method = JDCT_ISLOW;
    // Fills in output_width and output_height for the chosen scale without starting to decode, so
    // the limits below can be tested cheaply. It must be called again after each change of
    // scale_denom.
    jpeg_calc_output_dimensions(info);
    if (options.maxDecodedPixels > 0) {
        const auto decoded = [&] { return std::int64_t(info->output_width) * info->output_height; };
        // Halves the scale until the pixel count fits or 1/8 is reached. With a limit of 10
        // million, 8000 x 6000 goes from 48 million to 12 million at 1/2 and 3 million at 1/4.
        // This can take the image below maxPixelSize.
        while (decoded() > options.maxDecodedPixels && info->scale_denom < 8) {
            info->scale_denom *= 2;
            jpeg_calc_output_dimensions(info);
        }
        if (decoded() > options.maxDecodedPixels) {
            state->failureCode = ImageError::Code::tooLarge;
            state->failure = std::to_string(info->image_width) + " x " + std::to_string(info->image_height) +
                             " pixels, more than a preview decodes";
            return false;
        }
    }
    if (options.maxMemoryBytes > 0) {
        // The output shrinks as far as the scales go; the coefficients of a progressive image do not.
        while (outputBytes(*info, cmyk) > options.maxMemoryBytes && info->scale_denom < 8) {
            info->scale_denom *= 2;
            jpeg_calc_output_dimensions(info);
        }
        // Coefficients count only for an image in several scans, which the library must hold whole
        // before it can output a row.
        std::uint64_t needed = outputBytes(*info, cmyk) +
                               (jpeg_has_multiple_scans(info) ? coefficientBytes(*info) : std::uint64_t(0));
        if (needed > options.maxMemoryBytes) {
            state->failureCode = ImageError::Code::tooLarge;
            state->failure = std::to_string(info->image_width) + " x " + std::to_string(info->image_height) +
                             " needs " + std::to_string(needed) + " bytes to decode";
            return false;
        }
        // Set ahead of jpeg_start_decompress, where the library allocates its large arrays.
        info->mem->max_memory_to_use = static_cast<long>(options.maxMemoryBytes);
    }
    // For an image in several scans this call reads all of them, so the scan limit in onProgress
    // mostly takes effect here.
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
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        std::uint8_t* target =
            state->bitmap.pixels.data() + static_cast<std::size_t>(info->output_scanline) * width * 4;
        JSAMPROW rowPointer = cmyk ? state->row.data() : target;
        if (jpeg_read_scanlines(info, &rowPointer, 1) != 1) break;
        if (cmyk) cmykToRGBA(state->row.data(), target, width, inverted);
        // After the data has run out the library would go on supplying made-up rows, so there is
        // no point in reading further.
        if (state->errors.prematureEnd) break;
    }
    if (state->errors.prematureEnd || info->output_scanline < height) {
        state->failureCode = ImageError::Code::truncatedData;
        state->failure = "the data ends before the last row";
        return false;
    }
    // Reads on to the end-of-image marker, so data that stops after the last row but before that
    // marker sets prematureEnd only now. That is why the flag is tested once more.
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
    // Allocated with malloc by jpeg_mem_dest and not released by jpeg_destroy_compress, so
    // encodeJPEG copies it and calls std::free. The buffer and size are final once
    // jpeg_finish_compress has returned.
    unsigned char* buffer{nullptr};
    unsigned long size{0};
    std::vector<std::uint8_t> row;
    std::string failure;
    bool created{false};
};

// The quality is the library's 1 to 100. Errors come back through the jump as in runDecode, and
// the bitmap must hold width x height x 4 bytes, which encodeJPEG checks beforehand.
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
    // Needs the input colour space set above, and overwrites quality and sampling, so both are set
    // after it.
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    // The defaults sample luma 2 x 2 against 1 x 1 for chroma. Lowering luma to 1 x 1 makes them
    // equal, which leaves chroma at full size.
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
            // JPEG has no alpha, so each pixel is laid over white, with 127 added to round to
            // nearest. A value of 100 at alpha 128 gives (12800 + 32385 + 127) / 255 = 177, and
            // alpha 0 gives pure white.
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

// The state goes on the heap for the sake of the jump and for its 64 KiB file buffer. The library
// object is destroyed on success and failure alike before anything is thrown, and the colours are
// converted only after a complete decode.
Bitmap decodeJPEG(const ImageSource& source, const DecodeOptions& options) {
    if (source.size() < 4) throw ImageError(ImageError::Code::truncatedData, "JPEG");
    auto state = std::make_unique<DecodeState>();
    bool ok = runDecode(state.get(), source, options);
    if (state->created) jpeg_destroy_decompress(&state->info);
    if (!ok) throw ImageError(state->failureCode, "JPEG: " + state->failure);
    convertToSRGB(state->bitmap, state->profile);
    return std::move(state->bitmap);
}

std::vector<std::uint8_t> encodeJPEG(const Bitmap& bitmap, double quality) {
    // The size must match exactly, since runEncode walks the rows by width and height without
    // looking at the length of pixels.
    if (bitmap.isEmpty() ||
        bitmap.pixels.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 4)
        throw ImageError(ImageError::Code::encodeFailed, "JPEG: empty bitmap");
    auto state = std::make_unique<EncodeState>();
    // Maps 0 to 1 onto the library's scale, rounding to nearest: 0.85 becomes 85, 0 is raised to 1
    // and anything above 1 ends at 100.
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
