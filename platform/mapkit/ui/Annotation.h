#pragma once

#include <mapkit/Forward.h>
#include <mapkit/LocationCoordinate2D.h>

#include <foundation/Object.h>

#include <optional>
#include <string>

namespace mapkit {

// Something a map shows at a place. Maps hold annotations by identity: removing one removes that object.
class Annotation : public foundation::Object {
    VL_OBJECT(Annotation, foundation::Object)
public:
    virtual LocationCoordinate2D coordinate() const = 0;
    // None: the map shows no callout text.
    virtual std::optional<std::string> title() const { return std::nullopt; }
    virtual std::optional<std::string> subtitle() const { return std::nullopt; }

protected:
    Annotation() = default;
};

// A plain annotation whose place and texts are set directly.
class PointAnnotation : public Annotation {
    VL_OBJECT(PointAnnotation, Annotation)
public:
    LocationCoordinate2D coordinate() const override { return m_coordinate; }
    void setCoordinate(LocationCoordinate2D coordinate) { m_coordinate = coordinate; }
    std::optional<std::string> title() const override { return m_title; }
    void setTitle(std::optional<std::string> title) { m_title = std::move(title); }
    std::optional<std::string> subtitle() const override { return m_subtitle; }
    void setSubtitle(std::optional<std::string> subtitle) { m_subtitle = std::move(subtitle); }

protected:
    PointAnnotation() = default;
    explicit PointAnnotation(LocationCoordinate2D coordinate) : m_coordinate(coordinate) {}

private:
    LocationCoordinate2D m_coordinate;
    std::optional<std::string> m_title;
    std::optional<std::string> m_subtitle;
};

} // namespace mapkit
