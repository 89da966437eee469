/*
 * Paints the map in one pass and picks its colours and graticule step. MapView::draw builds a
 * projection from the region and bounds, which places the world, the graticule and the names. Text
 * shares one LabelSpace: ornaments and annotations reserve their boxes first, then graticule
 * labels and place names claim what is left, so the order of these calls decides which labels
 * survive. Boxes are measured before painting and reused for it. A draw without the atlas still
 * shows backdrop, graticule, annotations and ornaments, and asks for the atlas so that a later
 * draw can add the rest.
 */
#include <mapkit/ui/MapView.h>

#include <mapkit/WebMercator.h>
#include <mapkit/WorldAtlas.h>
#include <mapkit/ui/Annotation.h>
#include <mapkit/ui/AnnotationView.h>
#include <mapkit/ui/AtlasPainter_p.h>
#include <mapkit/ui/MapLabels_p.h>
#include <mapkit/ui/MapProjection_p.h>
#include <mapkit/ui/MarkerAnnotationView.h>

#include <graphics/AttributedString.h>
#include <graphics/Font.h>
#include <graphics/GraphicsContext.h>
#include <graphics/Path.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace mapkit {

namespace {
// Caps the span divided by the step, not the lines themselves: a 16 degree view with step 2 that
// starts on a multiple of 2 shows nine.
constexpr int maximumGraticuleLines = 8;
// Holds at the equator; ornamentsOf multiplies by the cosine of the latitude elsewhere.
constexpr double metresPerDegree = 111'320;
// Labels keep this far from the map's edges.
constexpr double labelInset = 2;

bool isImagery(MapType type) {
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
    // A value outside the enumerators counts as a drawn map, so it follows the dark appearance
    // too.
    return false;
}

// Satellite views are pictures without writing; hybrid ones add the names back.
bool showsLabels(MapType type) {
    return type != MapType::satellite && type != MapType::satelliteFlyover;
}

bool mapInDarkAppearance() {
    return graphics::currentAppearance() == graphics::Appearance::dark;
}

// Shared by the labels, the place dots and the scale bar, so a change here recolours them
// together.
graphics::Color textColor(MapType type) {
    // The drawn maps take the dark appearance; imagery is the same picture in both.
    if (mapInDarkAppearance() && !isImagery(type))
        return type == MapType::mutedStandard ? graphics::Color::rgb8(150, 150, 150)
                                              : graphics::Color::rgb8(205, 205, 205);
    switch (type) {
    case MapType::standard:
        return graphics::Color::rgb8(70, 70, 70);
    case MapType::mutedStandard:
        return graphics::Color::rgb8(120, 120, 120);
    case MapType::satellite:
    case MapType::hybrid:
    case MapType::satelliteFlyover:
    case MapType::hybridFlyover:
        return graphics::Color::whiteColor();
    }
    return graphics::Color::rgb8(70, 70, 70);
}

// Puts font and colour into the string itself, so that measuredSize and drawLabel work from the
// same attributes.
graphics::AttributedString label(const std::string& text, double size, MapType type,
                                 graphics::FontWeight weight = graphics::FontWeight::regular) {
    graphics::TextAttributes attributes;
    attributes.font = graphics::Font::systemFont(size, weight);
    attributes.foregroundColor = textColor(type);
    return graphics::AttributedString(text, attributes);
}

// Drawn where it was measured, so that the box a label claimed is the box it covers.
void drawLabel(graphics::GraphicsContext& context, const graphics::AttributedString& text,
               const graphics::Rect& box) {
    context.drawString(text, box, graphics::DrawingOptions::usesLineFragmentOrigin);
}

// "12.5°N": as many decimals as the step needs.
std::string degreesText(double value, double step, char positive, char negative) {
    // Step 0.5 gives 1 decimal; step 0.02 has a negated logarithm of about 1.7 and gives 2. The
    // 1e-9 keeps a step of 0.1, whose logarithm may come out a hair past 1, from gaining a second
    // decimal.
    int decimals = step >= 1 ? 0 : std::min(5, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    double magnitude = std::abs(value);
    // So far below the step, a value is rounding residue; as an exact zero it gets no hemisphere
    // letter.
    if (magnitude < step / 1000) magnitude = 0;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f\u00b0%c", decimals, magnitude,
                  magnitude == 0 ? ' ' : (value > 0 ? positive : negative));
    std::string text(buffer);
    // Zero has a space in place of its letter; trimmed, it reads "0°".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// %g drops trailing zeros, so lengths from roundDown125 read "2 km", "500 m" or "0.5 m".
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
    // The value must be finite and above zero for the logarithm. For 350 the power is 100; 500 is
    // too large, so the result is 200.
    double power = std::pow(10, std::floor(std::log10(value)));
    for (double factor : {5.0, 2.0, 1.0}) {
        if (factor * power <= value) return factor * power;
    }
    // Reached only when rounding leaves the power itself a hair above the value.
    return power;
}

// MARK: The world

void drawWorld(graphics::GraphicsContext& context, const WorldAtlas& atlas, const MapProjection& projection,
               MapType type) {
    // The visible span of longitude picks the level of detail, and with it the width of the
    // borders below.
    auto scale = WorldAtlas::scaleFor(projection.visibleLongitudeDelta());
    const auto& layer = atlas.layer(scale);
    AtlasPainter painter(projection);
    auto land = painter.landPath(layer);
    if (!land.isEmpty()) {
        context.setFillColor(MapView::landColor(type));
        context.fillPath(land);
    }
    // Borders come after the land, whose fill would otherwise paint over them.
    auto borders = painter.borderPath(layer);
    if (!borders.isEmpty()) {
        context.setStrokeColor(MapView::borderColor(type));
        context.strokePath(borders, scale == WorldAtlas::Scale::large ? 1.2 : 0.8);
    }
}

// MARK: The graticule

struct GraticuleLine {
    // Degrees for the label to print; a meridian's are already wrapped.
    double value;
    // Where it crosses the view: a y for a parallel, an x for a meridian.
    double at;
    // The equator or the zero meridian, drawn twice as wide.
    bool isMain;
};

// Also hands back the step, which the labels need for their decimals. From 12.3 to 47 degrees the
// step is 5 and k runs from 3 to 9, which gives the parallels 15 to 45.
std::vector<GraticuleLine> parallels(const MapProjection& projection, double& step) {
    double south = WebMercator::latitude(projection.minY()), north = WebMercator::latitude(projection.maxY());
    step = MapView::graticuleStep(north - south);
    std::vector<GraticuleLine> lines;
    for (auto k = static_cast<long>(std::ceil(south / step));
         k <= static_cast<long>(std::floor(north / step)); ++k) {
        // Multiplying a whole k avoids the drift that adding a step such as 0.1 over and over
        // would build up, and makes k == 0 an exact test for the equator.
        double latitude = static_cast<double>(k) * step;
        // Web Mercator stretches without limit towards the poles, so parallels past its cut-off
        // have no place on the map.
        if (std::abs(latitude) > WebMercator::maximumLatitude) continue;
        lines.push_back({latitude, projection.point(0, WebMercator::y(latitude)).y, k == 0});
    }
    return lines;
}

std::vector<GraticuleLine> meridians(const MapProjection& projection, double& step) {
    step = MapView::graticuleStep(projection.visibleLongitudeDelta());
    double west = WebMercator::longitude(projection.minX()), east = WebMercator::longitude(projection.maxX());
    std::vector<GraticuleLine> lines;
    for (auto k = static_cast<long>(std::ceil(west / step)); k <= static_cast<long>(std::floor(east / step));
         ++k) {
        double longitude = static_cast<double>(k) * step;
        // The line's position uses the unwrapped longitude and its label the wrapped one: a line
        // at 190 stays there and reads 170°W.
        double wrapped = wrappedLongitude(longitude);
        // A full turn such as 360 is the zero meridian again, which k == 0 would miss; the
        // tolerance absorbs what wrapping leaves over.
        lines.push_back(
            {wrapped, projection.point(WebMercator::x(longitude), 0.5).x, std::abs(wrapped) < step / 1000});
    }
    return lines;
}

void drawGraticuleLines(graphics::GraphicsContext& context, const MapProjection& projection, MapType type) {
    const auto& b = projection.bounds();
    double step = 0;
    context.setStrokeColor(MapView::graticuleColor(type));
    for (const auto& line : parallels(projection, step)) {
        context.setLineWidth(line.isMain ? 2 : 1);
        context.strokeLine({b.minX(), line.at}, {b.maxX(), line.at});
    }
    for (const auto& line : meridians(projection, step)) {
        context.setLineWidth(line.isMain ? 2 : 1);
        context.strokeLine({line.at, b.minY()}, {line.at, b.maxY()});
    }
    // Strokes that set no width of their own, such as the rims of the place dots, rely on this.
    context.setLineWidth(1);
}

// Each where it always goes, left of its parallel or above the foot of its meridian; one that would
// overlap another label is left out.
void drawGraticuleLabels(graphics::GraphicsContext& context, const MapProjection& projection, MapType type,
                         LabelSpace& space) {
    const auto& b = projection.bounds();
    double step = 0;
    // Parallels claim first, so where both kinds meet in a corner the parallel's label stays and
    // the meridian's is dropped.
    for (const auto& line : parallels(projection, step)) {
        auto text = label(degreesText(line.value, step, 'N', 'S'), 9, type);
        graphics::Rect box({b.minX() + 3, line.at + 2}, measuredSize(text));
        if (space.claim(box)) drawLabel(context, text, box);
    }
    for (const auto& line : meridians(projection, step)) {
        auto text = label(degreesText(line.value, step, 'E', 'W'), 9, type);
        graphics::Rect box({line.at + 3, b.minY() + 3}, measuredSize(text));
        if (space.claim(box)) drawLabel(context, text, box);
    }
}

// MARK: Names

void drawPlaceNames(graphics::GraphicsContext& context, const WorldAtlas& atlas,
                    const MapProjection& projection, MapType type, LabelSpace& space) {
    auto ink = textColor(type);
    // These labels come with their boxes settled, so they are drawn below without another claim.
    auto labels = placeLabels(atlas, projection, space, ink);
    if (labels.empty()) return;
    context.setFillColor(ink);
    context.setStrokeColor(MapView::landColor(type));
    for (const auto& name : labels) {
        context.fillEllipse(name.dot);
        context.strokeEllipse(name.dot);
    }
    // Text follows in a second pass so that no dot covers a neighbour's name.
    for (const auto& name : labels)
        drawLabel(context, name.text, name.box);
}

// MARK: Annotations

// An annotation shown on the map, and the title and subtitle its marker writes beside it.
struct ShownAnnotation {
    Ref<Annotation> annotation;
    Ref<AnnotationView> view;
    std::optional<graphics::AttributedString> title;
    graphics::Rect titleBox;
    std::optional<graphics::AttributedString> subtitle;
    graphics::Rect subtitleBox;
};

// Gathers once what draw uses twice, to reserve boxes and then to paint. An annotation with no
// view or a hidden one is dropped here, so it takes no room from the labels.
std::vector<ShownAnnotation> shownAnnotations(const MapView& map) {
    std::vector<ShownAnnotation> shown;
    auto selected = map.selectedAnnotations();
    // Just the first of the selected annotations is treated as selected.
    auto isSelected = [&selected](const Ref<Annotation>& annotation) {
        return !selected.empty() && selected.front() == annotation;
    };
    for (const auto& annotation : map.annotations()) {
        auto view = map.viewFor(annotation);
        if (!view || view->isHidden()) continue;
        ShownAnnotation item{annotation, view, std::nullopt, {}, std::nullopt, {}};
        // Only marker views get text beside them; others show just what their own hierarchy draws.
        if (auto* marker = dynamic_cast<MarkerAnnotationView*>(view.get())) {
            auto frame = view->frame();
            // With a marker 40 high the title starts 24 above the frame's lower edge and the
            // subtitle 13 below that, at 11. Without a title the subtitle moves up into its place.
            double y = frame.y() + frame.height() * 0.6;
            if (marker->titleVisibility() != FeatureVisibility::hidden) {
                if (auto title = annotation->title(); title && !title->empty()) {
                    item.title = label(*title, 11, map.mapType(), graphics::FontWeight::semibold);
                    item.titleBox = graphics::Rect({frame.maxX() + 2, y}, measuredSize(*item.title));
                    y -= 13;
                }
            }
            if (marker->subtitleVisibility() != FeatureVisibility::hidden) {
                if (auto subtitle = annotation->subtitle(); subtitle && !subtitle->empty()) {
                    item.subtitle = label(*subtitle, 9, map.mapType());
                    item.subtitleBox = graphics::Rect({frame.maxX() + 2, y}, measuredSize(*item.subtitle));
                }
            }
        }
        shown.push_back(std::move(item));
    }
    // Higher priorities on top; the selected one above all.
    std::stable_sort(shown.begin(), shown.end(), [&](const ShownAnnotation& a, const ShownAnnotation& b) {
        // Ascending order, since later items paint over earlier ones. Selection is compared before
        // priority, and the stable sort keeps the map's own order among equals.
        if (isSelected(a.annotation) != isSelected(b.annotation)) return isSelected(b.annotation);
        return a.view->displayPriority() < b.view->displayPriority();
    });
    return shown;
}

void drawAnnotations(graphics::GraphicsContext& context, const std::vector<ShownAnnotation>& shown) {
    for (const auto& item : shown) {
        auto frame = item.view->frame();
        context.saveGState();
        // Lets the view draw from its own origin. The state is restored before the labels, whose
        // boxes are in the map's coordinates.
        context.translateBy(frame.x(), frame.y());
        item.view->displayHierarchy(context);
        context.restoreGState();
        if (item.title) drawLabel(context, *item.title, item.titleBox);
        if (item.subtitle) drawLabel(context, *item.subtitle, item.subtitleBox);
    }
}

// MARK: Ornaments

struct Ornaments {
    // An empty optional here means the ornament is not shown.
    std::optional<graphics::Rect> compass;
    // Set together with minus; drawOrnaments paints both or neither.
    std::optional<graphics::Rect> plus;
    std::optional<graphics::Rect> minus;
    // The scale bar: where it starts, its length and its text.
    std::optional<graphics::Point> scaleStart;
    double scaleLength{0};
    // Must hold a value whenever scaleStart does, because drawOrnaments checks only scaleStart
    // before reading it.
    std::optional<graphics::AttributedString> scaleText;
    graphics::Rect scaleTextBox;
    std::optional<graphics::AttributedString> attribution;
    graphics::Rect attributionBox;
};

// Lays the ornaments out without drawing, so that reserveOrnaments can keep labels off the same
// boxes. The attribution is included only when attributed is set, which draw does when it has an
// atlas.
Ornaments ornamentsOf(const MapView& map, const MapProjection& projection, bool attributed) {
    Ornaments o;
    auto b = map.bounds();
    auto type = map.mapType();
    if (map.showsScale()) {
        // A degree of longitude narrows towards the poles, so the bar is true for the latitude at
        // the map's centre. At latitude 60, 0.1 degrees across 400 points is 0.1 * 111320 * 0.5 /
        // 400, about 13.9 metres a point.
        double latitude = map.convertPointToCoordinate(b.center(), &map).latitude;
        double metresPerPoint = projection.visibleLongitudeDelta() * metresPerDegree *
                                std::cos(latitude * M_PI / 180) / b.width();
        // roundDown125 takes a logarithm, so a zero, negative or infinite ratio leaves the scale
        // out.
        if (metresPerPoint > 0 && std::isfinite(metresPerPoint)) {
            // The bar gets at most 80 points or a third of the width. In the example above 80
            // points are about 1113 metres, rounded down to 1000, so the bar is about 72 points
            // long and reads "1 km".
            double metres = roundDown125(metresPerPoint * std::min(80.0, b.width() / 3));
            o.scaleLength = metres / metresPerPoint;
            o.scaleStart = graphics::Point{b.midX() - o.scaleLength / 2, b.minY() + 20};
            o.scaleText = label(distanceText(metres), 9, type);
            o.scaleTextBox = graphics::Rect(o.scaleStart->offsetBy(3, 4), measuredSize(*o.scaleText));
        }
    }
    if (map.showsCompass()) o.compass = graphics::Rect{b.maxX() - 36, b.maxY() - 36, 28, 28};
    if (map.showsZoomControls()) {
        o.plus = graphics::Rect{b.maxX() - 30, b.minY() + 34, 22, 22};
        o.minus = graphics::Rect{b.maxX() - 30, b.minY() + 10, 22, 22};
    }
    if (attributed) {
        graphics::TextAttributes attributes;
        attributes.font = graphics::Font::systemFont(8);
        attributes.foregroundColor = textColor(type).withAlphaComponent(0.8);
        o.attribution = graphics::AttributedString(MapView::attribution, attributes);
        auto size = measuredSize(*o.attribution);
        // With zoom controls the text ends 38 points from the edge, 8 clear of the buttons, which
        // begin at 30.
        double right = b.maxX() - 4 - (o.plus ? 34 : 0);
        o.attributionBox = graphics::Rect({right - size.width, b.minY() + 3}, size);
    }
    return o;
}

// Has to run before the first claim; a label already placed would not give way to a later
// reservation.
void reserveOrnaments(LabelSpace& space, const Ornaments& o) {
    for (const auto& box : {o.compass, o.plus, o.minus})
        if (box) space.reserve(box->insetBy(-2, -2));
    if (o.scaleStart) {
        // The end ticks are 5 high; 2 points of margin above and below make 9.
        space.reserve(graphics::Rect(o.scaleStart->offsetBy(-2, -2), {o.scaleLength + 4, 9}));
        space.reserve(o.scaleTextBox);
    }
    if (o.attribution) space.reserve(o.attributionBox.insetBy(-2, -1));
}

void drawOrnaments(graphics::GraphicsContext& context, const Ornaments& o, MapType type) {
    if (o.scaleStart) {
        graphics::Point start = *o.scaleStart;
        context.setStrokeColor(textColor(type));
        context.setLineWidth(2);
        context.strokeLine(start, start.offsetBy(o.scaleLength, 0));
        context.strokeLine(start, start.offsetBy(0, 5));
        context.strokeLine(start.offsetBy(o.scaleLength, 0), start.offsetBy(o.scaleLength, 5));
        context.setLineWidth(1);
        drawLabel(context, *o.scaleText, o.scaleTextBox);
    }
    if (o.compass) {
        const auto& dial = *o.compass;
        context.setFillColor(graphics::Color::whiteColor().withAlphaComponent(0.85));
        context.fillEllipse(dial);
        // A fixed triangle from the dial's middle towards its maxY side; no heading enters into
        // it.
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
    if (o.plus && o.minus) {
        // Both signs share the horizontal stroke, and the flag adds the vertical one for plus.
        for (const auto& [box, sign] : {std::pair{*o.plus, true}, std::pair{*o.minus, false}}) {
            context.setFillColor(graphics::Color::whiteColor().withAlphaComponent(0.85));
            context.fillRoundedRect(box, 4, 4);
            context.setStrokeColor(graphics::Color::rgb8(70, 70, 70));
            context.setLineWidth(2);
            context.strokeLine({box.minX() + 6, box.midY()}, {box.maxX() - 6, box.midY()});
            if (sign) context.strokeLine({box.midX(), box.minY() + 6}, {box.midX(), box.maxY() - 6});
        }
        context.setLineWidth(1);
    }
    if (o.attribution) drawLabel(context, *o.attribution, o.attributionBox);
}

} // namespace

// Finds the smallest step that cuts the span into at most eight parts. 30 degrees rejects 2 (15
// parts) and takes 5 (6 parts); 360 takes 45, exactly 8. Wider spans get 90, as do zero, negative
// and non-finite ones.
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

// Shows wherever land does not cover it, and across the whole map while there is no atlas.
graphics::Color MapView::backdropColor(MapType type) {
    if (mapInDarkAppearance() && !isImagery(type))
        return type == MapType::mutedStandard ? graphics::Color::rgb8(40, 46, 52)
                                              : graphics::Color::rgb8(31, 46, 61);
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
    // The light standard colour stands in for a value outside the enumerators, as in landColor and
    // borderColor.
    return graphics::Color::rgb8(170, 211, 223);
}

// Also the rim of the place dots, which sets them off from what lies beneath.
graphics::Color MapView::landColor(MapType type) {
    if (mapInDarkAppearance() && !isImagery(type))
        return type == MapType::mutedStandard ? graphics::Color::rgb8(52, 52, 54)
                                              : graphics::Color::rgb8(58, 58, 60);
    switch (type) {
    case MapType::standard:
        return graphics::Color::rgb8(242, 239, 233);
    case MapType::mutedStandard:
        return graphics::Color::rgb8(238, 238, 235);
    case MapType::satellite:
    case MapType::satelliteFlyover:
        return graphics::Color::rgb8(62, 72, 58);
    case MapType::hybrid:
    case MapType::hybridFlyover:
        return graphics::Color::rgb8(66, 76, 60);
    }
    return graphics::Color::rgb8(242, 239, 233);
}

// Stroked straight over landColor, so the two need to stay distinct for each type and appearance.
graphics::Color MapView::borderColor(MapType type) {
    if (mapInDarkAppearance() && !isImagery(type))
        return type == MapType::mutedStandard ? graphics::Color::rgb8(84, 84, 86)
                                              : graphics::Color::rgb8(112, 100, 118);
    switch (type) {
    case MapType::standard:
        return graphics::Color::rgb8(176, 160, 180);
    case MapType::mutedStandard:
        return graphics::Color::rgb8(208, 208, 208);
    case MapType::satellite:
    case MapType::satelliteFlyover:
        return graphics::Color::rgb8(150, 150, 128);
    case MapType::hybrid:
    case MapType::hybridFlyover:
        return graphics::Color::rgb8(214, 204, 150);
    }
    return graphics::Color::rgb8(176, 160, 180);
}

// White either way; light drawn maps get the stronger 0.6 because their land is pale already.
graphics::Color MapView::graticuleColor(MapType type) {
    return isImagery(type) || mapInDarkAppearance() ? graphics::Color::whiteColor().withAlphaComponent(0.25)
                                                    : graphics::Color::rgb8(255, 255, 255, 0.6);
}

// Runs on each draw that finds no atlas, so repeats must cost little: a pending request or a
// failed load returns at once, and a failure is therefore not retried from here.
void MapView::startLoadingAtlas() {
    if (m_awaitingAtlas || WorldAtlas::sharedState() == WorldAtlas::SharedState::failed) return;
    // Set before the call: if the callback ran inside loadShared, setting it afterwards would
    // leave it true and block later requests.
    m_awaitingAtlas = true;
    // The weak reference lets the map be destroyed while the load is pending; the callback then
    // does nothing.
    WorldAtlas::loadShared([weak = weakSelf<MapView>()] {
        auto self = weak.lock();
        if (!self) return;
        self->m_awaitingAtlas = false;
        // Nothing is handed over here; the next draw fetches the atlas through WorldAtlas::shared.
        self->setNeedsDisplay();
    });
}

void MapView::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds();
    context.setFillColor(backdropColor(m_mapType));
    context.fill(b);
    // Stops before the projection and the divisions by the width in ornamentsOf.
    if (b.isEmpty()) return;
    MapProjection projection(m_region, b, isFlipped());
    auto atlas = WorldAtlas::shared();
    if (!atlas) startLoadingAtlas();
    if (atlas) drawWorld(context, *atlas, projection, m_mapType);
    drawGraticuleLines(context, projection, m_mapType);

    // What may not be covered goes first, then the graticule's labels, then as many names as fit.
    auto shown = shownAnnotations(*this);
    auto ornaments = ornamentsOf(*this, projection, atlas != nullptr);
    LabelSpace space(b.insetBy(labelInset, labelInset));
    reserveOrnaments(space, ornaments);
    for (const auto& item : shown) {
        space.reserve(item.view->frame());
        if (item.title) space.reserve(item.titleBox);
        if (item.subtitle) space.reserve(item.subtitleBox);
    }
    // Plain satellite views skip only the graticule's labels and place names; annotation titles
    // and ornaments still appear.
    if (showsLabels(m_mapType)) {
        drawGraticuleLabels(context, projection, m_mapType, space);
        if (atlas) drawPlaceNames(context, *atlas, projection, m_mapType, space);
    }
    // Annotations cover the names, and the ornaments come last so that a marker beneath them
    // cannot hide them.
    drawAnnotations(context, shown);
    drawOrnaments(context, ornaments, m_mapType);
}

} // namespace mapkit
