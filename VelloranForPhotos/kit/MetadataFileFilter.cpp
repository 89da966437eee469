#include <VelloranForPhotos/kit/MetadataFileFilter.h>

#include <VelloranForPhotos/kit/CaseKeyCoding_p.h>
#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <foundation/JSONCoding.h>

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>

namespace velloran {

namespace {

using Filter = MetadataFileFilter;
using Kind = Filter::StringConstraint::Kind;

constexpr std::array kStringCases{std::pair{std::string_view("none"), Kind::none},
                                  std::pair{std::string_view("contains"), Kind::contains},
                                  std::pair{std::string_view("matches"), Kind::matches}};
constexpr std::array kFileEditionCases{
    std::pair{std::string_view("ignore"), Filter::FileEditionConstraint::ignore},
    std::pair{std::string_view("edited"), Filter::FileEditionConstraint::edited},
    std::pair{std::string_view("unedited"), Filter::FileEditionConstraint::unedited}};
constexpr std::array kFileMediaCases{
    std::pair{std::string_view("ignore"), Filter::FileMediaConstraint::ignore},
    std::pair{std::string_view("files"), Filter::FileMediaConstraint::files},
    std::pair{std::string_view("folders"), Filter::FileMediaConstraint::folders}};
constexpr std::array kGpsEditionCases{
    std::pair{std::string_view("ignore"), Filter::GpsEditionConstraint::ignore},
    std::pair{std::string_view("edited"), Filter::GpsEditionConstraint::edited},
    std::pair{std::string_view("unedited"), Filter::GpsEditionConstraint::unedited}};
constexpr std::array kGpsValueCases{
    std::pair{std::string_view("ignore"), Filter::GpsValueConstraint::ignore},
    std::pair{std::string_view("with"), Filter::GpsValueConstraint::with},
    std::pair{std::string_view("without"), Filter::GpsValueConstraint::without}};

template <class Enum, class Table>
Enum decodeChoice(const nlohmann::json& object, std::string_view key, const Table& cases) {
    auto it = object.find(std::string(key));
    if (it == object.end()) throw foundation::Error(foundation::Error::Code::keyNotFound, std::string(key));
    return detail::decodeCaseKey<Enum>(*it, cases).first;
}

Filter::StringConstraint decodeStringConstraint(const nlohmann::json& object, std::string_view key) {
    auto it = object.find(std::string(key));
    if (it == object.end()) throw foundation::Error(foundation::Error::Code::keyNotFound, std::string(key));
    return it->get<Filter::StringConstraint>();
}

} // namespace

bool MetadataFileFilter::isEmpty() const {
    return *this == MetadataFileFilter{};
}

std::string localizedTitle(MetadataFileFilter::FileEditionConstraint constraint) {
    switch (constraint) {
    case MetadataFileFilter::FileEditionConstraint::ignore:
        return localized("EditionFileFilterIgnoreFileEditionTitle");
    case MetadataFileFilter::FileEditionConstraint::edited:
        return localized("EditionFileFilterEditedFileEditionTitle");
    case MetadataFileFilter::FileEditionConstraint::unedited:
        return localized("EditionFileFilterUneditedFileEditionTitle");
    }
    return {};
}

std::string localizedTitle(MetadataFileFilter::FileMediaConstraint constraint) {
    switch (constraint) {
    case MetadataFileFilter::FileMediaConstraint::ignore:
        return localized("EditionFileFilterIgnoreFileMediaTitle");
    case MetadataFileFilter::FileMediaConstraint::files:
        return localized("EditionFileFilterFilesMediaTitle");
    case MetadataFileFilter::FileMediaConstraint::folders:
        return localized("EditionFileFilterFoldersMediaTitle");
    }
    return {};
}

std::string localizedTitle(MetadataFileFilter::GpsEditionConstraint constraint) {
    switch (constraint) {
    case MetadataFileFilter::GpsEditionConstraint::ignore:
        return localized("EditionFileFilterIgnoreGpsEditionTitle");
    case MetadataFileFilter::GpsEditionConstraint::edited:
        return localized("EditionFileFilterEditedGpsEditionTitle");
    case MetadataFileFilter::GpsEditionConstraint::unedited:
        return localized("EditionFileFilterUneditedGpsEditionTitle");
    }
    return {};
}

std::string localizedTitle(MetadataFileFilter::GpsValueConstraint constraint) {
    switch (constraint) {
    case MetadataFileFilter::GpsValueConstraint::ignore:
        return localized("EditionFileFilterIgnoreGpsValueTitle");
    case MetadataFileFilter::GpsValueConstraint::with:
        return localized("EditionFileFilterWithGpsValueTitle");
    case MetadataFileFilter::GpsValueConstraint::without:
        return localized("EditionFileFilterWithoutGpsValueTitle");
    }
    return {};
}

void to_json(nlohmann::json& json, const MetadataFileFilter::StringConstraint& constraint) {
    nlohmann::json payload = nlohmann::json::object();
    if (constraint.kind != Kind::none) payload["_0"] = constraint.text;
    json = detail::encodeCaseKey(constraint.kind, kStringCases, std::move(payload));
}

void from_json(const nlohmann::json& json, MetadataFileFilter::StringConstraint& constraint) {
    auto [kind, payload] = detail::decodeCaseKey<Kind>(json, kStringCases);
    MetadataFileFilter::StringConstraint decoded;
    decoded.kind = kind;
    if (kind != Kind::none) decoded.text = foundation::JSONCoding::decodeField<std::string>(payload, "_0");
    constraint = std::move(decoded);
}

void to_json(nlohmann::json& json, const MetadataFileFilter& filter) {
    // nlohmann keeps object keys sorted, so the written order is the library's; readers take any order.
    json = nlohmann::json::object();
    json["filenameConstraint"] = filter.filenameConstraint;
    json["fileEditionConstraint"] = detail::encodeCaseKey(filter.fileEditionConstraint, kFileEditionCases);
    json["fileMediaConstraint"] = detail::encodeCaseKey(filter.fileMediaConstraint, kFileMediaCases);
    json["tagValueConstraint"] = filter.tagValueConstraint;
    json["gpsEditionConstraint"] = detail::encodeCaseKey(filter.gpsEditionConstraint, kGpsEditionCases);
    json["gpsValueConstraint"] = detail::encodeCaseKey(filter.gpsValueConstraint, kGpsValueCases);
}

void from_json(const nlohmann::json& json, MetadataFileFilter& filter) {
    foundation::JSONCoding::requireObject(json, "MetadataFileFilter");
    MetadataFileFilter decoded;
    decoded.filenameConstraint = decodeStringConstraint(json, "filenameConstraint");
    decoded.fileEditionConstraint =
        decodeChoice<Filter::FileEditionConstraint>(json, "fileEditionConstraint", kFileEditionCases);
    decoded.fileMediaConstraint =
        decodeChoice<Filter::FileMediaConstraint>(json, "fileMediaConstraint", kFileMediaCases);
    decoded.tagValueConstraint = decodeStringConstraint(json, "tagValueConstraint");
    decoded.gpsEditionConstraint =
        decodeChoice<Filter::GpsEditionConstraint>(json, "gpsEditionConstraint", kGpsEditionCases);
    decoded.gpsValueConstraint =
        decodeChoice<Filter::GpsValueConstraint>(json, "gpsValueConstraint", kGpsValueCases);
    filter = std::move(decoded);
}

} // namespace velloran
