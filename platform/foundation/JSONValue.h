#pragma once

#include <foundation/Data.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

// The one door through which outside JSON (settings files, tag set and preset files, the engine's output)
// becomes a value. It refuses, with foundation::Error (corruptData), input that is not one complete JSON
// value, is larger than the size limit, nests deeper than the depth limit, holds invalid UTF-8 or a number
// that does not fit a double; it never crashes on any input.
class JSONValue {
public:
    struct Limits {
        std::size_t maxBytes{64 * 1024 * 1024};
        std::size_t maxDepth{256};
    };

    static nlohmann::json parse(std::string_view bytes, const Limits& limits);
    static nlohmann::json parse(std::string_view bytes);
    static nlohmann::json parse(const Data& bytes, const Limits& limits);
    static nlohmann::json parse(const Data& bytes);

    // True when brackets outside strings nest deeper than the limit; linear in the size of the text.
    static bool nestsDeeperThan(std::string_view bytes, std::size_t maxDepth);
    // An upper bound on the number of values inside the text's arrays and objects, so that a reader can
    // refuse a text that would build too many before it builds any; linear in the size of the text.
    static std::size_t valueCountBound(std::string_view bytes);

    // Compact or indented text; invalid UTF-8 in strings is replaced rather than thrown.
    static std::string serialize(const nlohmann::json& value, bool pretty = false);
};

} // namespace foundation
