#pragma once

#include <ledgerine/model/TagEditValue.h>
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

class DateEdition;

// The tags of one file under edit. Values are read and set from the main thread and from task threads
// alike: every access holds the editor's lock, and after a change the editor posts
// TagValueSource::didChangeValuesNotification with itself as object.
//
// A file that exists and cannot be written (as found when the editor was made) is not editable: its
// values cannot be written back (canWriteValue), and the editing operations below leave it as it is.
// The operations on lists of editors, and the meanings of the edits, are in TagEditorEditions.h.
class TagEditor : public foundation::Object, public TagValueSource {
    VL_OBJECT(TagEditor, foundation::Object)
public:
    // A copy: the source follows the file when an edit renames it (didMoveFile).
    TagStorageSource storageSource() const;
    // A copy of the values as they stand.
    TagStorage storage() const;

    bool hasEdits() const;

    std::vector<tagwright::TagName> tagNames() const override;
    std::optional<std::string> currentValue(const tagwright::TagName& name) const override;
    bool isValueEdited(const tagwright::TagName& name) const override;
    // The tags that hold a value, with their values, in the order of tagNames(): what tagNames() and
    // currentValue() give one by one, read under one lock (filters read every value of many files).
    virtual std::vector<std::pair<tagwright::TagName, std::string>> currentValues() const;
    std::optional<std::string> displayValue(const tagwright::TagName& name) const;
    std::optional<std::string> stringValue(const tagwright::TagName& name) const {
        return currentValue(name);
    }
    std::optional<std::string> originalValue(const tagwright::TagName& name) const;
    // Whether the tag holds a list: as the file gave it, or, for a tag the file did not answer for (a new
    // tag, a list of one item), as the catalogue says.
    bool isList(const tagwright::TagName& name) const;

    bool isReadOnly() const { return m_readOnly; }
    bool canWriteValue(const tagwright::TagName& name) const override { return !m_readOnly; }
    std::vector<tagwright::TagName> shownTagNames() const override;
    std::vector<TagValueCopy> valueCopies(const tagwright::TagName& name) const override;
    const tagwright::TagItem* tagItem(const tagwright::TagName& name) const override;

    // Sets one value (none removes the tag) and marks it edited.
    void setValue(const tagwright::TagName& name, std::optional<std::string> value);
    void setValues(const std::vector<std::pair<tagwright::TagName, std::optional<std::string>>>& values);
    void restoreOriginalValue(const tagwright::TagName& name);

    // The edits below act only on tags an edit may write (TagWriteRules.h), and do nothing on a read-only
    // file; what they refuse is reported through EditionReport.
    //
    // Each tag takes its edit: a value, the value as read, or none. One notice for all.
    void applyValues(const std::vector<std::pair<tagwright::TagName, TagEditValue>>& values);
    // Has the tags written again at the next flush although their values did not change.
    void forceValues(const std::vector<tagwright::TagName>& names);
    // Applies a date edition to each date tag of the list (editedDate() in DateEditing.h gives its
    // meaning); a tag that refuses it (no date tag, a day that does not exist) is left as it was.
    void editDate(const DateEdition& edition, const std::vector<tagwright::TagName>& names);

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

    // For the edition manager: the values to write, and marking these values written (a value changed
    // again since it was taken stays to be written).
    std::vector<std::pair<tagwright::TagName, std::optional<std::string>>> unwrittenValues() const;
    void didWriteValues(const std::vector<std::pair<tagwright::TagName, std::optional<std::string>>>& values);
    // The file as it was read or last written (TagStorage::fileIdentity), and as a write left it.
    std::string fileIdentity() const;
    void didWriteFile(std::string identity);
    // The file now has this path (a write renamed it).
    void didMoveFile(std::filesystem::path url);
    // The file is gone: what was not written is dropped, and the editor holds what was last written.
    void dropUnwrittenValues();

protected:
    TagEditor(TagStorageSource source, TagStorage storage);

private:
    friend struct foundation::Access;
    void postChange();
    void didChange();
    void composeOrientation(const int (&table)[8]);
    // Reports the refusal of an edit of a read-only file; true when the file is one.
    bool refusesEdits() const;

    TagStorageSource m_source;
    bool m_readOnly{false};
    mutable std::mutex m_mutex;
    TagStorage m_storage;
};

} // namespace ledgerine
