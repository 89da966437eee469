#pragma once

#include <ledgerine/Forward.h>

#include <mapkit/Location.h>
#include <mapkit/ui/Annotation.h>

#include <foundation/Date.h>

#include <optional>
#include <string>
#include <string_view>

namespace velloran {

// One file's place on a map: the file name as title and its date and time as subtitle, with whether
// the file is selected.
class TitledMapAnnotation : public mapkit::Annotation {
    VL_OBJECT(TitledMapAnnotation, mapkit::Annotation)
public:
    static std::string_view defaultIdentifier() { return staticClassName(); }

    const foundation::Ref<ledgerine::TagEditor>& editor() const { return m_editor; }
    const std::optional<foundation::Date>& dateTime() const { return m_dateTime; }
    const std::optional<mapkit::Location>& location() const { return m_location; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    const std::string& filename() const { return m_filename; }
    void setFilename(std::string filename) { m_filename = std::move(filename); }
    mapkit::LocationCoordinate2D coordinate() const override { return m_coordinate; }
    void setCoordinate(mapkit::LocationCoordinate2D coordinate) { m_coordinate = coordinate; }

    // The file name as it stands.
    std::optional<std::string> title() const override { return m_filename; }
    // The date and time in the medium styles; the empty text (not none) without a date.
    std::optional<std::string> subtitle() const override;

protected:
    TitledMapAnnotation(foundation::Ref<ledgerine::TagEditor> editor,
                        std::optional<foundation::Date> dateTime, std::optional<mapkit::Location> location,
                        std::string filename, mapkit::LocationCoordinate2D coordinate);

private:
    foundation::Ref<ledgerine::TagEditor> m_editor;
    std::optional<foundation::Date> m_dateTime;
    std::optional<mapkit::Location> m_location;
    bool m_selected{false};
    std::string m_filename;
    mapkit::LocationCoordinate2D m_coordinate;
};

} // namespace velloran
