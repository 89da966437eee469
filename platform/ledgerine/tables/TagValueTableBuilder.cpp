/*
 * Builds the flat list of headings and rows that a tag table shows, and compares two such lists.
 * build() first sorts tags into sections, those of the tag set in its order and then the remaining
 * tags the files show, for which SectionHomes picks a section. It then writes out each section's
 * rows that pass the filter, taking over row contents from the previous build where the values are
 * unchanged. The comparing functions work by index, so changedRows() means something only for
 * lists that haveSameLayout() found alike.
 */
#include <ledgerine/tables/TagValueTableBuilder.h>

#include <foundation/Text.h>

#include <tagwright/TagItem.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace ledgerine::detail {

namespace {

// A section without a title holds tags that the tag set lists before its first heading. The items
// are borrowed, not owned.
struct Section {
    std::optional<std::string> title;
    std::vector<const tagwright::TagItem*> items;
};

// Finds the section for a tag the tag set does not place. It hands out indexes rather than
// references because it may append to the vector, which would leave references dangling.
class SectionHomes {
public:
    explicit SectionHomes(std::vector<Section>& sections) : m_sections(sections) {
        for (std::size_t index = 0; index < sections.size(); ++index) {
            for (const auto* item : sections[index].items) {
                std::string stream(item->streamText());
                // emplace() keeps the first entry for a key, so when sections 1 and 3 both hold
                // tags of one stream, further tags of it go to section 1.
                m_byStream.emplace(stream, index);
                m_byFamily.emplace(TagValueTableBuilder::streamFamily(stream), index);
            }
        }
    }

    // Tries the exact stream first, then its family. The answer is stored under the stream, so
    // later tags of that stream skip the family search.
    std::size_t home(std::string_view streamText) {
        std::string stream(streamText);
        if (auto it = m_byStream.find(stream); it != m_byStream.end()) return it->second;
        std::string family = TagValueTableBuilder::streamFamily(stream);
        std::size_t index = homeOfFamily(family);
        m_byStream.emplace(stream, index);
        return index;
    }

private:
    // A family goes to the first section already holding one of its tags, else to the first whose
    // title equals its name regardless of case, else to a new section at the end. Thus a section
    // titled "quicktime" takes the QuickTime tags even when it is empty.
    std::size_t homeOfFamily(const std::string& family) {
        if (auto it = m_byFamily.find(family); it != m_byFamily.end()) return it->second;
        std::size_t index = m_sections.size();
        for (std::size_t candidate = 0; candidate < m_sections.size(); ++candidate) {
            const auto& title = m_sections[candidate].title;
            if (title &&
                foundation::Text::equals(*title, family, foundation::CompareOptions::caseInsensitive)) {
                index = candidate;
                break;
            }
        }
        // An index equal to the size means that no title matched; it is also the index the
        // appended section gets.
        if (index == m_sections.size()) m_sections.push_back(Section{family, {}});
        m_byFamily.emplace(family, index);
        return index;
    }

    std::vector<Section>& m_sections;
    std::unordered_map<std::string, std::size_t> m_byStream;
    std::unordered_map<std::string, std::size_t> m_byFamily;
};

// The places of a tag's further copies over the files, each once, in the order the files give.
std::vector<std::string> copyLocations(const std::vector<foundation::Ref<TagValueSource>>& editors,
                                       const tagwright::TagName& name) {
    // If one file gives IFD1 and IPTC2 and the next IPTC2 and IFD2, the result is IFD1, IPTC2,
    // IFD2.
    std::vector<std::string> locations;
    for (const auto& editor : editors)
        for (auto& copy : editor->valueCopies(name))
            if (std::find(locations.begin(), locations.end(), copy.location) == locations.end())
                locations.push_back(std::move(copy.location));
    return locations;
}

} // namespace

