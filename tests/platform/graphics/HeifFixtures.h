#pragma once

// HEIC files that carry their own turn (irot, imir) besides an EXIF orientation, as a phone writes them, or
// a colour box of other primaries: the libheif command writes none of these, so they are encoded here with
// the library itself.

#include "platform/graphics/PictureFixtures.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <string>

namespace heif_fixtures {

// The quarters stored so that turning them by `shownBy` (an EXIF-style value) shows them upright, with the
// file's own turn `boxes` (an EXIF-style value too, which libheif writes as irot and imir) and an EXIF
// block of `exifOrientation` (0: none). False when the library cannot encode.
inline bool writeTurnedHEIC(const std::string& path, int shownBy, int boxes, int exifOrientation);

// The stored pixels, with the file's own turn `boxes`, an EXIF block of `exifOrientation` (0: none) and,
// unless `primaries` is 0, a colour box of those primaries (an H.273 code) with sRGB's transfer curve.
inline bool writeHEIC(const std::string& path, const graphics::Bitmap& stored, int boxes, int exifOrientation,
                      int primaries = 0) {
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                        heif_context_free);
    heif_image* rawImage = nullptr;
    if (heif_image_create(stored.width, stored.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          &rawImage)
            .code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, stored.width, stored.height, 8).code !=
        heif_error_Ok)
        return false;
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    for (int y = 0; y < stored.height; ++y)
        for (int x = 0; x < stored.width; ++x) {
            const std::uint32_t rgba = stored.rgba(x, y);
            std::uint8_t* pixel = plane + y * stride + x * 3;
            pixel[0] = std::uint8_t(rgba >> 24);
            pixel[1] = std::uint8_t(rgba >> 16);
            pixel[2] = std::uint8_t(rgba >> 8);
        }
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code !=
        heif_error_Ok)
        return false;
    std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(rawEncoder, heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), 90);
    std::unique_ptr<heif_encoding_options, decltype(&heif_encoding_options_free)> options(
        heif_encoding_options_alloc(), heif_encoding_options_free);
    // Without the grid the library otherwise wraps a picture in, whose size it writes turned.
    options->macOS_compatibility_workaround = 0;
    options->image_orientation = static_cast<heif_orientation>(boxes);
    std::unique_ptr<heif_color_profile_nclx, decltype(&heif_nclx_color_profile_free)> colours(
        primaries ? heif_nclx_color_profile_alloc() : nullptr, heif_nclx_color_profile_free);
    if (colours) {
        heif_nclx_color_profile_set_color_primaries(colours.get(), std::uint16_t(primaries));
        heif_nclx_color_profile_set_transfer_characteristics(colours.get(),
                                                             heif_transfer_characteristic_IEC_61966_2_1);
        heif_nclx_color_profile_set_matrix_coefficients(colours.get(),
                                                        heif_matrix_coefficients_ITU_R_BT_601_6);
        colours->full_range_flag = 1;
        // The box is written from the picture's own colours.
        if (heif_image_set_nclx_color_profile(image.get(), colours.get()).code != heif_error_Ok) return false;
        options->output_nclx_profile = colours.get();
        // The library leaves the colour box out unless told otherwise.
        options->macOS_compatibility_workaround_no_nclx_profile = 0;
    }
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), &rawHandle)
            .code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        rawHandle, heif_image_handle_release);
    if (exifOrientation) {
        const auto exif = tiff_fixtures::exifTIFF(tiff_fixtures::exifFields(exifOrientation));
        if (heif_context_add_exif_metadata(context.get(), handle.get(), exif.data(), int(exif.size())).code !=
            heif_error_Ok)
            return false;
    }
    return heif_context_write_to_file(context.get(), path.c_str()).code == heif_error_Ok;
}

inline bool writeTurnedHEIC(const std::string& path, int shownBy, int boxes, int exifOrientation) {
    return writeHEIC(path, picture_fixtures::quarters().oriented(graphics::inverseOrientation(shownBy)),
                     boxes, exifOrientation);
}

} // namespace heif_fixtures
