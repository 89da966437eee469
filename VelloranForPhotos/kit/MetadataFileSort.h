#pragma once

#include <ledgerine/values/TypedValue.h>

#include <foundation/Forward.h>

#include <tagwright/TagName.h>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velloran {

class MetadataFile;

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

    // Whether `a` goes before `b`: by each file's value of the tag as its converter reads it, files
    // without a value first. Not a strict order: equal values answer true ascending, two files without
    // a value answer true both ways, and a tag outside the vocabulary answers false for every pair.
    bool sort(const MetadataFile& a, const MetadataFile& b) const;

    // The same comparison over values read and converted once per file, for sorting a whole list.
    class Prepared {
    public:
        // Whether the file at `a` goes before the file at `b`, as sort() answers for the two files.
        bool before(std::size_t a, std::size_t b) const;
        std::size_t count() const { return m_values.size(); }

    private:
        friend struct MetadataFileSort;
        bool m_knownTag{false};
        bool m_descending{false};
        std::vector<std::optional<ledgerine::TypedValue>> m_values;
    };
    Prepared prepare(std::span<const foundation::Ref<MetadataFile>> files) const;

    bool operator==(const MetadataFileSort&) const = default;
};

std::string localizedTitle(MetadataFileSort::SortOrder order);

// Reading throws for a missing key, a value of the wrong type or an order that does not name exactly one
// of its cases ("Invalid number of keys found, expected one.").
void to_json(nlohmann::json& json, const MetadataFileSort& sort);
void from_json(const nlohmann::json& json, MetadataFileSort& sort);

} // namespace velloran
