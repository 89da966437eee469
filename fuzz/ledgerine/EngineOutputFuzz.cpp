// Feeds arbitrary bytes to the reader of the metadata engine's answers: any input either parses or ends
// in an EngineError.
#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/EngineOutputParser.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ledgerine::EngineOutputParser::Limits limits;
    limits.maximumBytes = 1u << 20;
    try {
        const auto files = ledgerine::EngineOutputParser(limits).parse(input);
        for (const auto& file : files) {
            for (const auto& tag : file.tags) {
                // Whatever was read is usable: a qualified name and texts that are valid UTF-8.
                if (ledgerine::EngineOutputParser::replacingInvalidUTF8(tag.display.text) != tag.display.text)
                    __builtin_trap();
                (void)tag.qualifiedName();
            }
        }
    } catch (const ledgerine::EngineError&) {
    }
    (void)ledgerine::EngineOutputParser::replacingInvalidUTF8(input);
    return 0;
}
