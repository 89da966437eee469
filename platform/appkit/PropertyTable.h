#pragma once

#include <appkit/Forward.h>

#include <foundation/Selector.h>

#include <graphics/Geometry.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace appkit {

// Interface files keep their keys in the order written, and properties are set in that order.
using InterfaceJSON = nlohmann::ordered_json;

// What a property's value must look like in an interface file; the checker compares against it.
enum class ValueKind {
    string,
    boolean,
    number,
    point,      // [x, y]
    size,       // [width, height]
    rect,       // [x, y, width, height]
    insets,     // [top, left, bottom, right]
    strings,    // ["a", "b"]
    object,     // one object description
    objects,    // a list of object descriptions
    prototypes, // a list of descriptions kept as Prototypes, each with its own ids
    any,
};

// A value of the wrong shape: the loader reports it with the file and the key.
class InterfaceValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
graphics::Rect rectValue(const InterfaceJSON& json);
graphics::Size sizeValue(const InterfaceJSON& json);
graphics::Point pointValue(const InterfaceJSON& json);
graphics::EdgeInsets insetsValue(const InterfaceJSON& json);
std::string stringValue(const InterfaceJSON& json);
bool boolValue(const InterfaceJSON& json);
double numberValue(const InterfaceJSON& json);
std::vector<std::string> stringsValue(const InterfaceJSON& json);
} // namespace detail

// Converts an interface-file value to what a setter takes.
template <class V> std::remove_cvref_t<V> interfaceValue(const InterfaceJSON& json) {
    using T = std::remove_cvref_t<V>;
    if constexpr (std::is_same_v<T, std::string>)
        return detail::stringValue(json);
    else if constexpr (std::is_same_v<T, foundation::Selector>)
        return foundation::Selector(detail::stringValue(json));
    else if constexpr (std::is_same_v<T, bool>)
        return detail::boolValue(json);
    else if constexpr (std::is_enum_v<T>)
        return static_cast<T>(static_cast<long long>(detail::numberValue(json)));
    else if constexpr (std::is_arithmetic_v<T>)
        return static_cast<T>(detail::numberValue(json));
    else if constexpr (std::is_same_v<T, graphics::Rect>)
        return detail::rectValue(json);
    else if constexpr (std::is_same_v<T, graphics::Size>)
        return detail::sizeValue(json);
    else if constexpr (std::is_same_v<T, graphics::Point>)
        return detail::pointValue(json);
    else if constexpr (std::is_same_v<T, graphics::EdgeInsets>)
        return detail::insetsValue(json);
    else if constexpr (std::is_same_v<T, std::vector<std::string>>)
        return detail::stringsValue(json);
    else
        static_assert(sizeof(T) == 0, "no interface-file conversion for this type");
}

template <class V> constexpr ValueKind valueKindOf() {
    using T = std::remove_cvref_t<V>;
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, foundation::Selector>)
        return ValueKind::string;
    else if constexpr (std::is_same_v<T, bool>)
        return ValueKind::boolean;
    else if constexpr (std::is_enum_v<T> || std::is_arithmetic_v<T>)
        return ValueKind::number;
    else if constexpr (std::is_same_v<T, graphics::Rect>)
        return ValueKind::rect;
    else if constexpr (std::is_same_v<T, graphics::Size>)
        return ValueKind::size;
    else if constexpr (std::is_same_v<T, graphics::Point>)
        return ValueKind::point;
    else if constexpr (std::is_same_v<T, graphics::EdgeInsets>)
        return ValueKind::insets;
    else if constexpr (std::is_same_v<T, std::vector<std::string>>)
        return ValueKind::strings;
    else
        return ValueKind::any;
}

// The keys a class accepts in an interface file. Classes list their own in
// `static void registerProperties(PropertyTable&)`; inherited ones come from the class chain.
class PropertyTable {
public:
    using Setter = std::function<void(foundation::Object& object, const InterfaceJSON& value,
                                      InterfaceContext& context)>;

    struct Entry {
        std::string name;
        ValueKind kind{ValueKind::any};
        Setter set;
    };

    void add(std::string name, ValueKind kind, Setter set) {
        m_entries.push_back({std::move(name), kind, std::move(set)});
    }

    // A plain setter: `table.add("title", &Window::setTitle)`.
    template <class C, class R, class V> void add(std::string name, R (C::*setter)(V)) {
        add(std::move(name), valueKindOf<V>(),
            [setter](foundation::Object& object, const InterfaceJSON& value, InterfaceContext&) {
                (static_cast<C&>(object).*setter)(interfaceValue<V>(value));
            });
    }
    // A setter as a function, for overloaded or defaulted setters.
    template <class C, class V> void add(std::string name, std::function<void(C&, V)> setter) {
        add(std::move(name), valueKindOf<V>(),
            [setter](foundation::Object& object, const InterfaceJSON& value, InterfaceContext&) {
                setter(static_cast<C&>(object), interfaceValue<V>(value));
            });
    }

    const Entry* find(std::string_view name) const;
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

} // namespace appkit
