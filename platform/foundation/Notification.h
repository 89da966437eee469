#pragma once

#include <foundation/Forward.h>

#include <any>
#include <map>
#include <string>

namespace foundation {

using NotificationName = std::string;
using UserInfo = std::map<std::string, std::any>;

struct Notification {
    NotificationName name;
    Ref<Object> object;
    UserInfo userInfo;

    // The user-info value under a key when it holds a T; nullptr otherwise.
    template <class T> const T* value(const std::string& key) const {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

} // namespace foundation
