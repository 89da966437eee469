/*
 * Keeps a tree of rectangles in step with its window. Each view has a frame in its superview's
 * space and bounds in its own, and the conversions between the two carry points, damage and
 * scrolling through the tree. Changes to geometry, order or visibility set flags and send the
 * touched area through noteDamage() to the window server. Autoresizing happens at once inside
 * setFrame(), while constraints wait for layout(), which runs from the top down. displayTree()
 * draws a view before its subviews, so later siblings lie on top, and hitTest() searches them in
 * the opposite order.
 */
#include <appkit/View.h>

#include <appkit/AccessibilityObserver.h>
#include <appkit/Application.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/Layer.h>
#include <appkit/LayoutConstraintSolver.h>
#include <appkit/Menu.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>
#include <appkit/ScrollView.h>
#include <appkit/ViewController.h>
#include <appkit/ViewLayout.h>
#include <appkit/Window.h>
#include <appkit/WindowServer.h>

#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <cmath>

namespace appkit {

using graphics::Point;
using graphics::Rect;
using graphics::Size;

View::View(const Rect& frame) : m_frame(frame), m_bounds({0, 0}, frame.size) {}

// Subviews may be held elsewhere and outlive this view, so their links up to it are cleared.
void View::deinit() {
    for (auto& subview : m_subviews)
        subview->m_superview.reset();
    Responder::deinit();
}

void View::registerProperties(PropertyTable& table) {
    table.add("frame", &View::setFrame);
    table.add("hidden", &View::setHidden);
    table.add("alphaValue", &View::setAlphaValue);
    table.add("toolTip", &View::setToolTip);
    table.add("accessibilityLabel", &View::setAccessibilityLabel);
    table.add("identifier", &View::setIdentifier);
    table.add("tag", &View::setTag);
    table.add("flipped", &View::setFlipped);
    table.add("autoresizingMask", &View::setAutoresizingMask);
    table.add("autoresizesSubviews", &View::setAutoresizesSubviews);
    table.add("minSize", &View::setMinSize);
    table.add("overlapsSiblings", &View::setOverlapsSiblings);
    table.add("translatesAutoresizingMaskIntoConstraints",
              &View::setTranslatesAutoresizingMaskIntoConstraints);
    table.add("wantsLayer", &View::setWantsLayer);
    table.add("focusRingType", &View::setFocusRingType);
    // Subviews are added in the order of the list, so the last one written ends up in front.
    table.add("subviews", ValueKind::objects,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  auto& view = static_cast<View&>(object);
                  for (auto& subview : context.buildListAs<View>(value, "subviews"))
                      view.addSubview(subview);
              });
    table.add("menu", ValueKind::object,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  static_cast<View&>(object).setMenu(context.buildAs<Menu>(value, "menu"));
              });
    table.add("registeredDraggedTypes", &View::registerForDraggedTypes);
    // Pins to the superview's edges, resolved on layout: [top, left, bottom, right], null leaving one free.
    table.add("pinToSuperview", ValueKind::any,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  auto& view = static_cast<View&>(object);
                  if (!value.is_array() || value.size() != 4)
                      context.fail("pinToSuperview must be [top, left, bottom, right]");
                  // With the mask off, resize() leaves the frame alone and the constraints made
                  // from the pins decide it. The pins wait because the view may have no superview
                  // yet; resolveConstraints() of the superview uses them up.
                  view.setTranslatesAutoresizingMaskIntoConstraints(false);
                  view.m_pendingPins.clear();
                  for (std::size_t i = 0; i < 4; ++i)
                      view.m_pendingPins.push_back(value[i].is_number()
                                                       ? std::optional<double>(value[i].get<double>())
                                                       : std::nullopt);
              });
}

void View::registerOutlets(OutletTable& table) {
    table.addSetter<View, Menu>("menu", [](View& view, const Ref<Menu>& menu) { view.setMenu(menu); });
}

// Geometry

