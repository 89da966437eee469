#pragma once

#include <ledgerine/engine/FileMetadata.h>
#include <ledgerine/tables/TagValueSource.h>

#include <tagwright/TagName.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ledgerine {

// The tag values of one file: each tag's value as read (original) and as it stands now (current), in
// the stored form the engine reads and writes, with the displayed form of the original beside it. A
// value is edited when the current value differs from the original, so it stays edited after a write
// and "restore original value" keeps working.
class TagStorage {
public:
    TagStorage() = default;
    // Names every engine tag by its catalogue name (or "group:name" for a tag outside the catalogue). A
    // tag read from several places keeps its first copy as its value, and the others as its copies.
    static TagStorage fromMetadata(const FileMetadata& metadata);

    // Tags that hold or held a value (or are held only in a further place), in the file's order, then tags
    // added by edits.
    std::vector<tagwright::TagName> tagNames() const;
    bool contains(const tagwright::TagName& name) const { return m_entries.contains(name); }
    // Whether the engine gave the tag as a list of values.
    bool isList(const tagwright::TagName& name) const;
    // The further copies of the tag as read, in the file's order: shown, never written.
    std::vector<TagValueCopy> copies(const tagwright::TagName& name) const;
    // The item of a tag as read: the catalogue's, or the one made for a tag outside it.
    const tagwright::TagItem* tagItem(const tagwright::TagName& name) const;

    std::optional<std::string> currentValue(const tagwright::TagName& name) const;
    // The tags that hold a value, with their values, in the order of tagNames().
    std::vector<std::pair<tagwright::TagName, std::string>> currentValues() const;
    std::optional<std::string> originalValue(const tagwright::TagName& name) const;
    // The displayed (printed) form as read; the current value when the tag was edited.
    std::optional<std::string> displayValue(const tagwright::TagName& name) const;
    bool isValueEdited(const tagwright::TagName& name) const;
    bool hasEdits() const;
    std::vector<tagwright::TagName> editedTagNames() const;
    // Tags whose current value differs from what the file holds now (as read, or as last written), and
    // tags forced to be written again.
    std::vector<tagwright::TagName> unwrittenTagNames() const;
    // What the file holds now, as far as the storage knows: the value as read or as last written.
    std::optional<std::string> writtenValue(const tagwright::TagName& name) const;
    // The file as it was read or last written (FileMetadata::identity), which a write of it gives the
    // engine; empty when unknown.
    const std::string& fileIdentity() const { return m_fileIdentity; }
    void setFileIdentity(std::string identity) { m_fileIdentity = std::move(identity); }

    // Sets the current value (none removes it); true when it changed.
    bool setCurrentValue(const tagwright::TagName& name, std::optional<std::string> value);
    // Back to the value as read; true when it changed.
    bool restoreOriginalValue(const tagwright::TagName& name);
    // Has the tag written again at the next write even when its value did not change (a file whose copy
    // of it went wrong elsewhere); false for a tag the storage does not hold.
    bool forceValue(const tagwright::TagName& name);
    // After a write: the written values are what the file holds (they stay edited against the original).
    void acceptCurrentValues(const std::vector<tagwright::TagName>& names);
    // After a write of these values: each is what the file holds now. A value changed again since it was
    // taken stays unwritten.
    void
    acceptWrittenValues(const std::vector<std::pair<tagwright::TagName, std::optional<std::string>>>& values);

    friend bool operator==(const TagStorage&, const TagStorage&) = default;

private:
    struct Entry {
        std::optional<std::string> original;
        std::optional<std::string> current;
        std::optional<std::string> display;
        std::optional<std::string> written;
        bool isList{false};
        bool forced{false};
        std::vector<TagValueCopy> copies{};
        const tagwright::TagItem* uncatalogued{nullptr};
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    std::vector<tagwright::TagName> m_order;
    std::unordered_map<tagwright::TagName, Entry> m_entries;
    std::string m_fileIdentity{};
};

} // namespace ledgerine
