#pragma once

#include <ledgerine/tables/ValueSet.h>

#include <tagwright/TagItem.h>

#include <any>

namespace ledgerine {

// One tag's row in a tag value table: the tag, its values across the table's files, and what the
// request's row-content rule made of it when the row was built.
//
// A tag a file holds in several places has a row for its own value (the copy a write goes to), then a
// read-only row for each further place, with the same tag and name: selection, filters and copies treat
// it like its tag.
struct TagValueTableRowValue {
    const tagwright::TagItem* tagItem{nullptr};
    tagwright::TagName tagName;
    // Empty for the tag's own row; the place of a further copy otherwise ("IFD1", "IPTC2").
    std::string location;
    // This one tag across the files.
    ValueSet valueSet;
    // Some file holds an edit of the tag that is not written yet.
    bool isEdited{false};
    bool isEditable{false};
    // The result of the row-content rule; empty when the request has no rule.
    std::any content;

    TagValueTableRowValue(const tagwright::TagItem& item,
                          const std::vector<foundation::Ref<TagValueSource>>& editors);

    // The row of the tag's copies at a place: each file's copy there, or none.
    static TagValueTableRowValue copyRow(const tagwright::TagItem& item,
                                         const std::vector<foundation::Ref<TagValueSource>>& editors,
                                         std::string location);

    const MultiValuedString& value() const { return valueSet.value; }
    bool isCopy() const { return !location.empty(); }

    // Same tag and place, same values and flags, over the same files; the content is not compared (a
    // closure's result has no equality), it follows from the rest and the rule.
    bool hasSameValues(const TagValueTableRowValue& other) const;
};

} // namespace ledgerine