void View::setFrame(const Rect& frame) {
    // Layout sets the frames it has already set: nothing moved, nothing needs drawing.
    if (frame == m_frame) {
        // setLayer() does not give a new layer the view's frame, so the layer gets it here even
        // when the view itself has not moved.
        if (m_layer) m_layer->setFrame(frame);
        return;
    }
    Size oldSize = m_frame.size;
    // Where the view was shows what is under it now.
    if (!m_hidden)
        if (auto parent = superview()) parent->noteDamage(m_frame);
    // The old area had to be reported before this line; setNeedsDisplay() below reports the new
    // one.
    m_frame = frame;
    // The bounds take the new size and keep their origin, so a scale made by setBounds() ends
    // here: a frame 100 wide with bounds 50 wide, set to 200, has bounds 200 wide and a scale of
    // 1. A mere move skips this and leaves the subviews as they are.
    if (oldSize != frame.size) {
        m_bounds.size = frame.size;
        frameDidChange(oldSize);
        if (auto parent = superview()) parent->subviewDidResize(*this);
    }
    if (m_layer) m_layer->setFrame(frame);
    setNeedsDisplay();
    if (auto* observer = AccessibilityObserver::current()) observer->viewDidMove(*this);
}

// Subviews with a mask are resized now, because the old size is known only here; constraints wait
// for the next layout pass.
void View::frameDidChange(Size oldSize) {
    if (m_autoresizesSubviews) resizeSubviews(oldSize);
    m_needsLayout = true;
}

void View::setFrameOrigin(Point origin) {
    setFrame({origin, m_frame.size});
}

void View::setFrameSize(Size size) {
    setFrame({m_frame.origin, size});
}

// The frame stays as it is, so a bounds size that differs from the frame's scales the content.
void View::setBounds(const Rect& bounds) {
    m_bounds = bounds;
    setNeedsDisplay();
}

void View::setBoundsOrigin(Point origin) {
    setBounds({origin, m_bounds.size});
}

// The tree

Ref<Window> View::window() const {
    return m_window.lock();
}

// The two hooks run only where the window really changes, but the walk goes on through the
// subviews in either case. A view is told before its subviews are.
void View::setWindowRecursively(const Ref<Window>& window) {
    if (m_window.lock() != window) {
        viewWillMoveToWindow(window);
        m_window = window;
        viewDidMoveToWindow();
    }
    for (auto& subview : m_subviews)
        subview->setWindowRecursively(window);
}

void View::addSubview(const Ref<View>& view) {
    addSubview(view, WindowOrderingMode::above, nullptr);
}

// A null view or the view itself is ignored. A relativeTo that is not a subview here puts the view
// in front of all the others, even when below was asked for.
void View::addSubview(const Ref<View>& view, WindowOrderingMode place, const Ref<View>& relativeTo) {
    if (!view || view.get() == this) return;
    // Also done when this view is already the superview, which is how a subview is reordered. It
    // must come before the position is taken, since erasing from the list would leave the iterator
    // invalid.
    if (view->superview()) view->removeFromSuperview();
    auto position = m_subviews.end();
    if (relativeTo) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), relativeTo);
        if (it != m_subviews.end()) position = place == WindowOrderingMode::below ? it : it + 1;
    } else if (place == WindowOrderingMode::below) {
        position = m_subviews.begin();
    }
    m_subviews.insert(position, view);
    // The superview is set before the window, so that viewDidMoveToWindow() can already find it.
    view->m_superview = weakSelf<View>();
    view->setWindowRecursively(window());
    view->viewDidMoveToSuperview();
    didAddSubview(view);
    m_needsLayout = true;
    // Only where the subview shows changes.
    m_needsDisplay = true;
    if (!view->isHidden()) noteDamage(view->frame());
    if (auto* observer = AccessibilityObserver::current()) observer->viewDidChangeSubviews(*this);
}

