/*
 * Decodes a HEIF file's primary picture, or one of its thumbnails, into a Bitmap with libheif,
 * which reads the ImageSource through four callbacks sharing one position. Each candidate goes
 * through the same path: a budget check from its declared size, decoding to 8-bit RGBA, shrinking
 * row by row, conversion to sRGB, and a correction for orientation. Depending on the purpose asked
 * for, thumbnails are tried before the primary picture, used only if it fails, or ignored.
 */
#include "graphics/ImageSource_p.h"

#include "graphics/ImageError.h"
#include "graphics/IsoBoxes_p.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace graphics {

namespace {

// The widest and tallest picture the library is let read: the side of the largest bitmap.
constexpr int kMaxHeifSide = 16384;
// Sizes the array of identifiers in decodeHEIF; thumbnails beyond this number are not considered.
constexpr int kMaxThumbnails = 16;

// The position is moved by seeks and by successful reads, and the next read starts from it.
struct HeifReaderState {
    const ImageSource* source{nullptr};
    std::int64_t position{0};
};

std::int64_t heifPosition(void* state) {
    return static_cast<HeifReaderState*>(state)->position;
}

// All or nothing: a short read reports failure with 1 and leaves the position where it was.
int heifRead(void* data, size_t size, void* state) {
    auto* reader = static_cast<HeifReaderState*>(state);
    if (reader->source->read(static_cast<std::uint64_t>(reader->position), data, size) != size) return 1;
    reader->position += static_cast<std::int64_t>(size);
    return 0;
}

int heifSeek(std::int64_t position, void* state) {
    auto* reader = static_cast<HeifReaderState*>(state);
    // The end itself is a valid position: in a source of 100 bytes, 100 is accepted and 101
    // refused.
    if (position < 0 || static_cast<std::uint64_t>(position) > reader->source->size()) return 1;
    reader->position = position;
    return 0;
}

// The source's size is known from the start, so there is nothing to wait for: the size asked for
// is either there already or beyond the end.
heif_reader_grow_status heifWaitForSize(std::int64_t size, void* state) {
    auto* reader = static_cast<HeifReaderState*>(state);
    return size >= 0 && static_cast<std::uint64_t>(size) <= reader->source->size()
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
}

// This and the deleters below let unique_ptr release the library's objects when a later step
// throws.
struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;

// Running out of memory is reported as tooLarge, since it depends on the picture's size and not on
// damage to the file.
[[noreturn]] void failHeif(const heif_error& error) {
    ImageError::Code code =
        error.code == heif_error_Unsupported_filetype || error.code == heif_error_Unsupported_feature
            ? ImageError::Code::unsupportedFormat
        : error.code == heif_error_Memory_allocation_error ? ImageError::Code::tooLarge
                                                           : ImageError::Code::corruptData;
    throw ImageError(code, std::string("HEIF: ") + error.message);
}

// The identifier stays with the handle because the item's own turn is looked up by it after
// decoding.
struct Picture {
    Handle handle;
    heif_item_id id{0};
};

// The item's colours turned into sRGB: by its ICC profile, else by the primaries of its colour box when
// they are not sRGB's own (Display P3, BT.2020) and its transfer curve is sRGB's or one close to it; a
// curve for high dynamic range (PQ, HLG) is left as it is.
void convertItemColours(Bitmap& bitmap, heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        // Checked before the buffer is allocated; a missing or oversized profile leaves the pixels
        // unconverted.
        if (size == 0 || size > kMaxColourProfileBytes) return;
        std::vector<std::uint8_t> profile(size);
        if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok)
            convertToSRGB(bitmap, profile);
        // An item with an ICC profile stops here even if the profile could not be read; the colour
        // box is not tried instead.
        return;
    }
    if (type != heif_color_profile_type_nclx) return;
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx) return;
    // The library allocated this structure, so it is owned before the early returns that follow.
    std::unique_ptr<heif_color_profile_nclx, decltype(&heif_nclx_color_profile_free)> owned(
        nclx, heif_nclx_color_profile_free);
    const auto primaries = nclx->color_primaries;
    const auto transfer = nclx->transfer_characteristics;
    // BT.709 has the same primaries as sRGB, and unspecified ones are taken to be the same, so
    // there is nothing to convert.
    if (primaries == heif_color_primaries_ITU_R_BT_709_5 || primaries == heif_color_primaries_unspecified)
        return;
    // Only primaries are passed to the conversion below, not the curve, so an item with a curve
    // outside this list is left alone.
    if (transfer != heif_transfer_characteristic_ITU_R_BT_709_5 &&
        transfer != heif_transfer_characteristic_unspecified &&
        transfer != heif_transfer_characteristic_ITU_R_BT_601_6 &&
        transfer != heif_transfer_characteristic_IEC_61966_2_1 &&
        transfer != heif_transfer_characteristic_ITU_R_BT_2020_2_10bit &&
        transfer != heif_transfer_characteristic_ITU_R_BT_2020_2_12bit)
        return;
    convertToSRGB(bitmap, ColourPrimaries{{nclx->color_primary_red_x, nclx->color_primary_red_y},
                                          {nclx->color_primary_green_x, nclx->color_primary_green_y},
                                          {nclx->color_primary_blue_x, nclx->color_primary_blue_y},
                                          {nclx->color_primary_white_x, nclx->color_primary_white_y}});
}

