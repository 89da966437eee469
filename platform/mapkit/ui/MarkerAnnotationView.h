#pragma once

#include <mapkit/ui/AnnotationView.h>

#include <graphics/Color.h>

#include <optional>
#include <string>

namespace mapkit {

// A balloon marker whose tip stands on the coordinate, with a glyph inside; what a map draws for an
// annotation when its delegate gives no view. Its title and subtitle show beside it unless hidden.
class MarkerAnnotationView : public AnnotationView {
    VL_OBJECT(MarkerAnnotationView, AnnotationView)
public:
    static constexpr double markerWidth = 28;
    static constexpr double markerHeight = 40;

    // None: the system red.
    const std::optional<graphics::Color>& markerTintColor() const { return m_markerTintColor; }
    void setMarkerTintColor(std::optional<graphics::Color> color) { m_markerTintColor = std::move(color); }
    graphics::Color effectiveMarkerTintColor() const;
    const std::optional<graphics::Color>& glyphTintColor() const { return m_glyphTintColor; }
    void setGlyphTintColor(std::optional<graphics::Color> color) { m_glyphTintColor = std::move(color); }
    // A short text in the balloon instead of the dot.
    const std::optional<std::string>& glyphText() const { return m_glyphText; }
    void setGlyphText(std::optional<std::string> text) { m_glyphText = std::move(text); }
    FeatureVisibility titleVisibility() const { return m_titleVisibility; }
    void setTitleVisibility(FeatureVisibility visibility) { m_titleVisibility = visibility; }
    FeatureVisibility subtitleVisibility() const { return m_subtitleVisibility; }
    void setSubtitleVisibility(FeatureVisibility visibility) { m_subtitleVisibility = visibility; }
    bool animatesWhenAdded() const { return m_animatesWhenAdded; }
    void setAnimatesWhenAdded(bool flag) { m_animatesWhenAdded = flag; }

    // The bottom centre: the balloon's tip.
    graphics::Point anchorPoint() const override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    MarkerAnnotationView();
    MarkerAnnotationView(const Ref<Annotation>& annotation, std::string reuseIdentifier);

private:
    std::optional<graphics::Color> m_markerTintColor;
    std::optional<graphics::Color> m_glyphTintColor;
    std::optional<std::string> m_glyphText;
    FeatureVisibility m_titleVisibility{FeatureVisibility::adaptive};
    FeatureVisibility m_subtitleVisibility{FeatureVisibility::adaptive};
    bool m_animatesWhenAdded{false};
};

} // namespace mapkit
