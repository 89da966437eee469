#pragma once

#include <foundation/Forward.h>

namespace photos {

using foundation::Ref;
using foundation::Weak;

enum class AssetMediaType : int;
struct AdjustmentData;
class ContentEditingInput;
class ContentEditingOutput;
class ContentEditingController;

} // namespace photos
