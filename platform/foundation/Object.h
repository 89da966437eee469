#pragma once

#include <foundation/ActionTable.h>
#include <foundation/Forward.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace foundation {

struct Access;

// Base of every reference type. Objects are made only by make<T>(), which runs didInit() once the object
// is owned (so it may hand out weak references to itself) and, when the last owner lets go, deinit()
// while the object is still whole: the most-derived override runs first and calls its base's last.
//
// Each class that declares VL_OBJECT(Class, Base) gets its own name and action table; actions are found
// by selector through the class chain, so respondsTo() and perform() behave like message sends.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static std::string_view staticClassName() { return "Object"; }
    virtual std::string_view className() const { return staticClassName(); }
    // How an action's row in a class's table is validated, as registerActions() names it.
    using Validation = ActionTable::Validation;
    static const ActionTable& classActionTable();
    virtual const ActionTable& actionTable() const { return classActionTable(); }

    bool respondsTo(Selector selector) const { return actionTable().find(selector) != nullptr; }
    // Runs the action when this object answers it; false when it does not.
    bool perform(Selector selector, const Ref<Object>& sender = nullptr);
    // True when this object answers the action and its predicate allows it for the item.
    bool validateAction(Selector selector, const Ref<Object>& item = nullptr) const;

    template <class T = Object> Ref<T> selfRef() { return std::static_pointer_cast<T>(shared_from_this()); }
    template <class T = Object> Ref<const T> selfRef() const {
        return std::static_pointer_cast<const T>(shared_from_this());
    }
    template <class T = Object> Weak<T> weakSelf() { return std::static_pointer_cast<T>(shared_from_this()); }

protected:
    Object() = default;
    virtual void didInit() {}
    virtual void deinit() {}
    static void registerActions(ActionTable&) {}

private:
    friend struct Access;
};

// The one door to protected constructors and the life-cycle hooks.
struct Access {
    template <class T, class... Args> static T* create(Args&&... args) {
        return new T(std::forward<Args>(args)...);
    }
    static void didInit(Object& object) { object.didInit(); }
    static void deinit(Object& object) { object.deinit(); }
};

template <class T, class... Args> Ref<T> make(Args&&... args) {
    static_assert(std::is_base_of_v<Object, T>, "make<T> builds Object subclasses");
    Ref<T> ref(Access::create<T>(std::forward<Args>(args)...), [](T* object) {
        Access::deinit(*object);
        delete object;
    });
    Access::didInit(*ref);
    return ref;
}

template <class T, class U> Ref<T> dynamicCast(const Ref<U>& ref) {
    return std::dynamic_pointer_cast<T>(ref);
}

// Classes that interface files or the host create by name. Registration is explicit (a function called
// at start-up), never a static initialiser, whose order is undefined.
class ClassRegistry {
public:
    using Factory = std::function<Ref<Object>()>;
    static void registerClass(std::string name, Factory factory);
    template <class T> static void registerClass() {
        registerClass(std::string(T::staticClassName()), [] { return Ref<Object>(make<T>()); });
    }
    static bool isRegistered(std::string_view name);
    // A new instance of the named class; nullptr for a name nobody registered.
    static Ref<Object> create(std::string_view name);
};

} // namespace foundation

// Declares a class's name and action table. Put it first in the class body, followed by an access
// specifier. A class adds actions by defining `static void registerActions(foundation::ActionTable&)`.
#define VL_OBJECT(Class, Base)                                                                               \
public:                                                                                                      \
    using Super = Base;                                                                                      \
    static std::string_view staticClassName() {                                                              \
        return #Class;                                                                                       \
    }                                                                                                        \
    std::string_view className() const override {                                                            \
        return staticClassName();                                                                            \
    }                                                                                                        \
    static const ::foundation::ActionTable& classActionTable() {                                             \
        static const ::foundation::ActionTable table = [] {                                                  \
            ::foundation::ActionTable t(&Base::classActionTable());                                          \
            if (&Class::registerActions != &Base::registerActions) Class::registerActions(t);                \
            return t;                                                                                        \
        }();                                                                                                 \
        return table;                                                                                        \
    }                                                                                                        \
    const ::foundation::ActionTable& actionTable() const override {                                          \
        return classActionTable();                                                                           \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    friend struct ::foundation::Access;
