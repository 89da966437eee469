#pragma once

#include <photos/AssetMediaType.h>
#include <photos/AssetSourceType.h>
#include <photos/Forward.h>

#include <foundation/Date.h>
#include <foundation/Object.h>

#include <cstdint>
#include <string>

namespace photos {

// One photo, video or sound of the library: a file under the library's folder. The library keeps one
// object per identifier while the file stays as it is; a changed file gets a new object with the same
// identifier, and the two are equal (isEqual), as the platform's assets are.
class Asset : public foundation::Object {
    VL_OBJECT(Asset, foundation::Object)
public:
    struct Record {
        // The path relative to the library's folder, with "/" between components.
        std::string localIdentifier;
        AssetMediaType mediaType{AssetMediaType::unknown};
        AssetSourceType sourceType{assetSourceType::userLibrary};
        foundation::Date creationDate;
        bool isFavorite{false};
        bool isHidden{false};
        // What tells one version of the file from the next.
        std::uintmax_t fileSize{0};
        std::int64_t modificationNanoseconds{0};
        int rating{0};

        bool operator==(const Record&) const = default;
        bool sameVersion(const Record& other) const {
            return fileSize == other.fileSize && modificationNanoseconds == other.modificationNanoseconds &&
                   rating == other.rating && creationDate == other.creationDate;
        }
    };

    const std::string& localIdentifier() const { return m_record.localIdentifier; }
    AssetMediaType mediaType() const { return m_record.mediaType; }
    AssetSourceType sourceType() const { return m_record.sourceType; }
    foundation::Date creationDate() const { return m_record.creationDate; }
    bool isFavorite() const { return m_record.isFavorite; }
    bool isHidden() const { return m_record.isHidden; }
    const Record& record() const { return m_record; }

    bool isEqual(const Asset& other) const { return localIdentifier() == other.localIdentifier(); }

protected:
    explicit Asset(Record record) : m_record(std::move(record)) {}

private:
    Record m_record;
};

bool isEqual(const Ref<Asset>& a, const Ref<Asset>& b);

} // namespace photos
