#pragma once

#include <ledgerine/tables/MultiValuedString.h>
#include <ledgerine/tables/TagValueTableEntry.h>
#include <ledgerine/tables/TagValueTableRequest.h>

#include <foundation/IndexSet.h>

#include <tagwright/TagName.h>

#include <vector>

namespace ledgerine {

// What a tag value table shows, built from one request: always consistent with that request.
struct TagValueTableContent {
    TagValueTableRequest request;
    std::vector<TagValueTableEntry> entries;
    // The request's selected rows that are value rows.
    foundation::IndexSet selectedRows;
    // What the selected rows hold together: one value when every selected row holds the same single
    // value, none when no selected row holds a value (or none is selected), several otherwise.
    MultiValuedString selectionValue;

    // The tag names of the value rows among the indexes, in row order, each once (a copy's row names its
    // tag); headers and indexes past the end are skipped.
    std::vector<tagwright::TagName> names(const foundation::IndexSet& rows) const;
    const TagValueTableEntry* entry(std::size_t row) const {
        return row < entries.size() ? &entries[row] : nullptr;
    }
};

} // namespace ledgerine