void View::replaceSubview(const Ref<View>& old, const Ref<View>& replacement) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), old);
    if (it == m_subviews.end() || !replacement) return;
    // Taken before the removal, which shifts the list and makes the iterator unusable. In [a, b,
    // c] with b replaced, next is c and the replacement goes in just below it.
    auto next = it + 1 == m_subviews.end() ? nullptr : *(it + 1);
    old->removeFromSuperview();
    if (next)
        addSubview(replacement, WindowOrderingMode::below, next);
    else
        addSubview(replacement);
}

void View::setSubviews(const std::vector<Ref<View>>& views) {
    // A copy, since removeFromSuperview() changes m_subviews during the loop.
    auto current = m_subviews;
    for (auto& view : current) {
        if (std::find(views.begin(), views.end(), view) == views.end()) view->removeFromSuperview();
    }
    // A view that stays is taken out and put back at the end, which leaves the list in the order
    // of views. From [a, b, c] to [c, a]: b goes, adding c gives [a, c], and adding a gives [c,
    // a].
    for (auto& view : views)
        addSubview(view);
}

void View::removeFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    // The superview's list may hold the last reference, so this one keeps the view alive until the
    // method ends.
    auto self = selfRef<View>();
    parent->willRemoveSubview(self);
    // A first responder inside the removed tree gives way to its window.
    if (auto win = window()) {
        // Has to happen while window() still answers, since setWindowRecursively(nullptr) below
        // clears it for the whole subtree.
        if (auto first = std::dynamic_pointer_cast<View>(win->firstResponder());
            first && first->isDescendant(*this))
            win->makeFirstResponder(nullptr);
    }
    std::erase(parent->m_subviews, self);
    m_superview.reset();
    // Comes before viewDidMoveToSuperview(), so that hook finds neither a superview nor a window.
    setWindowRecursively(nullptr);
    viewDidMoveToSuperview();
    parent->m_needsDisplay = true;
    // Reported by the parent, because this view has no window any more; m_frame is already in the
    // parent's space.
    if (!m_hidden) parent->noteDamage(m_frame);
    if (auto* observer = AccessibilityObserver::current()) observer->viewDidChangeSubviews(*parent);
}

// A view counts as its own descendant, so the first responder checks also catch the case where the
// removed or hidden view is itself the first responder.
bool View::isDescendant(const View& ancestor) const {
    for (const View* view = this; view; view = view->m_superview.lock().get()) {
        if (view == &ancestor) return true;
    }
    return false;
}

// Searches this view first, then each subview's whole tree in list order, and stops at the first
// match.
Ref<View> View::viewWithIdentifier(const std::string& identifier) {
    if (m_identifier == identifier) return selfRef<View>();
    for (auto& subview : m_subviews) {
        if (auto found = subview->viewWithIdentifier(identifier)) return found;
    }
    return nullptr;
}

Ref<View> View::viewWithTag(long tag) {
    if (this->tag() == tag) return selfRef<View>();
    for (auto& subview : m_subviews) {
        if (auto found = subview->viewWithTag(tag)) return found;
    }
    return nullptr;
}

// Starts at the superview, so a scroll view asked for its own gets the one around it, if there is
// one.
Ref<ScrollView> View::enclosingScrollView() const {
    for (auto view = superview(); view; view = view->superview()) {
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view)) return scroll;
    }
    return nullptr;
}

// Appearance

void View::setHidden(bool hidden) {
    if (m_hidden == hidden) return;
    m_hidden = hidden;
    if (hidden) {
        if (auto win = window()) {
            // Keyboard focus does not stay inside a hidden tree. Showing the view again does not
            // give it back.
            if (auto first = std::dynamic_pointer_cast<View>(win->firstResponder());
                first && first->isDescendant(*this))
                win->makeFirstResponder(nullptr);
        }
    }
    if (auto parent = superview()) {
        parent->m_needsDisplay = true;
        // The parent reports the area, since noteDamage() called on a hidden view returns without
        // reporting anything.
        parent->noteDamage(m_frame);
        parent->subviewDidChangeHidden(*this);
    }
    if (auto* observer = AccessibilityObserver::current()) observer->viewDidChangeHidden(*this);
}

