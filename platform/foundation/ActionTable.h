#pragma once

#include <foundation/Forward.h>
#include <foundation/Selector.h>

#include <functional>
#include <unordered_map>

namespace foundation {

// The actions a class answers, each beside the rule interface validation follows for the menu items,
// toolbar items and buttons that send it: the can… predicate beside it, always on, or always off. The
// table is the only list of what is enabled. A class's table falls back to its superclass's table, so an
// entry added by a subclass overrides the inherited one.
class ActionTable {
public:
    using Handler = std::function<void(Object& target, const Ref<Object>& sender)>;
    using Predicate = std::function<bool(const Object& target, const Ref<Object>& item)>;

    enum class Validation {
        byPredicate,
        alwaysOn,
        // The action runs when it is sent, but no item that sends it is ever enabled: it belongs to a
        // control of its own (a key, a pop-up, a cell's button), not to a menu.
        alwaysOff,
    };

    struct Entry {
        Selector selector;
        Handler perform;
        Validation validation{Validation::alwaysOn};
        Predicate predicate; // set for byPredicate only

        bool validates(const Object& target, const Ref<Object>& item) const;
    };

    explicit ActionTable(const ActionTable* parent = nullptr) : m_parent(parent) {}

    // A row given a predicate is validated by it; a row given none is always on.
    void add(Selector selector, Handler perform, Predicate validate = {});
    void add(Selector selector, Handler perform, Validation validation);

    template <class C>
    void add(Selector selector, void (C::*action)(const Ref<Object>& sender),
             bool (C::*can)() const = nullptr) {
        add(selector, wrap<C>(action), wrap<C>(can));
    }
    template <class C> void add(Selector selector, void (C::*action)(), bool (C::*can)() const = nullptr) {
        add(selector, wrap<C>(action), wrap<C>(can));
    }
    template <class C>
    void add(Selector selector, void (C::*action)(const Ref<Object>& sender),
             bool (C::*can)(const Ref<Object>& item) const) {
        add(selector, wrap<C>(action), [can](const Object& t, const Ref<Object>& item) {
            return (static_cast<const C&>(t).*can)(item);
        });
    }
    template <class C>
    void add(Selector selector, void (C::*action)(const Ref<Object>& sender), Validation validation) {
        add(selector, wrap<C>(action), validation);
    }
    template <class C> void add(Selector selector, void (C::*action)(), Validation validation) {
        add(selector, wrap<C>(action), validation);
    }

    // The entry for a selector, looked up in this table and then its ancestors; nullptr when none.
    const Entry* find(Selector selector) const;

private:
    template <class C> static Handler wrap(void (C::*action)(const Ref<Object>&)) {
        return [action](Object& t, const Ref<Object>& sender) { (static_cast<C&>(t).*action)(sender); };
    }
    template <class C> static Handler wrap(void (C::*action)()) {
        return [action](Object& t, const Ref<Object>&) { (static_cast<C&>(t).*action)(); };
    }
    template <class C> static Predicate wrap(bool (C::*can)() const) {
        if (!can) return {};
        return [can](const Object& t, const Ref<Object>&) { return (static_cast<const C&>(t).*can)(); };
    }

    const ActionTable* m_parent{nullptr};
    std::unordered_map<Selector, Entry> m_entries;
};

} // namespace foundation
