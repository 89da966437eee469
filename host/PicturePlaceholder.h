#pragma once

#include <graphics/Image.h>

#include <string_view>

namespace host {

// What the viewer shows for a photo with no picture that can be decoded: the photo icon on a plain
// field, a line saying the picture cannot be shown and, under it, why. `pixels` is the larger side, the
// field four by three.
graphics::Image picturePlaceholder(int pixels, std::string_view reason);

// The words of the placeholder's first line.
inline constexpr std::string_view kPicturePlaceholderHeadline = "This picture cannot be shown";

} // namespace host
