#include <foundation/JSONValue.h>

#include <foundation/Error.h>

#include <cmath>

namespace foundation {

namespace {

struct LimitExceeded {
    std::string reason;
};

} // namespace

nlohmann::json JSONValue::parse(std::string_view bytes, const Limits& limits) {
    if (bytes.size() > limits.maxBytes)
        throw Error(Error::Code::corruptData, "JSON text larger than " + std::to_string(limits.maxBytes) + " bytes");
    // The parser itself is iterative, but what is built from a value (and what later walks it) may recurse,
    // so depth is cut off while parsing, before anything is built.
    auto guard = [&limits](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if ((event == Event::object_start || event == Event::array_start) &&
            static_cast<std::size_t>(depth) >= limits.maxDepth)
            throw LimitExceeded{"JSON nested deeper than " + std::to_string(limits.maxDepth) + " levels"};
        if (event == Event::value && parsed.is_number_float() && !std::isfinite(parsed.get<double>()))
            throw LimitExceeded{"JSON number out of range"};
        return true;
    };
    try {
        return nlohmann::json::parse(bytes.begin(), bytes.end(), guard, true, false);
    } catch (const LimitExceeded& exceeded) {
        throw Error(Error::Code::corruptData, exceeded.reason);
    } catch (const nlohmann::json::exception& error) {
        throw Error(Error::Code::corruptData, error.what());
    }
}

nlohmann::json JSONValue::parse(const Data& bytes, const Limits& limits) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), limits);
}

nlohmann::json JSONValue::parse(std::string_view bytes) { return parse(bytes, Limits{}); }

nlohmann::json JSONValue::parse(const Data& bytes) { return parse(bytes, Limits{}); }

std::string JSONValue::serialize(const nlohmann::json& value, bool pretty) {
    return value.dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace foundation
