#pragma once

#include <tagwright/TagName.h>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <string>

namespace velloran {

// How the file list is ordered: by every file's value of one tag, ascending or descending. Stored in the
// settings in its JSON form: {"tagName": <the tag name's coding>, "order": {"ascending": {}}}.
struct MetadataFileSort {
    enum class SortOrder { ascending, descending };
    static constexpr std::array<SortOrder, 2> allSortOrders{SortOrder::ascending, SortOrder::descending};

    // By file name, ascending.
    MetadataFileSort();
    MetadataFileSort(tagwright::TagName tagName, SortOrder order)
        : tagName(std::move(tagName)), order(order) {}

    tagwright::TagName tagName;
    SortOrder order{SortOrder::ascending};

    bool operator==(const MetadataFileSort&) const = default;
};

std::string localizedTitle(MetadataFileSort::SortOrder order);

// Reading throws for a missing key, a value of the wrong type or an order that does not name exactly one
// of its cases ("Invalid number of keys found, expected one.").
void to_json(nlohmann::json& json, const MetadataFileSort& sort);
void from_json(const nlohmann::json& json, MetadataFileSort& sort);

} // namespace velloran
