#include "Catalogue.h"

#include "Fatal.h"

#include <nlohmann/json.hpp>

namespace tagwright::detail {

namespace {

// Made by tools/generate_tag_catalogue.py from the engine's tag list.
constexpr const char kCatalogueJSON[] =
#include "CatalogueData.inc"
    ;

constexpr int kWritableFlag = 1;
constexpr int kSequenceFlag = 2;

std::vector<std::string> strings(const nlohmann::json& array)
{
    std::vector<std::string> result;
    result.reserve(array.size());
    for (const auto& element : array)
        result.push_back(element.get<std::string>());
    return result;
}

} // namespace

const Catalogue& Catalogue::shared()
{
    static const Catalogue catalogue;
    return catalogue;
}

Catalogue::Catalogue()
{
    auto data = nlohmann::json::parse(kCatalogueJSON, nullptr, false);
    if (data.is_discarded() || !data.is_object())
        fatal("The tag catalogue is not valid JSON");

    for (const auto& stream : data.at("streams")) {
        streamIndexes.emplace(stream.get<std::string>(), streams.size());
        streams.emplace_back(stream.get<std::string>());
    }

    const auto& rows = data.at("items");
    storage.reserve(rows.size());
    items.reserve(rows.size());
    itemsByRawValue.reserve(rows.size());
    itemsByEngineTag.reserve(rows.size());
    for (const auto& row : rows) {
        auto stream = row.at(0).get<std::size_t>();
        if (stream >= streams.size())
            fatal("A catalogue item names a stream outside the catalogue");
        auto key = row.at(1).get<std::string>();
        auto type = TagType::fromRawValue(row.at(3).get<std::string>());
        if (!type)
            fatal("A catalogue item has an unknown type");
        auto flags = row.at(4).get<int>();

        TagItem::Row entry { .name = TagName(streams[stream].rawValue(), key) };
        entry.index = items.size();
        entry.displayName = row.at(2).get<std::string>();
        entry.type = *type;
        entry.writable = (flags & kWritableFlag) != 0;
        entry.inSequence = (flags & kSequenceFlag) != 0;
        if (row.size() > 5) {
            const auto& extra = row.at(5);
            if (auto it = extra.find("c"); it != extra.end()) {
                for (const auto& choice : *it) {
                    entry.choiceValues.push_back(choice.at(0).get<std::string>());
                    entry.choiceTitles.push_back(choice.at(1).get<std::string>());
                }
            }
            if (auto it = extra.find("b"); it != extra.end())
                entry.booleanSpellings = strings(*it);
            if (auto it = extra.find("g"); it != extra.end())
                entry.engineGroups = strings(*it);
        }
        if (entry.engineGroups.empty())
            entry.engineGroups.push_back(streams[stream].rawValue());

        auto item = std::make_unique<TagItem>(std::move(entry));
        if (!itemsByRawValue.emplace(item->name().rawValue(), item.get()).second)
            fatal("The tag catalogue lists a tag name twice");
        for (const auto& group : item->engineGroups())
            itemsByEngineTag.emplace(group + ":" + key, item.get());
        items.push_back(item.get());
        storage.push_back(std::move(item));
    }
}

} // namespace tagwright::detail
