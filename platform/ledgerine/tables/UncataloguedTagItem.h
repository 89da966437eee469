#pragma once

#include <tagwright/TagItem.h>

#include <string_view>

namespace ledgerine {

// Items for tags the engine reports but the catalogue does not hold (a file's own digests, such as
// "Current IPTC Digest"), so that a table can show them: read-only free text, titled with the engine's
// description (the tag name when it gave none). One item per name, made on first use and kept for the
// program, as catalogue items are; the first description given wins. Thread-safe.
const tagwright::TagItem& uncataloguedTagItem(const tagwright::TagName& name, std::string_view description);
// The item made for the name; none when no read has met it.
const tagwright::TagItem* findUncataloguedTagItem(const tagwright::TagName& name);

} // namespace ledgerine