// One item decoded as it should show, then shrunk by a whole factor as its rows are copied.
Bitmap decodeItem(const Picture& picture, const DecodeOptions& options) {
    heif_image_handle* handle = picture.handle.get();
    const int width = heif_image_handle_get_width(handle), height = heif_image_handle_get_height(handle);
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    // The coded planes (two bytes a sample past eight bits), the converted picture and what the
    // conversion holds between them.
    const std::uint64_t pixels = std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0));
    // Bytes per pixel: 2 or 3 for the coded planes, 1 more for alpha, and 4 for the RGBA result.
    // An 8-bit picture of 4000 by 3000 without alpha counts 6 each, 72 million in all; a deep one
    // with alpha counts 8.
    const std::uint64_t working = pixels * ((deep ? 3 : 2) + (alpha ? 1 : 0) + 4);
    const int factor = reductionFactor(width, height, options.maxPixelSize);
    // Comes before the decode call, so a picture over the budget is refused before the library
    // allocates its planes.
    checkDecodeBudget("HEIF", width, height, width, height, working, factor, options);

    std::unique_ptr<heif_decoding_options, OptionsDeleter> decoding(heif_decoding_options_alloc());
    // The row code below takes each sample as one byte, so deeper pictures must be brought down to
    // 8 bits.
    decoding->convert_hdr_to_8bit = 1;
    // Keeps the library applying the item's turns and crops, which the orientation step in
    // decodeHEIF counts on.
    decoding->ignore_transformations = 0;
    heif_image* decoded = nullptr;
    if (heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                             heif_chroma_interleaved_RGBA, decoding.get());
        error.code != heif_error_Ok)
        failHeif(error);
    std::unique_ptr<heif_image, ImageDeleter> image(decoded);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int shownWidth = heif_image_get_width(decoded, heif_channel_interleaved);
    const int shownHeight = heif_image_get_height(decoded, heif_channel_interleaved);
    // Rows are read as four bytes a pixel, so the stride must hold at least that much. The area
    // may not exceed the one the budget was checked for; comparing areas lets a picture with its
    // sides swapped pass.
    if (!plane || shownWidth <= 0 || shownHeight <= 0 || stride < shownWidth * 4 ||
        std::uint64_t(shownWidth) * std::uint64_t(shownHeight) > pixels)
        throw ImageError(ImageError::Code::corruptData, "HEIF: no picture in the decoded item");
    const bool premultiplied = heif_image_is_premultiplied_alpha(decoded);
    RowReducer reducer(shownWidth, shownHeight, factor);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(shownWidth) * 4);
    for (int y = 0; y < shownHeight; ++y) {
        const std::uint8_t* source = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        if (!premultiplied) {
            // Rows with straight alpha go to the reducer directly from the decoded plane.
            reducer.addRow(source);
            continue;
        }
        for (int x = 0; x < shownWidth * 4; x += 4) {
            std::uint8_t a = source[x + 3];
            for (int c = 0; c < 3; ++c)
                row[x + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, source[x + c] * 255 / a));
            row[x + 3] = a;
        }
        reducer.addRow(row.data());
    }
    Bitmap bitmap = std::move(reducer).finish();
    // Done after the reduction, so only the pixels that are kept get converted.
    convertItemColours(bitmap, handle);
    return bitmap;
}

} // namespace

