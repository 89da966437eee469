/*
 * Holds one file's tag values behind a mutex, for reading, editing and keeping track of what is
 * still to be written. An edit that changes a value does so under the lock, then, with the lock
 * released, queues the editor with EditionManager and posts a change notification. A flush takes
 * unwrittenValues() and reports back through didMoveFile(), didWriteFile() and didWriteValues(),
 * which do not queue the editor again. applyValues(), forceValues() and editDate() first check for
 * a read-only file and for tags that may be written; setValues() and restoreOriginalValue() go
 * straight to the storage.
 */
#include "TagEditor.h"

#include <ledgerine/editions/DateEditing.h>
#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/EditionReport.h>
#include <ledgerine/model/TagWriteRules.h>

#include <foundation/NotificationCenter.h>

#include <tagwright/TagItem.h>

#include <charconv>
#include <cmath>

namespace ledgerine {

namespace {

const tagwright::TagName& orientationName() {
    return tagwright::TagItem::itemEXIFOrientation().name();
}

// Takes the whole text as one finite number or gives none: "12.5" is read, while "12.5 m", " 12",
// "+3" and "inf" are not. from_chars ignores the locale, so the decimal sign is always a point.
std::optional<double> number(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    double value = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    const auto [rest, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || rest != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Missing text, "0", "9" and "2.5" all give 1, so the result is always 1 to 8 and, less one, a
// valid index into the orientation tables.
int orientation(const std::optional<std::string>& text) {
    const std::optional<double> value = number(text);
    if (!value || *value < 1 || *value > 8 || *value != std::floor(*value)) return 1;
    return static_cast<int>(*value);
}

} // namespace

// The read-only flag is worked out from m_source, as the parameter has been moved from by then;
// m_source must therefore be declared before m_readOnly in the class.
TagEditor::TagEditor(TagStorageSource source, TagStorage storage)
    : m_source(std::move(source)), m_readOnly(isReadOnlyFile(m_source.url)), m_storage(std::move(storage)) {}

// Gives a copy made under the lock, so a caller can keep the state of this moment, as a write does
// to compare the file with what it held before.
TagStorage TagEditor::storage() const {
    std::lock_guard lock(m_mutex);
    return m_storage;
}

bool TagEditor::hasEdits() const {
    std::lock_guard lock(m_mutex);
    return m_storage.hasEdits();
}

std::vector<tagwright::TagName> TagEditor::tagNames() const {
    std::lock_guard lock(m_mutex);
    std::vector<tagwright::TagName> names;
    for (const tagwright::TagName& name : m_storage.tagNames()) {
        // A listed tag without a current value is left out here; shownTagNames() keeps it while it
        // still has copies.
        if (m_storage.currentValue(name)) names.push_back(name);
    }
    return names;
}

std::optional<std::string> TagEditor::currentValue(const tagwright::TagName& name) const {
    std::lock_guard lock(m_mutex);
    return m_storage.currentValue(name);
}

bool TagEditor::isValueEdited(const tagwright::TagName& name) const {
    std::lock_guard lock(m_mutex);
    return m_storage.isValueEdited(name);
}

std::optional<std::string> TagEditor::originalValue(const tagwright::TagName& name) const {
    std::lock_guard lock(m_mutex);
    return m_storage.originalValue(name);
}

bool TagEditor::isList(const tagwright::TagName& name) const {
    {
        std::lock_guard lock(m_mutex);
        if (m_storage.isList(name)) return true;
    }
    // The catalogue is asked only when the storage does not call the tag a list.
    const tagwright::TagItem* item = tagwright::TagItem::item(name);
    return item && item->isInSequence();
}

std::vector<tagwright::TagName> TagEditor::shownTagNames() const {
    std::lock_guard lock(m_mutex);
    std::vector<tagwright::TagName> names;
    for (const tagwright::TagName& name : m_storage.tagNames())
        if (m_storage.currentValue(name) || !m_storage.copies(name).empty()) names.push_back(name);
    return names;
}

std::vector<TagValueCopy> TagEditor::valueCopies(const tagwright::TagName& name) const {
    std::lock_guard lock(m_mutex);
    return m_storage.copies(name);
}

const tagwright::TagItem* TagEditor::tagItem(const tagwright::TagName& name) const {
    std::lock_guard lock(m_mutex);
    return m_storage.tagItem(name);
}

std::vector<std::pair<tagwright::TagName, std::string>> TagEditor::currentValues() const {
    std::lock_guard lock(m_mutex);
    return m_storage.currentValues();
}

std::optional<std::string> TagEditor::displayValue(const tagwright::TagName& name) const {
    std::lock_guard lock(m_mutex);
    return m_storage.displayValue(name);
}

void TagEditor::setValue(const tagwright::TagName& name, std::optional<std::string> value) {
    setValues({{name, std::move(value)}});
}

void TagEditor::setValues(
    const std::vector<std::pair<tagwright::TagName, std::optional<std::string>>>& values) {
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        // The call stands to the left of ||, so it runs for every value; the other way round, the
        // first change would keep the rest from being set.
        for (const auto& [name, value] : values)
            changed = m_storage.setCurrentValue(name, value) || changed;
    }
    // One notice covers the whole batch, and it goes out after the lock is released because the
    // getters take the same lock.
    if (changed) didChange();
}

void TagEditor::restoreOriginalValue(const tagwright::TagName& name) {
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        changed = m_storage.restoreOriginalValue(name);
    }
    if (changed) didChange();
}

TagStorageSource TagEditor::storageSource() const {
    std::lock_guard lock(m_mutex);
    return m_source;
}

// A flush calls this when a write renamed the file, also for the file's other editors, so that
// their writes go to the new path. Values and edits stay as they are.
void TagEditor::didMoveFile(std::filesystem::path url) {
    {
        std::lock_guard lock(m_mutex);
        m_source.url = std::move(url);
    }
    postChange();
}

void TagEditor::dropUnwrittenValues() {
    {
        std::lock_guard lock(m_mutex);
        // Each unwritten tag goes back to its last written value, not to the value as first read,
        // so edits that already reached the file are kept.
        for (const tagwright::TagName& name : m_storage.unwrittenTagNames())
            m_storage.setCurrentValue(name, m_storage.writtenValue(name));
    }
    // Not didChange(), which would put the editor back among those waiting to be written.
    postChange();
}

// Reports the refusal itself, so callers just return. Call it without holding the lock, which
// storageSource() takes.
bool TagEditor::refusesEdits() const {
    if (!m_readOnly) return false;
    EditionReport::error(EditionError(EditionError::Code::readOnlyFileLeft, storageSource().url));
    return true;
}

// Handles each tag on its own: a refused one is skipped and reported, and the others still take
// effect.
void TagEditor::applyValues(const std::vector<std::pair<tagwright::TagName, TagEditValue>>& values) {
    if (values.empty() || refusesEdits()) return;
    bool changed = false;
    // Reported once the lock is given back: a report may read the editor.
    std::vector<EditionError> refused;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [name, value] : values) {
            // This check comes before the kind of edit is looked at, so a restore of such a tag is
            // refused too.
            if (!writableTagItem(name)) {
                refused.emplace_back(EditionError::Code::tagNotWritable, m_source.url, name.rawValue());
                continue;
            }
            if (std::holds_alternative<TagValueRestore>(value)) {
                changed = m_storage.restoreOriginalValue(name) || changed;
                continue;
            }
            // Stays without a value for TagValueClear, which clears the tag; an empty string is a
            // value and is set as one.
            std::optional<std::string> newValue;
            if (const auto* text = std::get_if<std::string>(&value)) newValue = *text;
            if (const std::optional<std::string> refusal = valueRefusal(name, newValue)) {
                refused.emplace_back(EditionError::Code::valueRefused, m_source.url, name.rawValue(),
                                     *refusal);
                continue;
            }
            changed = m_storage.setCurrentValue(name, std::move(newValue)) || changed;
        }
    }
    for (const EditionError& error : refused)
        EditionReport::error(error);
    // The other branch is also reached when every tag was refused. editorWasEdited() acts only on
    // an editor held back after a failed write, so otherwise it does nothing.
    if (changed)
        didChange();
    else
        // Applying again what a failed write left to write retries it.
        EditionManager::shared().editorWasEdited(selfRef<TagEditor>());
}