// Identifies a row across rebuilds. A copy held in IFD1 gets the tag's name followed by "@IFD1",
// so it never shares a key with the row of the tag's own value.
std::string TagValueTableBuilder::rowKey(const TagValueTableRowValue& rowValue) {
    std::string key = rowValue.tagName.rawValue();
    if (rowValue.isCopy()) key.append(1, '@').append(rowValue.location);
    return key;
}

// Groups streams that belong under one heading: "XMP-dc" gives "XMP", "ItemList" and "Track2" give
// "QuickTime". Any other name is cut at its first hyphen, or kept whole if it has none.
std::string TagValueTableBuilder::streamFamily(std::string_view stream) {
    if (stream.starts_with("XMP")) return "XMP";
    static const std::unordered_set<std::string_view> movieAtoms{"QuickTime", "ItemList", "Keys",
                                                                 "UserData",  "iTunes",   "Meta"};
    if (movieAtoms.contains(stream) || stream.starts_with("Track")) return "QuickTime";
    return std::string(stream.substr(0, stream.find('-')));
}

TagValueTableContent TagValueTableBuilder::build(const TagValueTableRequest& request, const TagSet& tagSet,
                                                 const TagValueTableContent* previous) {
    TagValueTableContent content;
    content.request = request;
    // Null editors are dropped here, so the code below can use every editor without a check. With
    // none left, the content holds the request but no entries.
    std::vector<foundation::Ref<TagValueSource>> editors;
    for (const auto& editor : request.editors)
        if (editor) editors.push_back(editor);
    if (editors.empty()) return content;

    std::vector<Section> sections;
    std::unordered_set<tagwright::TagName> placed;
    for (const auto& entry : tagSet.entries) {
        if (const auto* section = entry.sectionValue()) {
            sections.push_back(Section{section->localizedName(), {}});
            continue;
        }
        const auto* item = tagwright::TagItem::item(*entry.tagNameValue());
        // A tag listed twice stays at its first place. A name outside the catalogue is skipped
        // without being marked as placed, so a file that can describe it may still bring it in
        // below.
        if (!item || !placed.insert(item->name()).second) continue;
        if (sections.empty()) sections.push_back(Section{});
        sections.back().items.push_back(item);
    }

    // Made only once the tag set's sections are complete, as the constructor indexes the tags they
    // hold at that moment.
    SectionHomes homes(sections);
    for (const auto& editor : editors) {
        for (const auto& name : editor->shownTagNames()) {
            if (placed.contains(name)) continue;
            const auto* item = editor->tagItem(name);
            if (!item) continue;
            // Marked only after an item was found, so a later file still gets its turn to describe
            // a tag that this one could not.
            placed.insert(name);
            // home() may append a section, but it finishes before the vector is indexed, so the
            // element is looked up in the grown vector.
            sections[homes.home(item->streamText())].items.push_back(item);
        }
    }

    // These pointers reach into the previous content, which must therefore outlive this call.
    // Contents made under another row rule are not reused, as the new rule may give something else
    // for the same values.
    std::unordered_map<std::string, const TagValueTableRowValue*> reusable;
    if (previous && previous->request.rowContentRule == request.rowContentRule)
        for (const auto& entry : previous->entries)
            if (const auto* rowValue = entry.rowValue()) reusable.emplace(rowKey(*rowValue), rowValue);

    TagValueTableFilter::Matcher matcher(request.filter);
    for (const auto& section : sections) {
        // The heading waits for the first accepted row, so a section whose rows are all filtered
        // out leaves no heading behind. An untitled section counts as written from the start,
        // which keeps the empty title from being read.
        bool headerWritten = !section.title;
        const auto add = [&](TagValueTableRowValue rowValue) {
            if (!matcher.accepts(rowValue)) return;
            auto old = reusable.find(rowKey(rowValue));
            if (old != reusable.end() && old->second->hasSameValues(rowValue))
                rowValue.content = old->second->content;
            else if (!request.rowContentRule.isEmpty() && request.rowContentRule.value())
                rowValue.content = request.rowContentRule.value()(rowValue);
            if (!headerWritten) {
                content.entries.push_back(TagValueTableEntry::section(*section.title));
                headerWritten = true;
            }
            content.entries.push_back(TagValueTableEntry::row(std::move(rowValue)));
        };
        // The row of the tag's own value comes first, then one row per copy location. Each passes
        // the filter by itself, so a copy can be shown without the row above it.
        for (const auto* item : section.items) {
            add(TagValueTableRowValue(*item, editors));
            for (auto& location : copyLocations(editors, item->name()))
                add(TagValueTableRowValue::copyRow(*item, editors, std::move(location)));
        }
    }

    // Headings and indexes past the end are dropped from the selection, while content.request
    // keeps the rows as they were asked for.
    content.selectedRows = valueRows(content.entries, request.selectedRows);
    content.selectionValue = selectionValue(content.entries, content.selectedRows);
    return content;
}

