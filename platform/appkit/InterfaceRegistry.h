#pragma once

#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>

#include <foundation/ActionTable.h>
#include <foundation/Object.h>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace appkit {

// What the interface loader and checker know of a class: its superclass, how to make one, its action
// table and its own outlets and properties.
struct InterfaceClassInfo {
    std::string name;
    std::string superclassName;
    std::function<Ref<foundation::Object>()> factory; // empty for classes files cannot make
    const foundation::ActionTable* actions{nullptr};
    OutletTable outlets;
    PropertyTable properties;
};

// The keys of a class from another module (foundation's formatters), which cannot list them itself:
// a specialisation with `static void registerProperties(PropertyTable&)`, visible where the class is
// registered.
template <class T> struct ExternalInterfaceProperties {};

// Classes that interface files name. Registering a class also registers it with foundation's
// ClassRegistry, so the host can make it by name. Registration is explicit, at start-up.
class InterfaceRegistry {
public:
    template <class T> static void registerClass() {
        foundation::ClassRegistry::registerClass<T>();
        add(describe<T, true>());
    }
    // A class that files may mention as an owner or outlet type but never make (abstract bases, and
    // classes made only with arguments).
    template <class T> static void registerAbstractClass() { add(describe<T, false>()); }
    // A name that files use for one role of class T, made by the factory (which tells the roles apart);
    // to the loader and the checker it is a subclass of T that adds nothing. T is registered too.
    template <class T> static void registerClass(std::string name, std::function<Ref<T>()> factory) {
        registerAbstractClass<T>();
        auto make = [factory = std::move(factory)] { return Ref<foundation::Object>(factory()); };
        foundation::ClassRegistry::registerClass(name, make);
        InterfaceClassInfo info;
        info.name = std::move(name);
        info.superclassName = std::string(T::staticClassName());
        info.factory = std::move(make);
        info.actions = &T::classActionTable();
        add(std::move(info));
    }

    static const InterfaceClassInfo* find(std::string_view name);
    static bool isSubclass(std::string_view name, std::string_view ancestor);
    // Looked up along the class chain.
    static const OutletTable::Entry* findOutlet(std::string_view className, std::string_view outlet);
    static const PropertyTable::Entry* findProperty(std::string_view className, std::string_view key);
    static bool answers(std::string_view className, foundation::Selector action);
    // Any registered class answers the action (the check for actions sent along the chain).
    static bool anyClassAnswers(foundation::Selector action);
    // Every outlet of the class and its ancestors.
    static std::vector<const OutletTable::Entry*> allOutlets(std::string_view className);
    static std::vector<std::string> classNames();

private:
    static void add(InterfaceClassInfo info);

    template <class T, bool makeable> static InterfaceClassInfo describe() {
        InterfaceClassInfo info;
        info.name = std::string(T::staticClassName());
        info.superclassName = std::string(T::Super::staticClassName());
        if constexpr (makeable && !std::is_abstract_v<T>)
            info.factory = [] { return Ref<foundation::Object>(foundation::make<T>()); };
        info.actions = &T::classActionTable();
        if constexpr (requires(OutletTable & t) { T::registerOutlets(t); }) {
            if constexpr (requires(OutletTable & t) { T::Super::registerOutlets(t); }) {
                if (&T::registerOutlets != &T::Super::registerOutlets) T::registerOutlets(info.outlets);
            } else {
                T::registerOutlets(info.outlets);
            }
        }
        if constexpr (requires(PropertyTable & t) { ExternalInterfaceProperties<T>::registerProperties(t); })
            ExternalInterfaceProperties<T>::registerProperties(info.properties);
        if constexpr (requires(PropertyTable & t) { T::registerProperties(t); }) {
            if constexpr (requires(PropertyTable & t) { T::Super::registerProperties(t); }) {
                if (&T::registerProperties != &T::Super::registerProperties)
                    T::registerProperties(info.properties);
            } else {
                T::registerProperties(info.properties);
            }
        }
        return info;
    }
};

} // namespace appkit