bool View::isHiddenOrHasHiddenAncestor() const {
    for (const View* view = this; view; view = view->m_superview.lock().get()) {
        if (view->m_hidden) return true;
    }
    return false;
}

// Passing false only records the wish; a layer that already exists stays.
void View::setWantsLayer(bool wants) {
    m_wantsLayer = wants;
    if (wants && !m_layer) {
        auto layer = foundation::make<Layer>();
        layer->setFrame(m_frame);
        setLayer(layer);
    }
}

void View::setLayer(const Ref<Layer>& layer) {
    // The old layer may be held elsewhere and must not go on naming this view as its host.
    if (m_layer) m_layer->setHostingView({});
    m_layer = layer;
    // Safe before the view is fully made, when it has no owner to name yet.
    if (m_layer) m_layer->setHostingView(std::static_pointer_cast<View>(weak_from_this().lock()));
    setNeedsDisplay();
}

// Coordinates

Point View::toSuperview(Point point) const {
    // Bounds units become frame units here; a bounds size of zero uses a scale of 1 instead of
    // dividing by zero.
    double sx = m_bounds.size.width != 0 ? m_frame.size.width / m_bounds.size.width : 1;
    double sy = m_bounds.size.height != 0 ? m_frame.size.height / m_bounds.size.height : 1;
    double ux = (point.x - m_bounds.origin.x) * sx;
    double uy = (point.y - m_bounds.origin.y) * sy;
    // Measuring from the top edge gives one value that suits both flippings. With frame {10, 20,
    // 100, 50}, bounds of the same size and an unflipped view, the point (5, 10) is 40 from the
    // top: it becomes (15, 60) in a flipped superview and (15, 30) in an unflipped one. A view
    // with no superview is treated as if in an unflipped one.
    double fromTop = isFlipped() ? uy : m_frame.size.height - uy;
    auto parent = superview();
    bool parentFlipped = parent && parent->isFlipped();
    return {m_frame.origin.x + ux,
            parentFlipped ? m_frame.origin.y + fromTop : m_frame.origin.y + (m_frame.size.height - fromTop)};
}

// Undoes toSuperview() step by step, so a change to one must be made in the other. In the flipped
// case there, (15, 60) is 40 from the top and gives (5, 10) again.
Point View::fromSuperview(Point point) const {
    auto parent = superview();
    bool parentFlipped = parent && parent->isFlipped();
    double ux = point.x - m_frame.origin.x;
    double fromTop =
        parentFlipped ? point.y - m_frame.origin.y : m_frame.size.height - (point.y - m_frame.origin.y);
    double uy = isFlipped() ? fromTop : m_frame.size.height - fromTop;
    double sx = m_frame.size.width != 0 ? m_bounds.size.width / m_frame.size.width : 1;
    double sy = m_frame.size.height != 0 ? m_bounds.size.height / m_frame.size.height : 1;
    return {m_bounds.origin.x + ux * sx, m_bounds.origin.y + uy * sy};
}

Point View::convertPointTo(Point point, const View* view) const {
    // Up to the root (window base coordinates), then down into the other view.
    const View* current = this;
    for (;;) {
        auto parent = current->superview();
        // Converts before testing for a parent, so the frame origin of the root view is counted
        // too.
        point = current->toSuperview(point);
        if (!parent) break;
        current = parent.get();
    }
    if (!view) return point;
    // The two conversions call each other only with a null view, meaning window base coordinates,
    // so the calls do not go round in circles.
    return view->convertPointFrom(point, nullptr);
}

Point View::convertPointFrom(Point point, const View* view) const {
    if (view) point = view->convertPointTo(point, nullptr);
    // fromSuperview() goes down one level at a time from the root, but the links only lead up; so
    // the path is collected first and then walked backwards.
    std::vector<const View*> chain;
    for (const View* current = this; current; current = current->m_superview.lock().get())
        chain.push_back(current);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->fromSuperview(point);
    return point;
}

