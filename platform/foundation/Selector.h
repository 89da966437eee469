#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace foundation {

// An action name, interned so that comparing two selectors compares one pointer. Selectors keep the
// exact spelling the interface files and menus use ("copyGPSCoordinate:").
class Selector {
public:
    Selector() = default;
    Selector(std::string_view name);
    Selector(const char* name) : Selector(std::string_view(name)) {}
    Selector(const std::string& name) : Selector(std::string_view(name)) {}

    std::string_view name() const;
    bool isNull() const { return m_name == nullptr; }
    explicit operator bool() const { return m_name != nullptr; }

    friend bool operator==(Selector, Selector) = default;
    std::size_t hash() const { return std::hash<const void*>()(m_name); }

private:
    const std::string* m_name{nullptr};
};

} // namespace foundation

template <> struct std::hash<foundation::Selector> {
    std::size_t operator()(foundation::Selector s) const noexcept { return s.hash(); }
};
