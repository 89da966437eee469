#pragma once

#include <foundation/Notification.h>

#include <tagwright/TagItem.h>
#include <tagwright/TagName.h>

#include <optional>
#include <string>
#include <vector>

namespace ledgerine {

// A further copy of a tag, held in another place of the file (the thumbnail's directory, a second IPTC
// block, a second track): read-only, it is never written.
struct TagValueCopy {
    std::string location; // the place, as the engine names it ("IFD1", "IPTC2")
    std::string value;    // the stored form, as with the tag's own value

    friend bool operator==(const TagValueCopy&, const TagValueCopy&) = default;
};

// What a tag value table reads of one file's tags. The tag editor implements it; tests give the table
// small sources of their own.
//
// An implementation that is also a foundation::Object posts didChangeValuesNotification, with itself as
// object, after its values or edited flags change (from any thread); the tables showing it follow.
class TagValueSource {
public:
    static inline const foundation::NotificationName didChangeValuesNotification =
        "TagValueSourceDidChangeValuesNotification";

    virtual ~TagValueSource() = default;

    // The names of the tags that hold a value, in the file's order.
    virtual std::vector<tagwright::TagName> tagNames() const = 0;
    // The value as it stands now (edited or as read); none when the tag holds none.
    virtual std::optional<std::string> currentValue(const tagwright::TagName& name) const = 0;
    virtual bool isValueEdited(const tagwright::TagName& name) const = 0;
    // Whether the value can be written back to this file; the catalogue's writable flag is checked apart.
    virtual bool canWriteValue(const tagwright::TagName& name) const { return true; }
    // The tags to show, in the file's order: those that hold a value, and those held only in a further
    // place (see valueCopies).
    virtual std::vector<tagwright::TagName> shownTagNames() const { return tagNames(); }
    // The tag's further copies, in the file's order; the tag's own value is the first copy.
    virtual std::vector<TagValueCopy> valueCopies(const tagwright::TagName&) const { return {}; }
    // The item of a tag the source holds: the catalogue's, or one the source made for a tag outside the
    // catalogue; none for a tag it cannot describe.
    virtual const tagwright::TagItem* tagItem(const tagwright::TagName& name) const {
        return tagwright::TagItem::item(name);
    }
};

} // namespace ledgerine
