/*
 * Equal names are stored once in a table shared by the whole process and guarded by a mutex, and
 * each selector holds a pointer to the stored string.
 */
#include <foundation/Selector.h>

#include <mutex>
#include <unordered_set>

namespace foundation {

namespace {

struct InternTable {
    std::mutex mutex;
    std::unordered_set<std::string> names;
};

InternTable& internTable() {
    // Never destroyed: selectors may be compared during static destruction.
    static auto* table = new InternTable;
    return *table;
}

} // namespace

Selector::Selector(std::string_view name) {
    auto& table = internTable();
    std::lock_guard lock(table.mutex);
    // For a name already present emplace() returns the existing element. Pointers to elements of
    // an unordered_set survive rehashing, and nothing erases names, so m_name stays valid.
    m_name = &*table.names.emplace(name).first;
}

std::string_view Selector::name() const {
    return m_name ? std::string_view(*m_name) : std::string_view();
}

} // namespace foundation
