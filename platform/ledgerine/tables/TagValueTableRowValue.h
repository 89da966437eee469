#pragma once

#include <ledgerine/tables/ValueSet.h>

#include <tagwright/TagItem.h>

#include <any>

namespace ledgerine {

// One tag's row in a tag value table: the tag, its values across the table's files, and what the
// request's row-content rule made of it when the row was built.
struct TagValueTableRowValue {
    const tagwright::TagItem* tagItem{nullptr};
    tagwright::TagName tagName;
    // This one tag across the files.
    ValueSet valueSet;
    // Some file holds an edit of the tag that is not written yet.
    bool isEdited{false};
    bool isEditable{false};
    // The result of the row-content rule; empty when the request has no rule.
    std::any content;

    TagValueTableRowValue(const tagwright::TagItem& item,
                          const std::vector<foundation::Ref<TagValueSource>>& editors);

    const MultiValuedString& value() const { return valueSet.value; }

    // Same tag, same values and flags, over the same files; the content is not compared (a closure's
    // result has no equality), it follows from the rest and the rule.
    bool hasSameValues(const TagValueTableRowValue& other) const;
};

} // namespace ledgerine
