/*
 * Holds one favourite place, whose name can change while other threads read it. Only the name
 * needs the mutex: nothing here changes the identifier or the location after construction.
 */
#include <ledgerine/location/LocationItem.h>

#include <foundation/NotificationCenter.h>

#include <utility>

namespace ledgerine {

LocationItem::LocationItem(std::string name, Location location)
    : LocationItem(foundation::UUID::random(), std::move(name), std::move(location)) {}

LocationItem::LocationItem(foundation::UUID identifier, std::string name, Location location)
    : m_identifier(identifier), m_name(std::move(name)), m_location(std::move(location)) {}

std::string LocationItem::name() const {
    std::lock_guard lock(m_mutex);
    return m_name;
}

void LocationItem::setName(std::string name) {
    {
        std::lock_guard lock(m_mutex);
        // Setting the name it already has posts nothing, so observers are told of real changes
        // only.
        if (m_name == name) return;
        m_name = std::move(name);
    }
    // Outside the lock: an observer reads the name back.
    foundation::NotificationCenter::defaultCenter().post(didChangeInfoNotification, selfRef());
}

} // namespace ledgerine
