#include <VelloranForPhotos/kit/MetadataFileSort.h>

#include <VelloranForPhotos/kit/CaseKeyCoding_p.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <foundation/JSONCoding.h>

#include <tagwright/TagItem.h>

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>

namespace velloran {

namespace {

constexpr std::array kOrderCases{
    std::pair{std::string_view("ascending"), MetadataFileSort::SortOrder::ascending},
    std::pair{std::string_view("descending"), MetadataFileSort::SortOrder::descending}};

} // namespace

MetadataFileSort::MetadataFileSort() : tagName(tagwright::TagItem::itemFileFileName().tagName()) {}

std::string localizedTitle(MetadataFileSort::SortOrder order) {
    switch (order) {
    case MetadataFileSort::SortOrder::ascending:
        return localized("EditionFileSortAscendingTitle");
    case MetadataFileSort::SortOrder::descending:
        return localized("EditionFileSortDescendingTitle");
    }
    return {};
}

void to_json(nlohmann::json& json, const MetadataFileSort& sort) {
    json = nlohmann::json::object();
    json["tagName"] = sort.tagName;
    json["order"] = detail::encodeCaseKey(sort.order, kOrderCases);
}

void from_json(const nlohmann::json& json, MetadataFileSort& sort) {
    foundation::JSONCoding::requireObject(json, "MetadataFileSort");
    auto tagName = json.find("tagName");
    if (tagName == json.end()) throw foundation::Error(foundation::Error::Code::keyNotFound, "tagName");
    auto order = json.find("order");
    if (order == json.end()) throw foundation::Error(foundation::Error::Code::keyNotFound, "order");
    sort = MetadataFileSort(tagName->get<tagwright::TagName>(),
                            detail::decodeCaseKey<MetadataFileSort::SortOrder>(*order, kOrderCases).first);
}

} // namespace velloran
