/*
 * Declares a control that shows one optional image, with its scaling, frame and tint held as plain
 * values. The setters defined here store a value, and those for scaling, alignment and frame also
 * request a redraw; setImage and setEditable do more and live in the source file. Drawing and
 * layout read the members back through the three const methods below.
 */
#pragma once

#include <appkit/Control.h>

#include <graphics/Image.h>

#include <optional>

namespace appkit {

enum class ImageScaling : int {
    proportionallyDown = 0,
    axesIndependently = 1,
    none = 2,
    proportionallyUpOrDown = 3
};
enum class ImageAlignment : int {
    center = 0,
    top = 1,
    topLeft = 2,
    topRight = 3,
    left = 4,
    bottom = 5,
    bottomLeft = 6,
    bottomRight = 7,
    right = 8
};
enum class ImageFrameStyle : int { none = 0, photo = 1, grayBezel = 2, groove = 3, button = 4 };

// Shows an image. Editable image views accept image drops; a view without dragged types refuses them.
class ImageView : public Control {
    VL_OBJECT(ImageView, Control)
public:
    static void registerProperties(PropertyTable& table);

    const std::optional<graphics::Image>& image() const { return m_image; }
    void setImage(std::optional<graphics::Image> image);
    ImageScaling imageScaling() const { return m_scaling; }
    // Scaling does not enter the intrinsic size, so a redraw is enough and the layout is left
    // alone.
    void setImageScaling(ImageScaling scaling) {
        m_scaling = scaling;
        setNeedsDisplay();
    }
    ImageAlignment imageAlignment() const { return m_alignment; }
    void setImageAlignment(ImageAlignment alignment) {
        m_alignment = alignment;
        setNeedsDisplay();
    }
    ImageFrameStyle imageFrameStyle() const { return m_frameStyle; }
    void setImageFrameStyle(ImageFrameStyle style) {
        m_frameStyle = style;
        setNeedsDisplay();
    }
    bool isEditable() const { return m_editable; }
    void setEditable(bool flag);
    bool animates() const { return m_animates; }
    void setAnimates(bool flag) { m_animates = flag; }
    const std::optional<graphics::Color>& contentTintColor() const { return m_tint; }
    void setContentTintColor(std::optional<graphics::Color> color) { m_tint = std::move(color); }

    // Where the image is drawn inside the bounds under the scaling and alignment.
    graphics::Rect imageRect() const;
    graphics::Size intrinsicContentSize() const override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

protected:
    // The constructors are protected, so code outside the class hierarchy cannot create an image
    // view directly.
    ImageView() = default;
    explicit ImageView(const graphics::Rect& frame) : Control(frame) {}

private:
    // Empty means no image: imageRect is then zero, the intrinsic size has no metric and draw
    // skips the image.
    std::optional<graphics::Image> m_image;
    ImageScaling m_scaling{ImageScaling::proportionallyDown};
    ImageAlignment m_alignment{ImageAlignment::center};
    ImageFrameStyle m_frameStyle{ImageFrameStyle::none};
    // Change this through setEditable, which also registers or removes the dragged types that let
    // drops in.
    bool m_editable{false};
    bool m_animates{true};
    std::optional<graphics::Color> m_tint;
};

} // namespace appkit
