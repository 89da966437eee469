#pragma once

#include <ledgerine/location/Location.h>

#include <foundation/Notification.h>
#include <foundation/Object.h>
#include <foundation/UUID.h>

#include <mutex>
#include <string>

namespace ledgerine {

// A favourite place: a name the user gives and a location. Items are equal when they are the same item
// (the same identifier), so two favourites with the same name and place stay apart.
class LocationItem : public foundation::Object {
    VL_OBJECT(LocationItem, foundation::Object)
public:
    // Posted with the item as object whenever its name changes.
    static inline const foundation::NotificationName didChangeInfoNotification =
        "LocationItemDidChangeInfoNotification";

    const foundation::UUID& identifier() const { return m_identifier; }
    std::string name() const;
    void setName(std::string name);
    const Location& location() const { return m_location; }

    friend bool operator==(const LocationItem& a, const LocationItem& b) {
        return a.m_identifier == b.m_identifier;
    }

protected:
    LocationItem(std::string name, Location location);
    LocationItem(foundation::UUID identifier, std::string name, Location location);

private:
    foundation::UUID m_identifier;
    mutable std::mutex m_mutex;
    std::string m_name;
    Location m_location;
};

} // namespace ledgerine
