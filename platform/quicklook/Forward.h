/*
 * Lets headers name the thumbnail classes without including their definitions.
 */
#pragma once

#include <foundation/Forward.h>

namespace quicklook {

using foundation::Ref;
using foundation::Weak;

class ThumbnailGenerationRequest;
class ThumbnailGenerator;
class ThumbnailRepresentation;

} // namespace quicklook
