#include <foundation/ActionTable.h>

namespace foundation {

void ActionTable::add(Selector selector, Handler perform, Predicate validate) {
    m_entries[selector] = Entry{selector, std::move(perform), std::move(validate)};
}

const ActionTable::Entry* ActionTable::find(Selector selector) const {
    for (auto* table = this; table; table = table->m_parent) {
        auto it = table->m_entries.find(selector);
        if (it != table->m_entries.end()) return &it->second;
    }
    return nullptr;
}

} // namespace foundation
