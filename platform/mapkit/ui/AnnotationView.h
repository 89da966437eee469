#pragma once

#include <mapkit/Forward.h>

#include <appkit/View.h>

#include <graphics/Image.h>

#include <optional>
#include <string>

namespace mapkit {

// How eagerly a map keeps a view on screen when views collide, with the platform's values.
using FeatureDisplayPriority = float;
namespace featureDisplayPriority {
inline constexpr FeatureDisplayPriority required = 1000;
inline constexpr FeatureDisplayPriority defaultHigh = 750;
inline constexpr FeatureDisplayPriority defaultLow = 250;
} // namespace featureDisplayPriority

// Whether a marker shows its annotation's texts, with the platform's values.
enum class FeatureVisibility : int { adaptive = 0, hidden = 1, visible = 2 };

// What a map draws for one annotation. The map places the view so that its anchor lies on the
// annotation's coordinate; a plain view anchors at its centre, moved by `centerOffset` (positive y moves
// it down the screen, as on the platform), and draws its image there.
class AnnotationView : public appkit::View {
    VL_OBJECT(AnnotationView, appkit::View)
public:
    Ref<Annotation> annotation() const { return m_annotation; }
    virtual void setAnnotation(const Ref<Annotation>& annotation) { m_annotation = annotation; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    // Setting an image sizes the view to it.
    const std::optional<graphics::Image>& image() const { return m_image; }
    void setImage(std::optional<graphics::Image> image);
    graphics::Point centerOffset() const { return m_centerOffset; }
    void setCenterOffset(graphics::Point offset) { m_centerOffset = offset; }
    FeatureDisplayPriority displayPriority() const { return m_displayPriority; }
    void setDisplayPriority(FeatureDisplayPriority priority) { m_displayPriority = priority; }
    bool canShowCallout() const { return m_canShowCallout; }
    void setCanShowCallout(bool flag) { m_canShowCallout = flag; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool flag) { m_enabled = flag; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);

    // Where the annotation's coordinate lies in the view's bounds.
    virtual graphics::Point anchorPoint() const;
    // Called when the map takes the view out of its reuse queue.
    virtual void prepareForReuse();

    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    AnnotationView() = default;
    AnnotationView(const Ref<Annotation>& annotation, std::string reuseIdentifier);

private:
    Ref<Annotation> m_annotation;
    std::string m_reuseIdentifier;
    std::optional<graphics::Image> m_image;
    graphics::Point m_centerOffset;
    FeatureDisplayPriority m_displayPriority{featureDisplayPriority::required};
    bool m_canShowCallout{false};
    bool m_enabled{true};
    bool m_selected{false};
};

} // namespace mapkit
