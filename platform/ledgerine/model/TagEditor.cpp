#include "TagEditor.h"

#include <ledgerine/model/EditionManager.h>

#include <foundation/NotificationCenter.h>

#include <tagwright/TagItem.h>

#include <charconv>
#include <cmath>

namespace ledgerine {

namespace {

const tagwright::TagName& orientationName() {
    return tagwright::TagItem::itemEXIFOrientation().name();
}

std::optional<double> number(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    double value = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    const auto [rest, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || rest != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

int orientation(const std::optional<std::string>& text) {
    const std::optional<double> value = number(text);
    if (!value || *value < 1 || *value > 8 || *value != std::floor(*value)) return 1;
    return static_cast<int>(*value);
}

} // namespace

TagEditor::TagEditor(TagStorageSource source, TagStorage storage)
    : m_source(std::move(source)), m_storage(std::move(storage)) {}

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
        for (const auto& [name, value] : values)
            changed = m_storage.setCurrentValue(name, value) || changed;
    }
    if (changed) {
        EditionManager::shared().editorDidChange(selfRef<TagEditor>());
        postChange();
    }
}

void TagEditor::restoreOriginalValue(const tagwright::TagName& name) {
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        changed = m_storage.restoreOriginalValue(name);
    }
    if (changed) {
        EditionManager::shared().editorDidChange(selfRef<TagEditor>());
        postChange();
    }
}

std::optional<Coordinate> TagEditor::gpsCoordinate() const {
    std::lock_guard lock(m_mutex);
    const auto value = [&](const char* key) {
        return m_storage.currentValue(tagwright::TagName("GPS", key));
    };
    std::optional<double> latitude = number(value("GPSLatitude"));
    std::optional<double> longitude = number(value("GPSLongitude"));
    if (!latitude || !longitude) return std::nullopt;
    // The EXIF values are unsigned; the references give the hemisphere.
    const std::optional<std::string> latitudeRef = value("GPSLatitudeRef");
    const std::optional<std::string> longitudeRef = value("GPSLongitudeRef");
    if (latitudeRef && (*latitudeRef == "S" || *latitudeRef == "South")) latitude = -std::fabs(*latitude);
    if (longitudeRef && (*longitudeRef == "W" || *longitudeRef == "West")) longitude = -std::fabs(*longitude);

    Coordinate coordinate{*latitude, *longitude, std::nullopt};
    if (const std::optional<double> altitude = number(value("GPSAltitude"))) {
        const std::optional<std::string> altitudeRef = value("GPSAltitudeRef");
        coordinate.altitude = altitudeRef && *altitudeRef == "1" ? -std::fabs(*altitude) : *altitude;
    }
    if (!coordinate.isValid()) return std::nullopt;
    return coordinate;
}

std::optional<TextLocation> TagEditor::iptcTextLocation() const {
    std::lock_guard lock(m_mutex);
    const std::vector<tagwright::TagName>& names = iptcLocationTagNames();
    TextLocation location;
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
constexpr int rotateLeftTable[8] = {8, 5, 6, 7, 4, 1, 2, 3};
constexpr int horizontalFlipTable[8] = {2, 1, 4, 3, 6, 5, 8, 7};
constexpr int verticalFlipTable[8] = {4, 3, 2, 1, 8, 7, 6, 5};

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
        if (name.streamText() == "GPS" && m_storage.currentValue(name)) return true;
    }
    return false;
}

std::vector<std::pair<tagwright::TagName, std::optional<std::string>>> TagEditor::unwrittenValues() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<tagwright::TagName, std::optional<std::string>>> values;
    for (const tagwright::TagName& name : m_storage.unwrittenTagNames())
        values.emplace_back(name, m_storage.currentValue(name));
    return values;
}

void TagEditor::didWriteValues(const std::vector<tagwright::TagName>& names) {
    {
        std::lock_guard lock(m_mutex);
        m_storage.acceptCurrentValues(names);
    }
    postChange();
}

void TagEditor::postChange() {
    foundation::NotificationCenter::defaultCenter().post(didChangeValuesNotification, selfRef());
}

} // namespace ledgerine
