#include <mapkit/ui/MapView.h>

#include <mapkit/ui/Annotation.h>
#include <mapkit/ui/AnnotationView.h>
#include <mapkit/ui/MarkerAnnotationView.h>

#include <graphics/AttributedString.h>
#include <graphics/Font.h>
#include <graphics/GraphicsContext.h>
#include <graphics/Path.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace mapkit {

namespace {
constexpr int maximumGraticuleLines = 8;
constexpr double metresPerDegree = 111'320;

bool isSatelliteLike(MapType type) {
    switch (type) {
    case MapType::standard:
    case MapType::mutedStandard:
        return false;
    case MapType::satellite:
    case MapType::hybrid:
    case MapType::satelliteFlyover:
    case MapType::hybridFlyover:
        return true;
    }
    return false;
}

graphics::Color textColor(MapType type) {
    return isSatelliteLike(type) ? graphics::Color::whiteColor() : graphics::Color::rgb8(70, 70, 70);
}

graphics::AttributedString label(const std::string& text, double size, MapType type,
                                 graphics::FontWeight weight = graphics::FontWeight::regular) {
    graphics::TextAttributes attributes;
    attributes.font = graphics::Font::systemFont(size, weight);
    attributes.foregroundColor = textColor(type);
    return graphics::AttributedString(text, attributes);
}

// "12.5°N": as many decimals as the step needs.
std::string degreesText(double value, double step, char positive, char negative) {
    int decimals = step >= 1 ? 0 : std::min(5, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    double magnitude = std::abs(value);
    if (magnitude < step / 1000) magnitude = 0;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f\u00b0%c", decimals, magnitude,
                  magnitude == 0 ? ' ' : (value > 0 ? positive : negative));
    std::string text(buffer);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string distanceText(double metres) {
    char buffer[32];
    if (metres >= 1000)
        std::snprintf(buffer, sizeof buffer, "%g km", metres / 1000);
    else
        std::snprintf(buffer, sizeof buffer, "%g m", metres);
    return buffer;
}

// The largest 1, 2 or 5 times a power of ten not above the value.
double roundDown125(double value) {
    double power = std::pow(10, std::floor(std::log10(value)));
    for (double factor : {5.0, 2.0, 1.0}) {
        if (factor * power <= value) return factor * power;
    }
    return power;
}
} // namespace

double MapView::graticuleStep(double delta) {
    if (!std::isfinite(delta) || delta <= 0) return 90;
    for (int exponent = -5; exponent <= 0; ++exponent) {
        for (double factor : {1.0, 2.0, 5.0}) {
            double step = factor * std::pow(10, exponent);
            if (delta / step <= maximumGraticuleLines) return step;
        }
    }
    // Past five degrees the steps divide the circle.
    for (double step : {10.0, 15.0, 30.0, 45.0}) {
        if (delta / step <= maximumGraticuleLines) return step;
    }
    return 90;
}

graphics::Color MapView::backdropColor(MapType type) {
    switch (type) {
    case MapType::standard:
        return graphics::Color::rgb8(170, 211, 223);
    case MapType::mutedStandard:
        return graphics::Color::rgb8(214, 222, 226);
    case MapType::satellite:
    case MapType::satelliteFlyover:
        return graphics::Color::rgb8(24, 52, 71);
    case MapType::hybrid:
    case MapType::hybridFlyover:
        return graphics::Color::rgb8(30, 60, 64);
    }
    return graphics::Color::rgb8(170, 211, 223);
}

graphics::Color MapView::graticuleColor(MapType type) {
    return isSatelliteLike(type) ? graphics::Color::whiteColor().withAlphaComponent(0.35)
                                 : graphics::Color::rgb8(255, 255, 255, 0.8);
}

void MapView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    context.setFillColor(backdropColor(m_mapType));
    context.fill(bounds());
    if (bounds().isEmpty()) return;
    drawGraticule(context);
    drawAnnotations(context);
    drawOrnaments(context);
}

void MapView::drawGraticule(graphics::GraphicsContext& context) const {
    auto b = bounds();
    const auto& c = m_region.center;
    const auto& s = m_region.span;
    bool labels = m_mapType != MapType::satellite && m_mapType != MapType::satelliteFlyover;

    double latStep = graticuleStep(s.latitudeDelta);
    long firstLat = static_cast<long>(std::ceil((c.latitude - s.latitudeDelta / 2) / latStep));
    long lastLat = static_cast<long>(std::floor((c.latitude + s.latitudeDelta / 2) / latStep));
    for (long k = firstLat; k <= lastLat; ++k) {
        double latitude = k * latStep;
        if (std::abs(latitude) > 90) continue;
        double y = convertCoordinateToPoint({latitude, c.longitude}, this).y;
        context.setStrokeColor(graticuleColor(m_mapType));
        context.setLineWidth(k == 0 ? 2 : 1);
        context.strokeLine({b.minX(), y}, {b.maxX(), y});
        if (labels)
            context.drawString(label(degreesText(latitude, latStep, 'N', 'S'), 9, m_mapType),
                               {b.minX() + 3, y + 2});
    }

    double lonStep = graticuleStep(s.longitudeDelta);
    long firstLon = static_cast<long>(std::ceil((c.longitude - s.longitudeDelta / 2) / lonStep));
    long lastLon = static_cast<long>(std::floor((c.longitude + s.longitudeDelta / 2) / lonStep));
    for (long k = firstLon; k <= lastLon; ++k) {
        double longitude = k * lonStep;
        double x = b.minX() + ((longitude - c.longitude) / s.longitudeDelta + 0.5) * b.width();
        double wrapped = wrappedLongitude(longitude);
        context.setStrokeColor(graticuleColor(m_mapType));
        context.setLineWidth(std::abs(wrapped) < lonStep / 1000 ? 2 : 1);
        context.strokeLine({x, b.minY()}, {x, b.maxY()});
        if (labels)
            context.drawString(label(degreesText(wrapped, lonStep, 'E', 'W'), 9, m_mapType),
                               {x + 3, b.minY() + 3});
    }
    context.setLineWidth(1);
}

