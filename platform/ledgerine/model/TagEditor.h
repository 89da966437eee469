#pragma once

#include <ledgerine/model/TagStorage.h>
#include <ledgerine/model/TagStorageSource.h>
#include <ledgerine/tables/TagValueSource.h>
#include <ledgerine/values/Coordinate.h>
#include <ledgerine/values/TextLocation.h>

#include <foundation/Object.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ledgerine {

// The tags of one file under edit. Values are read and set from the main thread and from task threads
// alike: every access holds the editor's lock, and after a change the editor posts
// TagValueSource::didChangeValuesNotification with itself as object.
class TagEditor : public foundation::Object, public TagValueSource {
    VL_OBJECT(TagEditor, foundation::Object)
public:
    const TagStorageSource& storageSource() const { return m_source; }
    // A copy of the values as they stand.
    TagStorage storage() const;

    bool hasEdits() const;

    std::vector<tagwright::TagName> tagNames() const override;
    std::optional<std::string> currentValue(const tagwright::TagName& name) const override;
    bool isValueEdited(const tagwright::TagName& name) const override;
    std::optional<std::string> displayValue(const tagwright::TagName& name) const;
    std::optional<std::string> stringValue(const tagwright::TagName& name) const {
        return currentValue(name);
    }

    // Sets one value (none removes the tag) and marks it edited.
    void setValue(const tagwright::TagName& name, std::optional<std::string> value);
    void setValues(const std::vector<std::pair<tagwright::TagName, std::optional<std::string>>>& values);
    void restoreOriginalValue(const tagwright::TagName& name);

    // The position the current GPS tags give; none without a complete latitude and longitude.
    std::optional<Coordinate> gpsCoordinate() const;
    // The IPTC location fields; none when all are blank.
    std::optional<TextLocation> iptcTextLocation() const;
    // The EXIF orientation (1 to 8) as it stands, 1 when absent or invalid; and as read.
    int exifOrientation() const;
    int originalOrientationValue() const;
    // Turn or mirror what the photo shows by composing with its orientation; the pixels stay as they are.
    void rotateRightExifOrientation();
    void rotateLeftExifOrientation();
    void horizontalFlipExifOrientation();
    void verticalFlipExifOrientation();

    bool oneOrMoreExifGPSTagsAreEdited() const;
    bool hasOneOrMoreExifGPSLocationValues() const;

    // For the edition manager: the values to write, and marking them written.
    std::vector<std::pair<tagwright::TagName, std::optional<std::string>>> unwrittenValues() const;
    void didWriteValues(const std::vector<tagwright::TagName>& names);

protected:
    TagEditor(TagStorageSource source, TagStorage storage);

private:
    friend struct foundation::Access;
    void postChange();
    void composeOrientation(const int (&table)[8]);

    TagStorageSource m_source;
    mutable std::mutex m_mutex;
    TagStorage m_storage;
};

} // namespace ledgerine
