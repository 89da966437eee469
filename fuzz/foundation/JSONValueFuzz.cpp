// Any bytes go to the JSON value decoder: it must return a value or throw foundation::Error, nothing else.
#include <foundation/Error.h>
#include <foundation/JSONValue.h>
#include <foundation/Log.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    foundation::Log::setLevel(foundation::Log::Level::off);
    foundation::JSONValue::Limits limits;
    limits.maxBytes = 1 << 20;
    limits.maxDepth = 64;
    try {
        auto value =
            foundation::JSONValue::parse(std::string_view(reinterpret_cast<const char*>(data), size), limits);
        // What was accepted must serialize and read back as the same value.
        auto again = foundation::JSONValue::parse(foundation::JSONValue::serialize(value), limits);
        if (again != value && !value.is_discarded()) __builtin_trap();
    } catch (const foundation::Error&) {
    }
    return 0;
}
