#pragma once

#include <foundation/Notification.h>

#include <tagwright/TagName.h>

#include <optional>
#include <string>
#include <vector>

namespace ledgerine {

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
};

} // namespace ledgerine