// Two opposite corners are enough, since the conversions only move, scale and flip. A flip swaps
// which corner is the lower one, so the rectangle is spanned between them rather than built from
// an origin and a size.
Rect View::convertRectTo(const Rect& rect, const View* view) const {
    auto a = convertPointTo(rect.origin, view);
    auto b = convertPointTo({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, view);
    return Rect::spanning(a, b);
}

Rect View::convertRectFrom(const Rect& rect, const View* view) const {
    auto a = convertPointFrom(rect.origin, view);
    auto b = convertPointFrom({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, view);
    return Rect::spanning(a, b);
}

Ref<View> View::hitTest(Point pointInSuperview) {
    if (m_hidden || !m_interactionEnabled) return nullptr;
    // A point outside the frame also rules out the subviews, even one that reaches beyond this
    // view's edges.
    if (!m_frame.contains(pointInSuperview)) return nullptr;
    Point local = fromSuperview(pointInSuperview);
    // From last to first, because later subviews are drawn over earlier ones. When none of them
    // takes the point, the view itself is the hit.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        if (auto hit = (*it)->hitTest(local)) return hit;
    }
    return selfRef<View>();
}

// The result is in this view's own bounds space. Only clip views among the ancestors cut it down;
// other ancestors are passed over.
Rect View::visibleRect() const {
    Rect visible = m_bounds;
    for (auto parent = superview(); parent; parent = parent->superview()) {
        if (std::dynamic_pointer_cast<ClipView>(parent))
            visible = visible.intersection(convertRectFrom(parent->bounds(), parent.get()));
    }
    return visible.isNull() ? Rect::zero() : visible;
}

// Drawing

void View::setNeedsDisplay(bool needs) {
    // Passing false clears the flag and nothing more: damage already reported is not taken back.
    m_needsDisplay = needs;
    if (!needs) return;
    noteDamage(m_bounds);
    if (auto* observer = AccessibilityObserver::current()) observer->viewNeedsUpdate(*this);
}

void View::setNeedsDisplayInRect(const Rect& rect) {
    m_needsDisplay = true;
    noteDamage(rect);
    if (auto* observer = AccessibilityObserver::current()) observer->viewNeedsUpdate(*this);
}

// Takes a rectangle in this view's bounds space and sends the visible part of it in window
// coordinates. Without a server or a visible window nothing is sent, so callers set m_needsDisplay
// themselves.
void View::noteDamage(const Rect& rect) const {
    auto* server = WindowServer::current();
    if (!server) return;
    auto window = m_window.lock();
    if (!window || !window->isVisible() || isHiddenOrHasHiddenAncestor()) return;
    // What enclosing clip views hide is not on the screen.
    auto shown = rect.intersection(visibleRect());
    if (shown.isNull() || shown.isEmpty()) return;
    server->windowNeedsDisplay(*window, convertRectTo(shown, nullptr));
}

void View::scrollBoundsOrigin(Point origin) {
    const Point was = m_bounds.origin;
    auto* server = WindowServer::current();
    auto window = m_window.lock();
    m_needsDisplay = true;
    // Nothing is on the screen to be moved, so the new origin is all there is to set.
    if (!server || !window || !window->isVisible() || isHiddenOrHasHiddenAncestor()) {
        m_bounds.origin = origin;
        return;
    }
    // The same part of the screen before and after; the content in it moves by as much as a point of
    // it does.
    const auto shown = convertRectTo(visibleRect(), nullptr);
    // The old origin is followed as a fixed point of the content: converted once before and once
    // after the change, it shows how far the content moves in the window.
    const auto before = convertPointTo(was, nullptr);
    m_bounds.origin = origin;
    // Scrolling an unflipped, unscaled root view from {0, 0} to {0, 30} takes this point from y 0
    // to y -30, so the pixels move by {0, -30}. In a flipped view they would move by {0, 30}.
    const auto after = convertPointTo(was, nullptr);
    if (shown.isNull() || shown.isEmpty()) return;
    // Pixels of views drawn over the part would move with it: then it is drawn again instead.
    if (isOverlaidIn(*window, shown)) {
        server->windowNeedsDisplay(*window, shown);
        return;
    }
    server->windowDidScrollRect(*window, shown, {after.x - before.x, after.y - before.y});
}

bool View::isOverlaidIn(Window& window, const Rect& rectInWindow) const {
    auto meets = [&](const View& view) {
        return !view.isHidden() &&
               !view.convertRectTo(view.bounds(), nullptr).intersection(rectInWindow).isEmpty();
    };
    // At each level up, only the siblings after the branch that holds this view are tested, as
    // those before it are drawn underneath. The view's own subviews are not tested, because they
    // scroll along with its bounds.
    const View* view = this;
    for (auto parent = superview(); parent; view = parent.get(), parent = parent->superview()) {
        const auto& siblings = parent->subviews();
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [&](const Ref<View>& v) { return v.get() == view; });
        for (++it; it < siblings.end(); ++it)
            if (meets(**it)) return true;
    }
    // The title area is drawn after the content, over it where the content takes the whole window.
    auto bar = window.titlebarView();
    return bar && !bar->isHidden() && !bar->frame().intersection(rectInWindow).isEmpty();
}

