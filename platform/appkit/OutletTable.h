#pragma once

#include <appkit/Forward.h>
#include <appkit/Outlet.h>

#include <foundation/Object.h>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace appkit {

// The outlets of one class, for the interface loader and checker: each a named slot with the class it
// expects. Classes list their own in `static void registerOutlets(OutletTable&)`; the registry walks
// the class chain for inherited ones. Delegates, data sources, targets and menus are outlets too, set
// through the class's setter.
class OutletTable {
public:
    enum class Need { required, optional };
    using Connect = std::function<void(foundation::Object& object, const Ref<foundation::Object>& value)>;
    using Accepts = std::function<bool(const foundation::Object& value)>;
    using Note =
        std::function<void(foundation::Object& object, const std::string& name, const std::string& file)>;

    struct Entry {
        std::string name;
        std::string typeName;
        Need need{Need::optional};
        Connect connect;
        Accepts accepts;
        Note note;
    };

    // An Outlet<T> member: required unless said otherwise (code reads it with get()).
    template <class C, class T> void add(std::string name, Outlet<T> C::*member, Need need = Need::required) {
        Entry entry;
        entry.name = name;
        entry.typeName = std::string(T::staticClassName());
        entry.need = need;
        entry.connect = [member](foundation::Object& object, const Ref<foundation::Object>& value) {
            (static_cast<C&>(object).*member).set(std::dynamic_pointer_cast<T>(value));
        };
        entry.accepts = [](const foundation::Object& value) {
            if constexpr (std::is_same_v<T, foundation::Object>)
                return true;
            else
                return dynamic_cast<const T*>(&value) != nullptr;
        };
        entry.note = [member](foundation::Object& object, const std::string& outletName,
                              const std::string& file) {
            (static_cast<C&>(object).*member).noteSource(outletName, file);
        };
        m_entries.push_back(std::move(entry));
    }

    // A connection set through a setter: a delegate, data source, target, menu. `T` is the class the
    // value must be; foundation::Object accepts anything (protocols are checked where they are used).
    template <class C, class T = foundation::Object>
    void addSetter(std::string name, std::type_identity_t<std::function<void(C&, const Ref<T>&)>> setter) {
        Entry entry;
        entry.name = name;
        entry.typeName = std::string(T::staticClassName());
        entry.need = Need::optional;
        entry.connect = [setter](foundation::Object& object, const Ref<foundation::Object>& value) {
            setter(static_cast<C&>(object), std::dynamic_pointer_cast<T>(value));
        };
        entry.accepts = [](const foundation::Object& value) {
            if constexpr (std::is_same_v<T, foundation::Object>)
                return true;
            else
                return dynamic_cast<const T*>(&value) != nullptr;
        };
        m_entries.push_back(std::move(entry));
    }

    const Entry* find(std::string_view name) const;
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

} // namespace appkit