// Queues tags for writing although their values stay the same. Tags that may not be written are
// passed over without a report, unlike in applyValues().
void TagEditor::forceValues(const std::vector<tagwright::TagName>& names) {
    if (names.empty() || refusesEdits()) return;
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        for (const tagwright::TagName& name : names) {
            if (writableTagItem(name)) changed = m_storage.forceValue(name) || changed;
        }
    }
    // Nothing a table shows has changed, but the editor has something to write.
    if (changed) EditionManager::shared().editorDidChange(selfRef<TagEditor>());
}

void TagEditor::editDate(const DateEdition& edition, const std::vector<tagwright::TagName>& names) {
    if (names.empty() || refusesEdits()) return;
    // The new dates are gathered first and applied together, so one date edit posts at most one
    // change notification.
    std::vector<std::pair<tagwright::TagName, TagEditValue>> values;
    for (const tagwright::TagName& name : names) {
        const tagwright::TagItem* item = writableTagItem(name);
        if (!item) {
            EditionReport::error(
                EditionError(EditionError::Code::tagNotWritable, storageSource().url, name.rawValue()));
            continue;
        }
        // Starts from the current value, so a second shift adds to an earlier one that is not yet
        // written.
        const DateEditingResult result = editedDate(edition, *item, currentValue(name));
        switch (result.kind) {
        case DateEditingResult::Kind::unchanged:
            break;
        case DateEditingResult::Kind::value:
            values.emplace_back(name, result.text);
            break;
        case DateEditingResult::Kind::remove:
            values.emplace_back(name, TagValueClear{});
            break;
        case DateEditingResult::Kind::restore:
            values.emplace_back(name, TagValueRestore{});
            break;
        case DateEditingResult::Kind::refused:
            // For a refusal the result's text is the reason, not a date.
            EditionReport::error(EditionError(EditionError::Code::valueRefused, storageSource().url,
                                              name.rawValue(), result.text));
            break;
        }
    }
    // If no tag yielded an edit the list is empty, and applyValues() returns at once.
    applyValues(values);
}

