#pragma once

#include <VelloranForPhotos/kit/StoreSearchTarget.h>

#include <marquetry/MetadataMediaKind.h>
#include <marquetry/MetadataResult.h>
#include <marquetry/MetadataResultKey.h>
#include <marquetry/MetadataService.h>

#include <tagwright/Forward.h>

#include <string>
#include <vector>

// What the system adds to the store search targets and to the online services' results: each target's
// service, media kind and remembered language, and each result as a title and as QuickTime tag values.
namespace velloran {

marquetry::MetadataMediaKind mediaKind(StoreSearchTarget target);
const marquetry::MetadataService& serviceType(StoreSearchTarget target);
// The target's service as one that searches its media kind; none for the other kind, or when the
// service does not serve the kind.
const marquetry::MovieMetadataService* movieServiceType(StoreSearchTarget target);
const marquetry::ShowMetadataService* showServiceType(StoreSearchTarget target);

// The language is kept per service and media kind in the standard settings.
std::string languageKey(StoreSearchTarget target);
void saveLanguage(StoreSearchTarget target, const std::string& language);
// The saved language, or the service's default one.
std::string savedLanguage(StoreSearchTarget target);
// "Movie (Apple TV)".
std::string localizedDescription(StoreSearchTarget target);

std::string localizedDescription(marquetry::MetadataMediaKind kind);

// The name, else the series name, after "2x5 - " when the result has a season and an episode number.
std::string displayTitle(const marquetry::MetadataResult& result);
const std::vector<marquetry::MetadataResultKey>& sortedKeys(const marquetry::MetadataResult& result);

struct StoreResultTagValue {
    const tagwright::TagItem* tag{nullptr};
    std::string value;
    bool operator==(const StoreResultTagValue&) const = default;
};
// In the order of the result's kind: each value that has a tag and a text that is not blank.
std::vector<StoreResultTagValue> sortedValues(const marquetry::MetadataResult& result);

// The QuickTime tag a result key fills; none for the service's identifier and keys outside the table.
const tagwright::TagItem* tagItem(marquetry::MetadataResultKey key);

} // namespace velloran
