#pragma once

#include <quillet/EvaluedUserDefaultsKey.h>

#include <foundation/Notification.h>
#include <foundation/Object.h>
#include <foundation/UserDefaults.h>

#include <optional>
#include <string>
#include <utility>

namespace quillet {

// Posted by every write through TypedUserDefaults, with the defaults as the object and the key string in
// the user info, so that a view can follow one setting wherever it is changed.
extern const foundation::NotificationName didSetKeyNotification;
// The user-info key under which didSetKeyNotification carries the key string.
extern const std::string editedKeyNameUserInfoKey;
// The key string of a did-set notification; none for any other notification.
std::optional<std::string> editedKeyName(const foundation::Notification& notification);

// The typed subscript of a user defaults suite. Reading never fails: a missing or undecodable value reads
// as the key's default. Writing stores the coded value, then posts didSetKeyNotification.
//
//     auto defaults = quillet::standardUserDefaults();
//     defaults[key] = value;          // or defaults.set(key, value)
//     Value current = defaults[key];  // or defaults.get(key)
class TypedUserDefaults {
public:
    template <class Coder> class Slot {
    public:
        using Value = typename Coder::Value;
        Value value() const { return m_owner.get(m_key); }
        operator Value() const { return value(); }
        Slot& operator=(const Value& value) {
            m_owner.set(m_key, value);
            return *this;
        }

    private:
        friend class TypedUserDefaults;
        Slot(const TypedUserDefaults& owner, const EvaluedUserDefaultsKey<Coder>& key)
            : m_owner(owner), m_key(key) {}
        const TypedUserDefaults& m_owner;
        const EvaluedUserDefaultsKey<Coder>& m_key;
    };

    explicit TypedUserDefaults(foundation::Ref<foundation::UserDefaults> defaults)
        : m_defaults(std::move(defaults)) {}

    const foundation::Ref<foundation::UserDefaults>& defaults() const { return m_defaults; }

    template <class Coder> typename Coder::Value get(const EvaluedUserDefaultsKey<Coder>& key) const {
        if (auto value = Coder::decode(*m_defaults, key.name())) return std::move(*value);
        return key.defaultValue();
    }
    template <class Coder>
    void set(const EvaluedUserDefaultsKey<Coder>& key, const typename Coder::Value& value) const {
        Coder::encode(value, *m_defaults, key.name());
        postDidSet(key.name());
    }
    // Back to the default; posts like a write.
    template <class Coder> void remove(const EvaluedUserDefaultsKey<Coder>& key) const {
        Coder::encode(std::nullopt, *m_defaults, key.name());
        postDidSet(key.name());
    }

    template <class Coder> Slot<Coder> operator[](const EvaluedUserDefaultsKey<Coder>& key) const {
        return Slot<Coder>(*this, key);
    }

private:
    void postDidSet(const std::string& keyName) const;

    foundation::Ref<foundation::UserDefaults> m_defaults;
};

// The standard defaults, as they are at the time of the call (tests swap them between cases).
TypedUserDefaults standardUserDefaults();

} // namespace quillet
