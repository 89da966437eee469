/*
 * Searches a stream by its raw value, and an item by its display name or else its raw name.
 */
#include <VelloranForPhotos/kit/StringSearch.h>

#include <tagwright/TagItem.h>
#include <tagwright/TagStream.h>

namespace velloran {

bool search(const tagwright::TagStream& stream, std::span<const std::string> parts) {
    return search(stream.rawValue(), parts);
}

// Each name is searched separately with the full list of parts; the two are not joined.
bool searchItem(const tagwright::TagItem& item, std::span<const std::string> parts) {
    return search(item.displayName(), parts) || search(item.name().rawValue(), parts);
}

} // namespace velloran
