#pragma once

#include <string>

namespace marquetry {

enum class MetadataMediaKind { movie, show };

// Stable, lower case: "movie", "show". Settings keys are built from it.
std::string description(MetadataMediaKind kind);

} // namespace marquetry
