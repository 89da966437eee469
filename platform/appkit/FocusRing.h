#pragma once

#include <appkit/Forward.h>

#include <graphics/Forward.h>
#include <graphics/Geometry.h>

#include <optional>

namespace appkit {

// The ring that shows which control has the keyboard: round the key window's first responder (the field
// being edited, when the field editor has the focus; the scroll view round a table, outline, collection
// or text view), outside its frame, unless the view turns its ring off (FocusRingType::none).
class FocusRing {
public:
    // How far the ring reaches outside the view.
    static constexpr double width = 3;

    // What the ring covers in the window's base coordinates; none when no ring shows.
    static std::optional<graphics::Rect> coveredRect(const Window& window);
    // The view the ring goes round; none when no ring shows.
    static Ref<View> ringedView(const Window& window);
    // Draws the ring that covers the rectangle (as coveredRect gives it) in the window's base space, only
    // where it meets the dirty rectangle when there is one; an empty one draws nothing.
    static void draw(graphics::GraphicsContext& context, const graphics::Rect& covered,
                     const graphics::Rect* dirtyRect = nullptr);
};

} // namespace appkit
