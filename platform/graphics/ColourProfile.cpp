#include "graphics/ImageSource_p.h"

#include <lcms2.h>

#include <cstring>
#include <memory>
#include <string>

namespace graphics {

namespace {

// Little CMS's handles, closed on every path.
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;
struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using TransformHandle = std::unique_ptr<void, TransformDeleter>;

// Whether a profile names itself sRGB: the profile of most cameras and of the web, whose pixels are
// already as the screen takes them (turning them through it would cost a pass and change nothing).
bool namesItselfSRGB(cmsHPROFILE profile) {
    char description[64]{};
    if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", description, sizeof description) == 0)
        return false;
    return std::strncmp(description, "sRGB", 4) == 0;
}

void convertThrough(Bitmap& bitmap, cmsHPROFILE input) {
    if (!input || cmsGetColorSpace(input) != cmsSigRgbData || namesItselfSRGB(input)) return;
    ProfileHandle output(cmsCreate_sRGBProfile());
    if (!output) return;
    TransformHandle transform(cmsCreateTransform(input, TYPE_RGBA_8, output.get(), TYPE_RGBA_8,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA));
    if (!transform) return;
    // A row at a time, in place: the formats are the same size.
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width) * 4;
    for (int y = 0; y < bitmap.height; ++y) {
        std::uint8_t* row = bitmap.pixels.data() + rowBytes * static_cast<std::size_t>(y);
        cmsDoTransform(transform.get(), row, row, static_cast<cmsUInt32Number>(bitmap.width));
    }
}

} // namespace

void convertToSRGB(Bitmap& bitmap, std::span<const std::uint8_t> profile) {
    if (profile.empty() || bitmap.isEmpty() || profile.size() > kMaxColourProfileBytes) return;
    ProfileHandle input(cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    convertThrough(bitmap, input.get());
}

void convertToSRGB(Bitmap& bitmap, const ColourPrimaries& primaries) {
    if (bitmap.isEmpty()) return;
    const cmsCIExyY white{primaries.white[0], primaries.white[1], 1.0};
    const cmsCIExyYTRIPLE colourants{{primaries.red[0], primaries.red[1], 1.0},
                                     {primaries.green[0], primaries.green[1], 1.0},
                                     {primaries.blue[0], primaries.blue[1], 1.0}};
    // sRGB's own curve: the transfer of the pictures that carry other primaries beside it (Display P3).
    const cmsFloat64Number curve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* tone = cmsBuildParametricToneCurve(nullptr, 4, curve);
    if (!tone) return;
    cmsToneCurve* tones[3] = {tone, tone, tone};
    ProfileHandle input(cmsCreateRGBProfile(&white, &colourants, tones));
    cmsFreeToneCurve(tone);
    convertThrough(bitmap, input.get());
}

} // namespace graphics
