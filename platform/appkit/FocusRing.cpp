/*
 * Finds the view that should show keyboard focus and strokes a ring just outside it. The code runs
 * from ringedView, which picks the view, to coveredRect, which turns its visible part into a
 * window rectangle, to draw, which takes that rectangle and needs no window. Nothing is stored
 * between calls, so the answer follows the window's present state.
 */
#include <appkit/FocusRing.h>

#include <appkit/ScrollView.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <graphics/Color.h>
#include <graphics/GraphicsContext.h>

namespace appkit {

Ref<View> FocusRing::ringedView(const Window& window) {
    if (!window.isVisible() || !window.isKeyWindow()) return nullptr;
    auto view = foundation::dynamicCast<View>(window.firstResponder());
    if (!view) return nullptr;
    // While a field is edited the first responder is the shared editor, so its client takes its
    // place. The client can be absent or in another window, hence the tests that follow.
    if (auto editor = foundation::dynamicCast<TextView>(view); editor && editor->isFieldEditor())
        view = foundation::dynamicCast<View>(editor->fieldEditorClient());
    if (!view || view->window().get() != &window || view->isHiddenOrHasHiddenAncestor()) return nullptr;
    if (view->focusRingType() == FocusRingType::none) return nullptr;
    // A scrolled document shows its ring round what scrolls it, which stays in place as it scrolls.
    if (auto scrollView = view->enclosingScrollView(); scrollView && scrollView->documentView() == view)
        return scrollView;
    return view;
}

std::optional<graphics::Rect> FocusRing::coveredRect(const Window& window) {
    auto view = ringedView(window);
    if (!view) return std::nullopt;
    const auto visible = view->visibleRect();
    if (visible.isNull() || visible.isEmpty()) return std::nullopt;
    // A negative inset grows the rectangle: a view spanning x 10 to 110 is covered from 7 to 113.
    return view->convertRectTo(visible, nullptr).insetBy(-width, -width);
}

void FocusRing::draw(graphics::GraphicsContext& context, const graphics::Rect& covered,
                     const graphics::Rect* dirtyRect) {
    if (covered.isEmpty()) return;
    if (dirtyRect && covered.intersection(*dirtyRect).isEmpty()) return;
    context.saveGState();
    if (dirtyRect) context.clip(*dirtyRect);
    context.setStrokeColor(graphics::Color::keyboardFocusIndicatorColor());
    context.setLineWidth(width);
    // Round outside, square inside: the ring never covers the view, whose own drawing it leaves alone.
    const double radius = width / 2;
    // The stroke is centred on its path: covered from 7 to 113, the path runs from 8.5 to 111.5
    // and the left side fills 7 to 10, ending at the view's edge.
    context.strokeRoundedRect(covered.insetBy(width / 2, width / 2), radius, radius);
    context.restoreGState();
}

} // namespace appkit