void MapView::drawAnnotations(graphics::GraphicsContext& context) const {
    std::vector<std::pair<Ref<Annotation>, Ref<AnnotationView>>> shown;
    for (const auto& annotation : m_annotations) {
        auto view = viewFor(annotation);
        if (view && !view->isHidden()) shown.emplace_back(annotation, view);
    }
    // Higher priorities on top; the selected one above all.
    std::stable_sort(shown.begin(), shown.end(), [this](const auto& a, const auto& b) {
        auto selected = m_selected.lock();
        if ((a.first == selected) != (b.first == selected)) return b.first == selected;
        return a.second->displayPriority() < b.second->displayPriority();
    });
    for (const auto& [annotation, view] : shown) {
        auto frame = view->frame();
        context.saveGState();
        context.translateBy(frame.x(), frame.y());
        view->displayHierarchy(context);
        context.restoreGState();

        auto* marker = dynamic_cast<MarkerAnnotationView*>(view.get());
        if (!marker) continue;
        double y = frame.y() + frame.height() * 0.6;
        if (marker->titleVisibility() != FeatureVisibility::hidden) {
            if (auto title = annotation->title(); title && !title->empty()) {
                context.drawString(label(*title, 11, m_mapType, graphics::FontWeight::semibold),
                                   {frame.maxX() + 2, y});
                y -= 13;
            }
        }
        if (marker->subtitleVisibility() != FeatureVisibility::hidden) {
            if (auto subtitle = annotation->subtitle(); subtitle && !subtitle->empty())
                context.drawString(label(*subtitle, 9, m_mapType), {frame.maxX() + 2, y});
        }
    }
}

void MapView::drawOrnaments(graphics::GraphicsContext& context) const {
    auto b = bounds();
    auto ink = textColor(m_mapType);
    if (m_showsScale) {
        double metresPerPoint = m_region.span.longitudeDelta * metresPerDegree *
                                std::cos(m_region.center.latitude * M_PI / 180) / b.width();
        if (metresPerPoint > 0 && std::isfinite(metresPerPoint)) {
            double metres = roundDown125(metresPerPoint * std::min(80.0, b.width() / 3));
            double length = metres / metresPerPoint;
            graphics::Point start{b.midX() - length / 2, b.minY() + 20};
            context.setStrokeColor(ink);
            context.setLineWidth(2);
            context.strokeLine(start, start.offsetBy(length, 0));
            context.strokeLine(start, start.offsetBy(0, 5));
            context.strokeLine(start.offsetBy(length, 0), start.offsetBy(length, 5));
            context.setLineWidth(1);
            context.drawString(label(distanceText(metres), 9, m_mapType), start.offsetBy(3, 4));
        }
    }
    if (m_showsCompass) {
        graphics::Rect dial{b.maxX() - 36, b.maxY() - 36, 28, 28};
        context.setFillColor(graphics::Color::whiteColor().withAlphaComponent(0.85));
        context.fillEllipse(dial);
        graphics::Path needle;
        needle.moveTo({dial.midX(), dial.maxY() - 4});
        needle.lineTo({dial.midX() - 4, dial.midY()});
        needle.lineTo({dial.midX() + 4, dial.midY()});
        needle.close();
        context.setFillColor(graphics::Color::systemRedColor());
        context.fillPath(needle);
        context.drawString(label("N", 8, MapType::standard, graphics::FontWeight::bold),
                           {dial.midX() - 3, dial.minY() + 3});
    }
    if (m_showsZoomControls) {
        graphics::Rect plus{b.maxX() - 30, b.minY() + 34, 22, 22};
        graphics::Rect minus{b.maxX() - 30, b.minY() + 10, 22, 22};
        for (const auto& [box, sign] : {std::pair{plus, true}, std::pair{minus, false}}) {
            context.setFillColor(graphics::Color::whiteColor().withAlphaComponent(0.85));
            context.fillRoundedRect(box, 4, 4);
            context.setStrokeColor(graphics::Color::rgb8(70, 70, 70));
            context.setLineWidth(2);
            context.strokeLine({box.minX() + 6, box.midY()}, {box.maxX() - 6, box.midY()});
            if (sign) context.strokeLine({box.midX(), box.minY() + 6}, {box.midX(), box.maxY() - 6});
        }
        context.setLineWidth(1);
    }
}

} // namespace mapkit