std::optional<Coordinate> TagEditor::gpsCoordinate() const {
    std::lock_guard lock(m_mutex);
    // Reads the storage directly, because the lock is already held and the editor's own
    // currentValue() would take it again.
    const auto value = [&](const char* key) {
        return m_storage.currentValue(tagwright::TagName("GPS", key));
    };
    std::optional<double> latitude = number(value("GPSLatitude"));
    std::optional<double> longitude = number(value("GPSLongitude"));
    if (!latitude || !longitude) return std::nullopt;
    // The EXIF values are unsigned; the references give the hemisphere.
    const std::optional<std::string> latitudeRef = value("GPSLatitudeRef");
    const std::optional<std::string> longitudeRef = value("GPSLongitudeRef");
    // Taking the absolute value first keeps a value that is already negative from turning
    // positive: with "S", both 33.9 and -33.9 give -33.9. Without a recognised reference the value
    // keeps its own sign.
    if (latitudeRef && (*latitudeRef == "S" || *latitudeRef == "South")) latitude = -std::fabs(*latitude);
    if (longitudeRef && (*longitudeRef == "W" || *longitudeRef == "West")) longitude = -std::fabs(*longitude);

    Coordinate coordinate{*latitude, *longitude, std::nullopt};
    // Altitude is optional: if it is missing or unreadable, the coordinate is still returned
    // without it.
    if (const std::optional<double> altitude = number(value("GPSAltitude"))) {
        const std::optional<std::string> altitudeRef = value("GPSAltitudeRef");
        // Reference "1" means below sea level, so 12 becomes -12.
        coordinate.altitude = altitudeRef && *altitudeRef == "1" ? -std::fabs(*altitude) : *altitude;
    }
    if (!coordinate.isValid()) return std::nullopt;
    return coordinate;
}

std::optional<TextLocation> TagEditor::iptcTextLocation() const {
    std::lock_guard lock(m_mutex);
    const std::vector<tagwright::TagName>& names = iptcLocationTagNames();
    TextLocation location;
    // Fields are matched to iptcLocationTagNames() by position, so a change of order in one must
    // be made in the other. The loop stops at the shorter of the two.
    std::optional<std::string>* fields[] = {&location.sublocation, &location.city, &location.state,
                                            &location.country, &location.countryCode};
    for (size_t index = 0; index < names.size() && index < std::size(fields); ++index)
        *fields[index] = m_storage.currentValue(names[index]);
    if (location.isEmpty()) return std::nullopt;
    return location;
}

