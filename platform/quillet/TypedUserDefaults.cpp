/*
 * Announces writes to typed settings on the default notification centre and reads the key string
 * back out of such a note.
 */
#include <quillet/TypedUserDefaults.h>

#include <foundation/NotificationCenter.h>

namespace quillet {

const foundation::NotificationName didSetKeyNotification = "QuilletUserDefaultsDidSetKeyNotification";
const std::string editedKeyNameUserInfoKey = "QuilletEditedKeyName";

std::optional<std::string> editedKeyName(const foundation::Notification& notification) {
    if (notification.name != didSetKeyNotification) return std::nullopt;
    if (const auto* name = notification.value<std::string>(editedKeyNameUserInfoKey)) return *name;
    return std::nullopt;
}

// set and remove call this after the coder has run, so observers who read the key find the new
// state; it posts even when the value is unchanged.
void TypedUserDefaults::postDidSet(const std::string& keyName) const {
    foundation::NotificationCenter::defaultCenter().post(didSetKeyNotification, m_defaults,
                                                         {{editedKeyNameUserInfoKey, keyName}});
}

TypedUserDefaults standardUserDefaults() {
    return TypedUserDefaults(foundation::UserDefaults::standard());
}

} // namespace quillet
