/*
 * Names the artwork, service and result types so that headers can refer to them undefined.
 */
#pragma once

#include <foundation/Forward.h>

namespace marquetry {

using foundation::Ref;
using foundation::Weak;

class MetadataArtwork;
class MetadataService;
class MovieMetadataService;
class ShowMetadataService;
struct MetadataResult;

} // namespace marquetry