// The library applies the items' own turns (irot, imir) and crops as it decodes. Where it turned the
// picture, the EXIF orientation is undone here, so that the caller's turn by it gives the picture back as
// the item says and a HEIC whose irot and EXIF both say 90 degrees turns once; where the item has no turn
// of its own, its pixels come as coded and the caller's turn by the EXIF orientation is the only one.
Bitmap decodeHEIF(const ImageSource& source, const DecodeOptions& options) {
    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context) throw ImageError(ImageError::Code::tooLarge, "HEIF: out of memory");
    // The limits are set before the file is read so that they already apply to parsing it.
    heif_context_set_maximum_image_size_limit(context.get(), kMaxHeifSide);
    heif_context_set_max_decoding_threads(context.get(), decodingThreads());
    // The library keeps pointers to the reader and this state and may come back for more bytes
    // while items are decoded, so both stay in scope for the whole function.
    HeifReaderState state{&source, 0};
    heif_reader reader{};
    reader.reader_api_version = 1;
    reader.get_position = heifPosition;
    reader.read = heifRead;
    reader.seek = heifSeek;
    reader.wait_for_file_size = heifWaitForSize;
    if (heif_error error = heif_context_read_from_reader(context.get(), &reader, &state, nullptr);
        error.code != heif_error_Ok)
        failHeif(error);
    heif_image_handle* primaryHandle = nullptr;
    if (heif_error error = heif_context_get_primary_image_handle(context.get(), &primaryHandle);
        error.code != heif_error_Ok)
        failHeif(error);
    Picture primary{Handle(primaryHandle), 0};
    heif_context_get_primary_image_ID(context.get(), &primary.id);

    // Its thumbnails, smallest first.
    std::vector<Picture> thumbnails;
    // For a full image no thumbnails are collected, so the fallback at the end finds none and the
    // primary picture's error reaches the caller.
    if (options.purpose != DecodePurpose::image) {
        heif_item_id ids[kMaxThumbnails];
        int count = heif_image_handle_get_list_of_thumbnail_IDs(primaryHandle, ids, kMaxThumbnails);
        for (int i = 0; i < std::min(count, kMaxThumbnails); ++i) {
            heif_image_handle* thumbnail = nullptr;
            // A thumbnail that cannot be opened is skipped and does not fail the file.
            if (heif_image_handle_get_thumbnail(primaryHandle, ids[i], &thumbnail).code == heif_error_Ok)
                thumbnails.push_back({Handle(thumbnail), ids[i]});
        }
        auto side = [](const Picture& picture) {
            return std::max(heif_image_handle_get_width(picture.handle.get()),
                            heif_image_handle_get_height(picture.handle.get()));
        };
        // Ordered by longer side, which serves both loops below: forward finds the smallest one
        // that is large enough, backward starts with the largest.
        std::sort(thumbnails.begin(), thumbnails.end(),
                  [&](const Picture& a, const Picture& b) { return side(a) < side(b); });
    }

    const auto items = readHeifItems(source);
    const int exifOrientation = exifOrientationOf(source, ImageFormat::heif);
    // A turn of 1 means the item has none, and it is also assumed when the item table could not be
    // read. Otherwise the inverse is that of the EXIF orientation, not of the item's turn, because
    // the EXIF one is what the caller will apply.
    auto stored = [&](const Picture& picture) {
        Bitmap bitmap = decodeItem(picture, options);
        const int turn = items ? items->orientationOf(picture.id) : 1;
        return turn == 1 ? bitmap : std::move(bitmap).oriented(inverseOrientation(exifOrientation));
    };
    // For a limit of 256, a thumbnail with a longer side of 160 is refused and one of 320
    // accepted. With no positive limit none qualifies, and the primary picture is decoded.
    auto largeEnough = [&](const Picture& picture) {
        return options.maxPixelSize > 0 &&
               std::max(heif_image_handle_get_width(picture.handle.get()),
                        heif_image_handle_get_height(picture.handle.get())) >= options.maxPixelSize;
    };
    // A thumbnail that fails to decode gives way to the next larger one, and after the last to the
    // primary picture.
    if (options.purpose == DecodePurpose::thumbnail)
        for (const auto& thumbnail : thumbnails)
            if (largeEnough(thumbnail)) try {
                    return stored(thumbnail);
                } catch (const ImageError&) {
                }
    try {
        return stored(primary);
    } catch (const ImageError&) {
        // The primary picture failed, so a smaller picture is preferred to none, whatever its
        // size.
        for (auto thumbnail = thumbnails.rbegin(); thumbnail != thumbnails.rend(); ++thumbnail)
            try {
                return stored(*thumbnail);
            } catch (const ImageError&) {
            }
        // Rethrows the primary picture's error, since those from the thumbnails were already
        // handled inside the loop.
        throw;
    }
}

} // namespace graphics
