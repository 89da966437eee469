/*
 * Turns a media kind into its fixed text, with "movie" for a value outside the enum.
 */
#include <marquetry/MetadataMediaKind.h>

namespace marquetry {

std::string description(MetadataMediaKind kind) {
    switch (kind) {
    case MetadataMediaKind::movie:
        return "movie";
    case MetadataMediaKind::show:
        return "show";
    }
    return "movie";
}

} // namespace marquetry
