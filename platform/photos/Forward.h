/*
 * Declares the photo types by name, so headers that only hold references to them need not include
 * each other.
 */
#pragma once

#include <foundation/Forward.h>

namespace photos {

using foundation::Ref;
using foundation::Weak;

// The underlying type must match the full definition.
enum class AssetMediaType : int;
struct AdjustmentData;
class ContentEditingInput;
class ContentEditingOutput;
class ContentEditingController;
class Asset;
class CachingImageManager;
class Change;
class FetchResult;
class FetchResultChangeDetails;
class PhotoLibrary;
class PhotoLibraryChangeObserver;
struct FetchOptions;

} // namespace photos
