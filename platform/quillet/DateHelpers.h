#pragma once

#include <foundation/DateFormatter.h>

#include <string>
#include <type_traits>

namespace quillet {

// A date formatter (of the given class, the platform's by default) that writes and reads the fixed
// pattern, in the current locale and time zone.
template <class Formatter = foundation::DateFormatter>
foundation::Ref<Formatter> dateFormatter(std::string format) {
    static_assert(std::is_base_of_v<foundation::DateFormatter, Formatter>);
    auto formatter = foundation::make<Formatter>();
    formatter->setDateFormat(std::move(format));
    return formatter;
}

} // namespace quillet
