#pragma once

#include <foundation/Forward.h>

#include <string>
#include <string_view>

namespace appkit {

namespace detail {
[[noreturn]] void outletNotConnected(const std::string& name, const std::string& file, std::string_view type);
}

// A connection an interface file makes to a named object. Code that reads it with get() (or ->) relies
// on the file having connected it, and stops the program with a message naming the outlet and the file
// when it has not; optional outlets are read with ifConnected(). The loader records the outlet's name
// and file even when the file leaves it unconnected, so that the message can name both.
template <class T> class Outlet {
public:
    Outlet() = default;

    foundation::Ref<T> get() const {
        if (!m_value) detail::outletNotConnected(m_name, m_file, T::staticClassName());
        return m_value;
    }
    T* operator->() const { return get().get(); }
    T& operator*() const { return *get(); }
    const foundation::Ref<T>& ifConnected() const { return m_value; }
    explicit operator bool() const { return m_value != nullptr; }

    void set(foundation::Ref<T> value) { m_value = std::move(value); }
    void noteSource(std::string name, std::string file) {
        m_name = std::move(name);
        m_file = std::move(file);
    }

private:
    foundation::Ref<T> m_value;
    std::string m_name;
    std::string m_file;
};

} // namespace appkit