int TagEditor::exifOrientation() const {
    std::lock_guard lock(m_mutex);
    return orientation(m_storage.currentValue(orientationName()));
}

int TagEditor::originalOrientationValue() const {
    std::lock_guard lock(m_mutex);
    return orientation(m_storage.originalValue(orientationName()));
}

// The orientation after one more turn or mirror of what is shown, indexed by the orientation before (1-8).
// Orientation n maps the stored image to the shown one; a further operation O gives the orientation
// whose map is O after n.
constexpr int rotateRightTable[8] = {6, 7, 8, 5, 2, 3, 4, 1};
// The inverse of rotateRightTable: a right turn takes 1 to 6, and here 6 leads back to 1.
constexpr int rotateLeftTable[8] = {8, 5, 6, 7, 4, 1, 2, 3};
// Each mirror undoes itself: 1 goes to 2 and 2 to 1.
constexpr int horizontalFlipTable[8] = {2, 1, 4, 3, 6, 5, 8, 7};
// Equals a horizontal flip and two right turns: 1 goes to 2, then 7, then 4.
constexpr int verticalFlipTable[8] = {4, 3, 2, 1, 8, 7, 6, 5};

// Orientations count from 1 and the table from 0: at orientation 6, a right turn reads entry 5 and
// stores "3". Only the tag is edited, and it waits for a flush like other edits.
void TagEditor::composeOrientation(const int (&table)[8]) {
    const int next = table[exifOrientation() - 1];
    setValue(orientationName(), std::to_string(next));
}

void TagEditor::rotateRightExifOrientation() {
    composeOrientation(rotateRightTable);
}

void TagEditor::rotateLeftExifOrientation() {
    composeOrientation(rotateLeftTable);
}

void TagEditor::horizontalFlipExifOrientation() {
    composeOrientation(horizontalFlipTable);
}

void TagEditor::verticalFlipExifOrientation() {
    composeOrientation(verticalFlipTable);
}

bool TagEditor::oneOrMoreExifGPSTagsAreEdited() const {
    std::lock_guard lock(m_mutex);
    for (const tagwright::TagName& name : m_storage.editedTagNames()) {
        if (name.streamText() == "GPS") return true;
    }
    return false;
}

bool TagEditor::hasOneOrMoreExifGPSLocationValues() const {
    std::lock_guard lock(m_mutex);
    for (const tagwright::TagName& name : locationTagNames()) {
        // Location names of other groups do not count, only those of the GPS group.
        if (name.streamText() == "GPS" && m_storage.currentValue(name)) return true;
    }
    return false;
}

std::vector<std::pair<tagwright::TagName, std::optional<std::string>>> TagEditor::unwrittenValues() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<tagwright::TagName, std::optional<std::string>>> values;
    // A cleared tag is listed with no value, which the writer turns into a removal.
    for (const tagwright::TagName& name : m_storage.unwrittenTagNames())
        values.emplace_back(name, m_storage.currentValue(name));
    return values;
}

// The values are those the file was found to hold, which can differ from the ones sent: if "1.50"
// was stored as "1.5", then "1.5" arrives here.
void TagEditor::didWriteValues(
    const std::vector<std::pair<tagwright::TagName, std::optional<std::string>>>& values) {
    {
        std::lock_guard lock(m_mutex);
        m_storage.acceptWrittenValues(values);
    }
    postChange();
}

std::string TagEditor::fileIdentity() const {
    std::lock_guard lock(m_mutex);
    return m_storage.fileIdentity();
}

// The next write passes this identity on as the state in which it expects the file. No value
// changes, so nothing is posted.
void TagEditor::didWriteFile(std::string identity) {
    std::lock_guard lock(m_mutex);
    m_storage.setFileIdentity(std::move(identity));
}

void TagEditor::didChange() {
    // The manager is told first, so the editor is already waiting to be written when the
    // notification goes out.
    EditionManager::shared().editorDidChange(selfRef<TagEditor>());
    postChange();
}

void TagEditor::postChange() {
    foundation::NotificationCenter::defaultCenter().post(didChangeValuesNotification, selfRef());
}

} // namespace ledgerine