void View::draw(graphics::GraphicsContext&, const Rect&) {}

void View::displayHierarchy(graphics::GraphicsContext& context) {
    // A null rectangle means the whole tree is drawn and no subview is skipped for being outside
    // it.
    displayTree(context, nullptr);
}

void View::displayHierarchy(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) {
    displayTree(context, &dirtyRect);
}

// Gives the part of rect inside the subview, in the subview's bounds space, or a zero rectangle
// when they do not meet. It has to match the transforms displayTree() applies, or subviews that
// need drawing would be skipped.
graphics::Rect View::rectInSubview(const graphics::Rect& rect, const View& superview, const View& subview) {
    const auto f = subview.frame();
    const auto b = subview.bounds();
    auto met = rect.intersection(f);
    if (met.isNull() || met.isEmpty()) return graphics::Rect::zero();
    double y = met.minY() - f.minY();
    // With different flipping the distance is taken from the opposite edge. For a subview 50 high
    // and a part covering its first 10 points in the superview, y becomes 50 - 0 - 10 = 40.
    if (subview.isFlipped() != superview.isFlipped()) y = f.height() - y - met.height();
    const double sx = f.width() > 0 && b.width() > 0 ? b.width() / f.width() : 1;
    const double sy = f.height() > 0 && b.height() > 0 ? b.height() / f.height() : 1;
    return {(met.minX() - f.minX()) * sx + b.minX(), y * sy + b.minY(), met.width() * sx, met.height() * sy};
}

void View::displayTree(graphics::GraphicsContext& context, const graphics::Rect* dirtyRect) {
    if (m_hidden) return;
    context.saveGState();
    context.beginGroup(className());
    // Multiplied into the alpha already set, and still in force while the subviews draw: a view at
    // 0.5 inside another at 0.5 shows at 0.25.
    if (m_alpha < 1) context.setAlpha(context.alpha() * m_alpha);
    context.clip(m_bounds);
    // draw() gets the full bounds even when a dirty rectangle was given; that rectangle only
    // serves to skip subviews.
    draw(context, m_bounds);
    // What the view's layer hosts draws over the view's own drawing.
    if (m_layer) {
        // A view that made its layer as it was made could not name itself then.
        m_layer->setHostingView(selfRef<View>());
        for (const auto& sublayer : m_layer->sublayers())
            sublayer->renderInContext(context);
    }
    // Only a view that is drawn has its flag cleared; subviews skipped below keep theirs.
    m_needsDisplay = false;
    for (auto& subview : m_subviews) {
        if (subview->isHidden()) continue;
        // Drawing clips to each view's bounds: one outside the rectangle would draw nothing there.
        graphics::Rect dirty;
        if (dirtyRect) {
            dirty = rectInSubview(*dirtyRect, *this, *subview);
            if (dirty.isEmpty()) continue;
        }
        context.saveGState();
        // Into the subview's space: its frame in ours, its flipping against ours, then its bounds origin.
        auto f = subview->frame();
        auto b = subview->bounds();
        context.translateBy(f.origin.x, f.origin.y);
        // Moves to the far edge of the frame and turns the y axis over, so in a frame 50 high the
        // subview's y 0 lands at 50 and its y 50 at 0. This uses the frame's height, so it must
        // come before the scaling to bounds units.
        if (subview->isFlipped() != isFlipped()) {
            context.translateBy(0, f.size.height);
            context.scaleBy(1, -1);
        }
        // Empty bounds are left unscaled, which avoids a division by zero.
        if (b.size.width > 0 && b.size.height > 0)
            context.scaleBy(f.size.width / b.size.width, f.size.height / b.size.height);
        context.translateBy(-b.origin.x, -b.origin.y);
        subview->displayTree(context, dirtyRect ? &dirty : nullptr);
        context.restoreGState();
    }
    context.endGroup();
    context.restoreGState();
}

