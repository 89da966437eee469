#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace ledgerine {

// Gives a value that has no equality of its own (a closure) an identity, so that a value type holding it
// still compares: two boxes are equal exactly when one was copied from the other.
template <class T> class Identified {
public:
    Identified() = default;
    explicit Identified(T value) : m_id(nextID()), m_value(std::move(value)) {}

    // 0 for the empty box.
    std::uint64_t id() const { return m_id; }
    bool isEmpty() const { return m_id == 0; }
    const T& value() const { return m_value; }
    const T& operator*() const { return m_value; }
    const T* operator->() const { return &m_value; }

    friend bool operator==(const Identified& a, const Identified& b) { return a.m_id == b.m_id; }

private:
    static std::uint64_t nextID() {
        static std::atomic<std::uint64_t> counter{0};
        return ++counter;
    }

    std::uint64_t m_id{0};
    T m_value{};
};

} // namespace ledgerine
