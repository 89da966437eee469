/*
 * Reports the use of an unconnected outlet and looks up a class's outlets by name.
 */
#include <appkit/OutletTable.h>

#include <foundation/Fatal.h>

namespace appkit {

namespace detail {

void outletNotConnected(const std::string& name, const std::string& file, std::string_view type) {
    // The name is recorded by noteSource, so an empty one means no source was noted.
    if (name.empty())
        foundation::fatal("An outlet of type " + std::string(type) +
                          " was used before any interface file connected it");
    foundation::fatal("The outlet \"" + name + "\" (" + std::string(type) +
                      ") is not connected in the interface file \"" + file + "\"");
}

} // namespace detail

// The pointer is into a vector, so adding entries later can invalidate it.
const OutletTable::Entry* OutletTable::find(std::string_view name) const {
    for (auto& entry : m_entries) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

} // namespace appkit