// Layout

Size View::fittingSize() const {
    // A negative intrinsic width or height means the view has no size of its own that way, so its
    // present frame size is used.
    auto size = intrinsicContentSize();
    return {size.width < 0 ? m_frame.size.width : size.width,
            size.height < 0 ? m_frame.size.height : size.height};
}

void View::resizeSubviews(Size oldSize) {
    for (auto& subview : m_subviews)
        subview->resize(oldSize);
}

// Views without a mask, or placed by constraints, stay where they are. For the others setFrame()
// resizes their own subviews in turn, so one change of size can run down the whole tree.
void View::resize(Size oldSuperviewSize) {
    if (!m_translatesMask || m_autoresizingMask == autoresizing::none || !superview()) return;
    setFrame(ViewLayout::autoresized(*this, oldSuperviewSize));
}

bool View::cutsTitle() const {
    // Half a point of slack for the rounding of frames made by autoresizing.
    const auto whole = wholeTitleSize();
    // A title 100.4 wide in a frame 100 wide still counts as whole; one 100.6 wide counts as cut.
    return whole.width > m_frame.size.width + 0.5 || whole.height > m_frame.size.height + 0.5;
}

Size View::minimumLayoutSize() const {
    return ViewLayout::minimumSize(*this);
}

void View::layout() {
    resolveConstraints();
    // Cleared last, so marks set on this view while its constraints are being resolved do not ask
    // for another pass.
    m_needsLayout = false;
}

// A view is laid out before its subviews, so one that this layout resizes through setFrame() is
// marked by then and handled on the way down. Subviews are visited even when this view needs
// nothing, as a mark is not passed up to the superview.
void View::layoutSubtreeIfNeeded() {
    if (m_needsLayout) layout();
    for (auto& subview : m_subviews)
        subview->layoutSubtreeIfNeeded();
}

void View::addConstraint(const Ref<LayoutConstraint>& constraint) {
    if (!constraint) return;
    // A constraint is kept once, however often it is added, but layout is asked for each time.
    if (std::find(m_constraints.begin(), m_constraints.end(), constraint) == m_constraints.end())
        m_constraints.push_back(constraint);
    m_needsLayout = true;
}

void View::addConstraints(const std::vector<Ref<LayoutConstraint>>& constraints) {
    for (auto& constraint : constraints)
        addConstraint(constraint);
}

void View::removeConstraint(const Ref<LayoutConstraint>& constraint) {
    std::erase(m_constraints, constraint);
    m_needsLayout = true;
}