// Compares what stands where and ignores the values: titles for headings, tag name and location
// for rows.
bool TagValueTableBuilder::haveSameLayout(const std::vector<TagValueTableEntry>& a,
                                          const std::vector<TagValueTableEntry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t index = 0; index < a.size(); ++index) {
        const auto* titleA = a[index].sectionTitle();
        const auto* titleB = b[index].sectionTitle();
        if (titleA || titleB) {
            // A heading against a row also ends here, so both entries in the branch below are rows
            // and have a row value.
            if (!titleA || !titleB || *titleA != *titleB) return false;
        } else if (a[index].rowValue()->tagName != b[index].rowValue()->tagName ||
                   a[index].rowValue()->location != b[index].rowValue()->location) {
            return false;
        }
    }
    return true;
}

foundation::IndexSet TagValueTableBuilder::changedRows(const std::vector<TagValueTableEntry>& a,
                                                       const std::vector<TagValueTableEntry>& b) {
    foundation::IndexSet rows;
    for (std::size_t index = 0; index < a.size() && index < b.size(); ++index) {
        const auto* rowA = a[index].rowValue();
        const auto* rowB = b[index].rowValue();
        if (rowA && rowB && !rowA->hasSameValues(*rowB)) rows.insert(index);
    }
    return rows;
}

// For a heading followed by two rows, a selection of 0 to 4 gives 1 and 2.
foundation::IndexSet TagValueTableBuilder::valueRows(const std::vector<TagValueTableEntry>& entries,
                                                     const foundation::IndexSet& within) {
    foundation::IndexSet rows;
    for (const auto& range : within.ranges()) {
        // Stopping here relies on the ranges being in ascending order: once one starts past the
        // end, so do the rest.
        if (range.location >= entries.size()) break;
        for (std::size_t row = range.location; row < range.end() && row < entries.size(); ++row)
            if (entries[row].isRow()) rows.insert(row);
    }
    return rows;
}

// Every index must be that of a value row, because the row value is read unchecked; valueRows()
// gives only such indexes.
MultiValuedString TagValueTableBuilder::selectionValue(const std::vector<TagValueTableEntry>& entries,
                                                       const foundation::IndexSet& rows) {
    std::vector<std::optional<std::string>> perRow;
    std::vector<std::string> all;
    bool someSeveral = false;
    for (auto row : rows) {
        const auto* rowValue = entries[row].rowValue();
        const auto& value = rowValue->value();
        someSeveral = someSeveral || value.isSeveral();
        perRow.push_back(value.oneValue());
        all.insert(all.end(), value.values().begin(), value.values().end());
    }
    // One selected row that already holds several values makes the whole selection several,
    // listing the values of all selected rows. Otherwise each row counts as one optional value,
    // and summary() combines them.
    if (someSeveral) return MultiValuedString::several(std::move(all));
    return MultiValuedString::summary(perRow);
}

} // namespace ledgerine::detail
