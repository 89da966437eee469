/*
 * Holds the data one map annotation shows and builds its subtitle text from the optional date on
 * each request, keeping no formatted copy.
 */
#include <VelloranForPhotos/maps/TitledMapAnnotation.h>

#include <VelloranForPhotos/kit/VlDateFormatter.h>

#include <ledgerine/model/TagEditor.h>

namespace velloran {

// The coordinate is stored as given, not derived from the location, so the caller must keep the
// two in step.
TitledMapAnnotation::TitledMapAnnotation(foundation::Ref<ledgerine::TagEditor> editor,
                                         std::optional<foundation::Date> dateTime,
                                         std::optional<mapkit::Location> location, std::string filename,
                                         mapkit::LocationCoordinate2D coordinate)
    : m_editor(std::move(editor)), m_dateTime(dateTime), m_location(std::move(location)),
      m_filename(std::move(filename)), m_coordinate(coordinate) {}

std::optional<std::string> TitledMapAnnotation::subtitle() const {
    // The explicit string makes an optional that holds a value; `return {}` would yield none
    // instead.
    if (!m_dateTime) return std::string();
    auto formatter = foundation::make<VlDateFormatter>();
    formatter->setDateStyle(foundation::DateFormatter::Style::medium);
    formatter->setTimeStyle(foundation::DateFormatter::Style::medium);
    return formatter->string(*m_dateTime);
}

} // namespace velloran
