#pragma once

#include <ledgerine/values/TypedValueConverter.h>

#include <tagwright/TagItem.h>

#include <memory>

namespace ledgerine {

// What Ledgerine adds to the vocabulary.

// The catalogue item of a name, none for a tag outside the vocabulary.
const tagwright::TagItem* item(const tagwright::TagName& name);

// Ledgerine's stream order: the catalogue's, streams it does not list after by name.
bool sortWithIndex(const tagwright::TagStream& lhs, const tagwright::TagStream& rhs);

// The converter of a type: for dates the full form with zone, for Booleans "False"/"True".
std::shared_ptr<const TypedValueConverter> converter(tagwright::TagType type);
// The converter of an item: lists for tags in sequence, the stored form of its stream for
// dates (EXIF keeps no zone), its own Boolean spellings.
std::shared_ptr<const TypedValueConverter> converter(const tagwright::TagItem& item);

std::optional<TypedValue> typedValueFromStringValue(const tagwright::TagItem& item,
                                                    std::optional<std::string_view> value);
std::optional<std::string> stringValueFromTypedValue(const tagwright::TagItem& item,
                                                     const std::optional<TypedValue>& value);

} // namespace ledgerine
