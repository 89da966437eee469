// A tag filter is read back from the settings, which anyone can edit: any bytes must decode to a filter
// or fail with foundation::Error, a decoded filter must round-trip, and applying it (patterns included)
// must neither crash nor hang.
#include "QuietLogs.h"

#include <ledgerine/tables/TagValueTableFilter.h>

#include <foundation/Error.h>
#include <foundation/JSONValue.h>

#include <tagwright/TagItem.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

class FixedSource : public ledgerine::TagValueSource {
public:
    std::vector<tagwright::TagName> tagNames() const override {
        return {tagwright::TagItem::itemEXIFImageDescription().name()};
    }
    std::optional<std::string> currentValue(const tagwright::TagName&) const override {
        return std::string("Harbour at dawn, Zoë «café» 12:30");
    }
    bool isValueEdited(const tagwright::TagName&) const override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quietLogs();
    static const std::vector<std::shared_ptr<ledgerine::TagValueSource>> editors{
        std::make_shared<FixedSource>()};
    static const ledgerine::TagValueTableRowValue withValue(tagwright::TagItem::itemEXIFImageDescription(),
                                                            editors);
    static const ledgerine::TagValueTableRowValue withoutValue(tagwright::TagItem::itemEXIFOrientation(), {});
    try {
        auto json = foundation::JSONValue::parse(std::string_view(reinterpret_cast<const char*>(data), size));
        auto filter = json.get<ledgerine::TagValueTableFilter>();
        auto again = nlohmann::json(filter).get<ledgerine::TagValueTableFilter>();
        if (!(again == filter)) std::abort();
        ledgerine::TagValueTableFilter::Matcher matcher(filter);
        (void)matcher.accepts(withValue);
        (void)matcher.accepts(withoutValue);
    } catch (const foundation::Error&) {
    }
    return 0;
}
