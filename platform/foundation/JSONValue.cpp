#include <foundation/JSONValue.h>

#include <foundation/Error.h>

namespace foundation {

namespace {

// Calls `visit` with every byte that stands outside a string, in order; linear in the size of the text.
template <class Visit> void forEachStructuralByte(std::string_view bytes, Visit&& visit) {
    bool inString = false;
    bool escaped = false;
    for (char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (!visit(c))
            return;
    }
}

} // namespace

bool JSONValue::nestsDeeperThan(std::string_view bytes, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool deeper = false;
    forEachStructuralByte(bytes, [&](char c) {
        if (c == '{' || c == '[') {
            deeper = ++depth > maxDepth;
            return !deeper;
        }
        if ((c == '}' || c == ']') && depth > 0) --depth;
        return true;
    });
    return deeper;
}

std::size_t JSONValue::valueCountBound(std::string_view bytes) {
    // Every value is the first of its container or follows a comma.
    std::size_t count = 0;
    forEachStructuralByte(bytes, [&](char c) {
        if (c == ',' || c == '[' || c == '{') ++count;
        return true;
    });
    return count;
}

nlohmann::json JSONValue::parse(std::string_view bytes, const Limits& limits) {
    if (bytes.size() > limits.maxBytes)
        throw Error(Error::Code::corruptData,
                    "JSON text larger than " + std::to_string(limits.maxBytes) + " bytes");
    // What is built from a value (and what later walks it) may recurse, so depth is cut off before anything
    // is built. It is checked in a pass of its own: the JSON library's parse callback rescans the parent
    // container at the end of every object, which makes a list of many small objects take minutes.
    if (nestsDeeperThan(bytes, limits.maxDepth))
        throw Error(Error::Code::corruptData,
                    "JSON nested deeper than " + std::to_string(limits.maxDepth) + " levels");
    try {
        // The library refuses numbers that overflow a double, so every parsed number is finite.
        return nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, true, false);
    } catch (const nlohmann::json::exception& error) {
        throw Error(Error::Code::corruptData, error.what());
    }
}

nlohmann::json JSONValue::parse(const Data& bytes, const Limits& limits) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), limits);
}

nlohmann::json JSONValue::parse(std::string_view bytes) {
    return parse(bytes, Limits{});
}

nlohmann::json JSONValue::parse(const Data& bytes) {
    return parse(bytes, Limits{});
}

std::string JSONValue::serialize(const nlohmann::json& value, bool pretty) {
    return value.dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace foundation
