/*
 * Stores an action's handler and validation rule under its selector and finds them again through a
 * chain of parent tables. Adding a selector twice to one table keeps the later entry.
 */
#include <foundation/ActionTable.h>

#include <foundation/Fatal.h>

namespace foundation {

bool ActionTable::Entry::validates(const Object& target, const Ref<Object>& item) const {
    switch (validation) {
    case Validation::byPredicate:
        return predicate(target, item);
    case Validation::alwaysOn:
        return true;
    case Validation::alwaysOff:
        return false;
    }
    return false;
}

void ActionTable::add(Selector selector, Handler perform, Predicate validate) {
    // Chosen before validate is moved from below; an empty predicate means always on.
    auto validation = validate ? Validation::byPredicate : Validation::alwaysOn;
    m_entries[selector] = Entry{selector, std::move(perform), validation, std::move(validate)};
}

void ActionTable::add(Selector selector, Handler perform, Validation validation) {
    if (validation == Validation::byPredicate) fatal("An action validated by its predicate needs one");
    m_entries[selector] = Entry{selector, std::move(perform), validation, {}};
}

const ActionTable::Entry* ActionTable::find(Selector selector) const {
    // The nearest table wins, so a subclass entry replaces the inherited handler and rule
    // together.
    for (auto* table = this; table; table = table->m_parent) {
        auto it = table->m_entries.find(selector);
        if (it != table->m_entries.end()) return &it->second;
    }
    return nullptr;
}

} // namespace foundation