// An anchor only names this view and one of its attributes. Nothing is measured until a constraint
// joins anchors and is solved.
LayoutAnchor View::leadingAnchor() {
    return {selfRef<View>(), LayoutAttribute::leading};
}
LayoutAnchor View::trailingAnchor() {
    return {selfRef<View>(), LayoutAttribute::trailing};
}
LayoutAnchor View::leftAnchor() {
    return {selfRef<View>(), LayoutAttribute::left};
}
LayoutAnchor View::rightAnchor() {
    return {selfRef<View>(), LayoutAttribute::right};
}
LayoutAnchor View::topAnchor() {
    return {selfRef<View>(), LayoutAttribute::top};
}
LayoutAnchor View::bottomAnchor() {
    return {selfRef<View>(), LayoutAttribute::bottom};
}
LayoutAnchor View::widthAnchor() {
    return {selfRef<View>(), LayoutAttribute::width};
}
LayoutAnchor View::heightAnchor() {
    return {selfRef<View>(), LayoutAttribute::height};
}
LayoutAnchor View::centerXAnchor() {
    return {selfRef<View>(), LayoutAttribute::centerX};
}
LayoutAnchor View::centerYAnchor() {
    return {selfRef<View>(), LayoutAttribute::centerY};
}

// The orientation's numeric value is the index into the array, so the enum and the array must stay
// in step.
float View::contentHuggingPriority(LayoutOrientation orientation) const {
    return m_huggingPriority[static_cast<int>(orientation)];
}
// Unlike addConstraint(), setting a priority does not mark the view for layout.
void View::setContentHuggingPriority(float priority, LayoutOrientation orientation) {
    m_huggingPriority[static_cast<int>(orientation)] = priority;
}
float View::contentCompressionResistancePriority(LayoutOrientation orientation) const {
    return m_compressionPriority[static_cast<int>(orientation)];
}
void View::setContentCompressionResistancePriority(float priority, LayoutOrientation orientation) {
    m_compressionPriority[static_cast<int>(orientation)] = priority;
}

void View::resolveConstraints() {
    // Pins written in interface files become constraints once the view has a superview.
    for (auto& subview : m_subviews) {
        if (subview->m_pendingPins.empty()) continue;
        // Taken out and cleared before use, so each set of pins becomes constraints only once and
        // later layouts pass it by.
        auto pins = std::move(subview->m_pendingPins);
        subview->m_pendingPins.clear();
        std::vector<Ref<LayoutConstraint>> made;
        if (pins[0]) made.push_back(subview->topAnchor().constraintEqualTo(topAnchor(), *pins[0]));
        if (pins[1]) made.push_back(subview->leadingAnchor().constraintEqualTo(leadingAnchor(), *pins[1]));
        // For bottom and trailing the superview's anchor comes first, so a positive number is an
        // inset on these edges too. In a superview 200 wide, pins of 20 at left and right give a
        // leading edge at 20, a trailing edge at 180 and a width of 160.
        if (pins[2]) made.push_back(bottomAnchor().constraintEqualTo(subview->bottomAnchor(), *pins[2]));
        if (pins[3]) made.push_back(trailingAnchor().constraintEqualTo(subview->trailingAnchor(), *pins[3]));
        LayoutConstraint::activate(made);
    }

    // Runs after the pins are turned into constraints, so that they count in this same pass.
    LayoutConstraintSolver::placeSubviews(*this);
}

// Events and menus

Ref<Menu> View::menuForEvent(const Event&) {
    return menu();
}

void View::rightMouseDown(const Event& event) {
    if (auto contextMenu = menuForEvent(event)) {
        Menu::popUpContextMenu(contextMenu, event, selfRef<View>());
        return;
    }
    Responder::rightMouseDown(event);
}

// Types are only ever added, each one once, so repeated calls build up the list instead of
// replacing it.
void View::registerForDraggedTypes(const std::vector<std::string>& types) {
    for (auto& type : types) {
        if (std::find(m_draggedTypes.begin(), m_draggedTypes.end(), type) == m_draggedTypes.end())
            m_draggedTypes.push_back(type);
    }
}

// A view controller comes before the superview, so it gets events from its view before the views
// around it do. The window follows only after its content view; another view without a superview
// falls back to Responder's own next responder.
Ref<Responder> View::nextResponder() const {
    if (auto controller = m_viewController.lock()) return controller;
    if (auto parent = superview()) return parent;
    if (auto win = window(); win && win->contentView().get() == this) return win;
    return Responder::nextResponder();
}

} // namespace appkit
