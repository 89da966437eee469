/*
 * Decodes a JPEG 2000 file or bare codestream into a bitmap with OpenJPEG, which pulls its bytes
 * from an ImageSource through the read, skip and seek callbacks. The header is read first, so that
 * a resolution can be chosen and checked against the limits before the samples are decoded. The
 * decoded components, which may differ in size, depth and sign, are then brought to 8-bit RGBA row
 * by row and passed through a reducer for the shrinking that is left. A colour profile, where it
 * applies, is used last on the finished bitmap.
 */
#include "graphics/ImageSource_p.h"

#include "graphics/ImageError.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace graphics {

namespace {

constexpr std::size_t kStreamChunk = 64 * 1024;
// What the library holds for each pixel at the resolution it decodes: each component's samples as 32-bit
// integers, and the code blocks of a tile beside them.
constexpr std::uint64_t kJpeg2000BytesPerSample = 8;

// Handed to each callback as its user data; offset is where the next read starts.
struct Jpeg2000Stream {
    const ImageSource* source{nullptr};
    std::uint64_t offset{0};
};

// OpenJPEG takes -1, not 0, as the end of the stream; given 0 it would go on asking for more.
OPJ_SIZE_T jpeg2000Read(void* buffer, OPJ_SIZE_T count, void* data) {
    auto* stream = static_cast<Jpeg2000Stream*>(data);
    std::size_t read = stream->source->read(stream->offset, buffer, count);
    stream->offset += read;
    return read == 0 ? static_cast<OPJ_SIZE_T>(-1) : read;
}

// The position stops at the end of the source, though the full count is reported as skipped. The
// sign is tested before the cast, which would turn a negative count into a huge one.
OPJ_OFF_T jpeg2000Skip(OPJ_OFF_T count, void* data) {
    auto* stream = static_cast<Jpeg2000Stream*>(data);
    if (count < 0) return -1;
    stream->offset = std::min(stream->source->size(), stream->offset + static_cast<std::uint64_t>(count));
    return count;
}

OPJ_BOOL jpeg2000Seek(OPJ_OFF_T position, void* data) {
    auto* stream = static_cast<Jpeg2000Stream*>(data);
    if (position < 0 || static_cast<std::uint64_t>(position) > stream->source->size()) return OPJ_FALSE;
    stream->offset = static_cast<std::uint64_t>(position);
    return OPJ_TRUE;
}

void jpeg2000Quiet(const char*, void*) {}

// Keeps the first error and drops the later ones. Trailing newlines are cut because the text ends
// up inside an ImageError message.
void jpeg2000KeepError(const char* message, void* data) {
    auto* kept = static_cast<std::string*>(data);
    if (kept->empty() && message) {
        *kept = message;
        while (!kept->empty() && (kept->back() == '\n' || kept->back() == ' '))
            kept->pop_back();
    }
}

// Everything the library made, freed in the order it asks.
struct Jpeg2000Objects {
    opj_stream_t* stream{nullptr};
    opj_codec_t* codec{nullptr};
    opj_image_t* image{nullptr};
    // Runs on the throwing paths of decodeJPEG2000 too, so any of the three may still be null.
    ~Jpeg2000Objects() {
        if (image) opj_image_destroy(image);
        if (codec) opj_destroy_codec(codec);
        if (stream) opj_stream_destroy(stream);
    }
};

// Scales a sample of any depth to 0..255, rounding to nearest: 2048 of 12 bits gives (2048 * 255 +
// 2047) / 4095 = 128. Signed samples are first moved up by half their range, so -128 of 8 bits
// becomes 0.
std::uint8_t eightBits(const opj_image_comp_t& component, std::size_t index) {
    std::int64_t value = component.data[index];
    // Keeps both shifts below defined whatever depth the file declares.
    const int precision = static_cast<int>(std::clamp<OPJ_UINT32>(component.prec, 1, 31));
    if (component.sgnd) value += std::int64_t(1) << (precision - 1);
    const std::int64_t top = (std::int64_t(1) << precision) - 1;
    // Lossy decoding can overshoot the nominal range, and without the clamp the cast to a byte
    // would wrap.
    value = std::clamp<std::int64_t>(value, 0, top);
    return static_cast<std::uint8_t>(precision == 8 ? value : (value * 255 + top / 2) / top);
}

} // namespace

