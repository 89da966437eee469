#pragma once

#include <ledgerine/tagsets/TagSection.h>

#include <tagwright/TagName.h>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

namespace foundation {
class URL;
}

namespace ledgerine {

// The ordered list of section headers and tags that decides which tags a tag table lists first and under
// which headers. A tag name the catalogue does not know is kept as it is (a set may come from a newer
// catalogue); tables skip it and the tag set sheet shows it as unknown.
struct TagSet {
    class FlatEntry {
    public:
        static FlatEntry section(TagSection section) { return FlatEntry(Value(std::move(section))); }
        static FlatEntry tagName(tagwright::TagName name) { return FlatEntry(Value(std::move(name))); }

        bool isSection() const { return std::holds_alternative<TagSection>(m_value); }
        bool isTagName() const { return std::holds_alternative<tagwright::TagName>(m_value); }
        // The payload of the case; nullptr for the other case.
        const TagSection* sectionValue() const { return std::get_if<TagSection>(&m_value); }
        TagSection* sectionValue() { return std::get_if<TagSection>(&m_value); }
        const tagwright::TagName* tagNameValue() const { return std::get_if<tagwright::TagName>(&m_value); }

        bool operator==(const FlatEntry&) const = default;

    private:
        using Value = std::variant<TagSection, tagwright::TagName>;
        explicit FlatEntry(Value value) : m_value(std::move(value)) {}
        Value m_value;
    };

    std::vector<FlatEntry> entries;

    TagSet() = default;
    explicit TagSet(std::vector<FlatEntry> entries) : entries(std::move(entries)) {}

    // The built-in set of the images domain: a section per stream family the viewer shows (EXIF, GPS,
    // IPTC, XMP, QuickTime, property list, File), each listing its principal tags.
    static const TagSet& forImages();

    // Writes the set as a tag set file. The file is written beside the target and renamed over it, so a
    // failed export leaves an existing file as it was; a folder at the address is refused (and left
    // alone), and a symbolic link at the address is replaced by the file rather than followed. Throws
    // foundation::Error. (`export` is a keyword, hence the name.)
    void exportTo(const foundation::URL& url) const;

    std::size_t count() const { return entries.size(); }
    bool isEmpty() const { return entries.empty(); }

    bool operator==(const TagSet&) const = default;
};

// The tag set file form, documented in TagSetFile.h. Decoding with the checks of outside input is
// TagSetFile's.
void to_json(nlohmann::json& json, const TagSet& tagSet);
void to_json(nlohmann::json& json, const TagSet::FlatEntry& entry);

} // namespace ledgerine
