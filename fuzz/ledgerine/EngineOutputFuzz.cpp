// Feeds arbitrary bytes to the reader of the engine server's answers: any input either parses or ends
// in an EngineError.
#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/EngineOutputParser.h>

#include "QuietLogs.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool isUTF8(const std::string& text) {
    return ledgerine::EngineOutputParser::replacingInvalidUTF8(text) == text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietLogs();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ledgerine::EngineOutputParser::Limits limits;
    limits.maximumBytes = 1u << 20;
    try {
        const ledgerine::EngineAnswer answer = ledgerine::EngineOutputParser(limits).parse(input);
        for (const auto& file : answer.files) {
            if (!file.metadata) continue;
            for (const auto& tag : file.metadata->tags) {
                // Whatever was read is usable: a qualified name, a place, and texts that are UTF-8.
                if (!isUTF8(tag.display.text) || !isUTF8(tag.raw.text) || !isUTF8(tag.name) ||
                    tag.location.empty())
                    __builtin_trap();
                (void)tag.qualifiedName();
                (void)tag.isCopy();
            }
        }
        if (!isUTF8(answer.message)) __builtin_trap();
    } catch (const ledgerine::EngineError&) {
    }
    // A text written for the server reads back as the same bytes.
    const std::string wire = ledgerine::EngineOutputParser::wireString(input);
    try {
        const auto answer =
            ledgerine::EngineOutputParser(limits).parse("{\"ok\":1,\"message\":" + wire + "}");
        if (answer.message != ledgerine::EngineOutputParser::replacingInvalidUTF8(input)) __builtin_trap();
    } catch (const ledgerine::EngineError&) {
        if (input.size() + 64 < limits.maximumBytes / 6) __builtin_trap();
    }
    return 0;
}