// Shrunk as it decodes by leaving out the finest resolution levels, each one halving the picture, as far
// as the size asked allows.
Bitmap decodeJPEG2000(const ImageSource& source, const DecodeOptions& options) {
    std::uint8_t head[4];
    if (source.read(0, head, 4) != 4) throw ImageError(ImageError::Code::truncatedData, "JPEG 2000");
    // FF 4F is the marker that starts a bare codestream; anything else is opened as the boxed JP2
    // form.
    const bool codestream = head[0] == 0xFF && head[1] == 0x4F;
    // Declared before objects so that it is destroyed after the stream that points to it.
    Jpeg2000Stream state{&source, 0};
    Jpeg2000Objects objects;
    std::string failure;
    objects.stream = opj_stream_create(kStreamChunk, OPJ_TRUE);
    objects.codec = opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    if (!objects.stream || !objects.codec)
        throw ImageError(ImageError::Code::tooLarge, "JPEG 2000: out of memory");
    // No free function is given, because the state lives on this stack frame.
    opj_stream_set_user_data(objects.stream, &state, nullptr);
    // OpenJPEG works out the bytes left from this length when it checks the sizes that boxes and
    // markers declare.
    opj_stream_set_user_data_length(objects.stream, source.size());
    opj_stream_set_read_function(objects.stream, jpeg2000Read);
    opj_stream_set_skip_function(objects.stream, jpeg2000Skip);
    opj_stream_set_seek_function(objects.stream, jpeg2000Seek);
    opj_set_info_handler(objects.codec, jpeg2000Quiet, nullptr);
    opj_set_warning_handler(objects.codec, jpeg2000Quiet, nullptr);
    opj_set_error_handler(objects.codec, jpeg2000KeepError, &failure);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(objects.codec, &parameters))
        throw ImageError(ImageError::Code::unsupportedFormat, "JPEG 2000: the decoder cannot be set up");
    // Has to come after the decoder is set up and before the header is read.
    opj_codec_set_threads(objects.codec, decodingThreads());
    if (!opj_read_header(objects.stream, objects.codec, &objects.image) || !objects.image ||
        objects.image->numcomps == 0 || !objects.image->comps)
        throw ImageError(ImageError::Code::corruptData,
                         "JPEG 2000: " + (failure.empty() ? "unreadable header" : failure));
    const opj_image_t& image = *objects.image;
    // Taken in 64 bits, so corners in the wrong order give a negative size instead of wrapping to
    // a huge one.
    const std::int64_t width = std::int64_t(image.x1) - image.x0, height = std::int64_t(image.y1) - image.y0;
    const std::uint64_t components = std::min<OPJ_UINT32>(image.numcomps, 4);
    if (width <= 0 || height <= 0)
        throw ImageError(ImageError::Code::corruptData, "JPEG 2000: no picture size");

    // The count includes full size, so 6 levels allow a reduce of at most 5; 1 means no reduction.
    // The first component of the default tile stands for the picture.
    int levels = 1;
    if (opj_codestream_info_v2_t* info = opj_get_cstr_info(objects.codec)) {
        if (info->m_default_tile_info.tccp_info)
            levels = static_cast<int>(info->m_default_tile_info.tccp_info[0].numresolutions);
        opj_destroy_cstr_info(&info);
    }
    // Halves reduce times, rounding up as the format does: 4001 at reduce 2 is (4001 + 3) >> 2 =
    // 1001.
    auto at = [](std::int64_t length, int reduce) {
        return (length + (std::int64_t(1) << reduce) - 1) >> reduce;
    };
    // A 4000 x 3000 picture with three components comes to 4000 * 3000 * 3 * 8 = 288,000,000 bytes
    // at full size.
    auto working = [&](int reduce) {
        return std::uint64_t(at(width, reduce)) * std::uint64_t(at(height, reduce)) * components *
               kJpeg2000BytesPerSample;
    };
    int reduce = 0;
    // Goes down while the next level still reaches the size asked: 8000 x 6000 for 1500 stops at
    // reduce 2, 2000 x 1500, since the next level's 1000 would be too small.
    while (reduce + 1 < levels && options.maxPixelSize > 0 &&
           std::max(at(width, reduce + 1), at(height, reduce + 1)) >= options.maxPixelSize)
        ++reduce;
    // Goes further down to meet the memory and pixel limits, even below the size asked. A limit of
    // 0 is not applied, and the levels may run out first, so the budget check still follows.
    while (reduce + 1 < levels && ((options.maxMemoryBytes > 0 && working(reduce) > options.maxMemoryBytes) ||
                                   (options.maxDecodedPixels > 0 &&
                                    at(width, reduce) * at(height, reduce) > options.maxDecodedPixels)))
        ++reduce;
    checkDecodeBudget("JPEG 2000", width, height, at(width, reduce), at(height, reduce), working(reduce),
                      1 << reduce, options);
    // Takes effect only between reading the header and decoding.
    if (reduce > 0 && !opj_set_decoded_resolution_factor(objects.codec, static_cast<OPJ_UINT32>(reduce)))
        throw ImageError(ImageError::Code::corruptData, "JPEG 2000: " + failure);
    // Since the library reports failure as a plain false, its message text is what tells a cut
    // file from a damaged one.
    if (!opj_decode(objects.codec, objects.stream, objects.image) ||
        !opj_end_decompress(objects.codec, objects.stream))
        throw ImageError(failure.find("Stream too short") != std::string::npos
                             ? ImageError::Code::truncatedData
                             : ImageError::Code::corruptData,
                         "JPEG 2000: " + (failure.empty() ? "the picture cannot be decoded" : failure));

    const opj_image_comp_t* comps = image.comps;
    const opj_image_comp_t& base = comps[0];
    if (!base.data || base.w == 0 || base.h == 0)
        throw ImageError(ImageError::Code::corruptData, "JPEG 2000: no samples");
    // Components may be smaller than the first, as with subsampled chroma, but not larger. Those
    // past the fourth are neither checked nor used.
    for (std::uint64_t c = 0; c < components; ++c)
        if (!comps[c].data || comps[c].w == 0 || comps[c].h == 0 || comps[c].w > base.w ||
            comps[c].h > base.h)
            throw ImageError(ImageError::Code::corruptData, "JPEG 2000: components of other sizes");
    // The colours by what the file says, or else by how many components it has.
    const OPJ_COLOR_SPACE space = image.color_space;
    bool grey = space == OPJ_CLRSPC_GRAY || (space != OPJ_CLRSPC_SRGB && space != OPJ_CLRSPC_SYCC &&
                                             space != OPJ_CLRSPC_CMYK && components < 3);
    const bool cmyk = space == OPJ_CLRSPC_CMYK && components == 4;
    const bool ycc = space == OPJ_CLRSPC_SYCC && components >= 3;
    // A file that declares colour but has one or two components is shown as grey; the colour paths
    // would index components that do not exist. With two, the second becomes alpha.
    if (!grey && components < 3) grey = true;
    const std::uint64_t colourCount = grey ? 1 : cmyk ? 4 : 3;
    const bool alpha = components > colourCount;

    const int outputWidth = static_cast<int>(base.w), outputHeight = static_cast<int>(base.h);
    RowReducer reducer(outputWidth, outputHeight,
                       reductionFactor(outputWidth, outputHeight, options.maxPixelSize));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(outputWidth) * 4);
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(outputWidth) * 4);
    for (int y = 0; y < outputHeight; ++y) {
        // Picks the matching sample in a smaller component: with 1000 columns against 2000, x =
        // 101 reads column 50. As x stays below base.w, the result stays below component.w.
        auto sample = [&](std::uint64_t c, int x) {
            const opj_image_comp_t& component = comps[c];
            std::size_t cx = std::size_t(x) * component.w / base.w,
                        cy = std::size_t(y) * component.h / base.h;
            return eightBits(component, cy * component.w + cx);
        };
        for (int x = 0; x < outputWidth; ++x) {
            std::uint8_t* pixel = row.data() + static_cast<std::size_t>(x) * 4;
            if (grey) {
                pixel[0] = pixel[1] = pixel[2] = sample(0, x);
            } else if (cmyk) {
                std::uint8_t* ink = samples.data() + static_cast<std::size_t>(x) * 4;
                for (int c = 0; c < 4; ++c)
                    ink[c] = sample(std::uint64_t(c), x);
            } else if (ycc) {
                // Chroma is centred on 128: luma 100 with a red difference of 200 gives 100 +
                // 1.402 * 72 = 201 for red.
                const double luma = sample(0, x), blue = sample(1, x) - 128.0, red = sample(2, x) - 128.0;
                auto clamp8 = [](double value) {
                    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
                };
                pixel[0] = clamp8(luma + 1.402 * red);
                pixel[1] = clamp8(luma - 0.344136 * blue - 0.714136 * red);
                pixel[2] = clamp8(luma + 1.772 * blue);
            } else {
                for (int c = 0; c < 3; ++c)
                    pixel[c] = sample(std::uint64_t(c), x);
            }
            pixel[3] = alpha ? sample(colourCount, x) : 255;
        }
        // Ink values were gathered for the whole row above, where the colour bytes of a CMYK pixel
        // were left unwritten.
        if (cmyk) cmykToRGBA(samples.data(), row.data(), static_cast<unsigned>(outputWidth), false);
        reducer.addRow(row.data());
    }
    Bitmap bitmap = std::move(reducer).finish();
    // Grey and CMYK profiles describe one or four channels, which the RGB bitmap no longer has, so
    // they are not applied.
    if (!grey && !cmyk && image.icc_profile_buf && image.icc_profile_len > 0)
        convertToSRGB(bitmap, std::span<const std::uint8_t>(image.icc_profile_buf, image.icc_profile_len));
    return bitmap;
}

} // namespace graphics
