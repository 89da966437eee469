#pragma once

#include <ledgerine/tables/TagValueTableContent.h>
#include <ledgerine/tagsets/TagSet.h>

#include <foundation/IndexSet.h>

#include <string>
#include <string_view>
#include <vector>

namespace ledgerine::detail {

// Which rows a tag value table shows, and under which headers:
//
// 1. The tags of the tag set, in its order, under its sections: a listed tag the files hold no value for
//    is a no-value row (so that "without value" finds something); a name the catalogue does not know is
//    skipped, and a tag listed twice shows once.
// 2. Every other tag a file holds (one outside the catalogue with the item its file gives for it), in
//    the order the files give, after the listed tags of the section of its stream: the first section
//    listing a tag of the same stream, else one listing a tag of the same family (the XMP streams, the
//    QuickTime atoms), else one titled like the family, else a new section titled with the family at
//    the end.
// 3. After each tag's row, a read-only row for each further place a file holds the tag in, in the order
//    the files give.
// 4. The filter drops rows; a section left without rows drops its header.
//
// With no file at all there is nothing to show, not even the listed tags.
class TagValueTableBuilder {
public:
    // Rows of `previous` whose values did not change keep their content, when the rule is the same.
    static TagValueTableContent build(const TagValueTableRequest& request, const TagSet& tagSet,
                                      const TagValueTableContent* previous);

    // Same kinds, headers and tags at every index: a view can refresh rows in place.
    static bool haveSameLayout(const std::vector<TagValueTableEntry>& a,
                               const std::vector<TagValueTableEntry>& b);
    // The rows whose values differ; both lists have the same layout.
    static foundation::IndexSet changedRows(const std::vector<TagValueTableEntry>& a,
                                            const std::vector<TagValueTableEntry>& b);
    static foundation::IndexSet valueRows(const std::vector<TagValueTableEntry>& entries,
                                          const foundation::IndexSet& within);
    static MultiValuedString selectionValue(const std::vector<TagValueTableEntry>& entries,
                                            const foundation::IndexSet& rows);

    // Tells rows apart: the tag's raw name, and the place of a copy.
    static std::string rowKey(const TagValueTableRowValue& rowValue);

    // "XMP" for every XMP stream, "QuickTime" for the movie atoms, the stream itself otherwise.
    static std::string streamFamily(std::string_view stream);
};

} // namespace ledgerine::detail
