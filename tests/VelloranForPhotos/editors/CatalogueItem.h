#pragma once

#include <tagwright/TagItem.h>

#include <gtest/gtest.h>

#include <string_view>

namespace editors_test {

// A catalogue item by its raw name; a name the catalogue lacks fails the test.
inline const tagwright::TagItem& catalogueItem(const char* rawName) {
    const auto* item = tagwright::TagItem::item(std::string_view(rawName));
    if (!item) ADD_FAILURE() << rawName << " is not in the catalogue";
    return item ? *item : tagwright::TagItem::itemEXIFImageDescription();
}

} // namespace editors_test
