#pragma once

#include <ledgerine/tables/Identified.h>
#include <ledgerine/tables/TagValueTableFilter.h>
#include <ledgerine/tables/TagValueTableRowValue.h>
#include <ledgerine/tagsets/TagSetManager.h>

#include <foundation/IndexSet.h>

#include <any>
#include <functional>
#include <vector>

namespace ledgerine {

// What a tag value table is asked to show. A value: the owner takes the table's latest request, changes a
// field and applies it again.
struct TagValueTableRequest {
    using RowContentRule = std::function<std::any(const TagValueTableRowValue&)>;

    TagSetManager::Domain domain{TagSetManager::Domain::files};
    // Turns a row into what the owner's views show; called on the main thread while the table builds.
    Identified<RowContentRule> rowContentRule;
    TagValueTableFilter filter;
    // One per file whose tags the table shows; none shows nothing.
    std::vector<foundation::Ref<TagValueSource>> editors;
    // Indexes into the entries; the content keeps those that are value rows.
    foundation::IndexSet selectedRows;

    TagValueTableRequest() = default;
    explicit TagValueTableRequest(TagSetManager::Domain domain) : domain(domain) {}

    // Everything but the selection is the same: the entries of both are built alike.
    bool hasSameEntriesSource(const TagValueTableRequest& other) const {
        return domain == other.domain && rowContentRule == other.rowContentRule && filter == other.filter &&
               editors == other.editors;
    }

    bool operator==(const TagValueTableRequest&) const = default;
};

} // namespace ledgerine
