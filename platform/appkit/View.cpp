#include <appkit/View.h>

#include <appkit/AccessibilityObserver.h>
#include <appkit/Application.h>
#include <appkit/ClipView.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/Layer.h>
#include <appkit/Menu.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>
#include <appkit/ScrollView.h>
#include <appkit/SplitView.h>
#include <appkit/StackView.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>
#include <appkit/WindowServer.h>

#include <algorithm>
#include <cmath>

namespace appkit {

using graphics::Point;
using graphics::Rect;
using graphics::Size;

View::View(const Rect& frame) : m_frame(frame), m_bounds({0, 0}, frame.size) {}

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
        if (m_layer) m_layer->setFrame(frame);
        return;
    }
    Size oldSize = m_frame.size;
    // Where the view was shows what is under it now.
    if (!m_hidden)
        if (auto parent = superview()) parent->noteDamage(m_frame);
    m_frame = frame;
    if (oldSize != frame.size) {
        m_bounds.size = frame.size;
        frameDidChange(oldSize);
        if (auto parent = superview()) parent->subviewDidResize(*this);
    }
    if (m_layer) m_layer->setFrame(frame);
    setNeedsDisplay();
    if (auto* observer = AccessibilityObserver::current()) observer->viewDidMove(*this);
}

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

void View::addSubview(const Ref<View>& view, WindowOrderingMode place, const Ref<View>& relativeTo) {
    if (!view || view.get() == this) return;
    if (view->superview()) view->removeFromSuperview();
    auto position = m_subviews.end();
    if (relativeTo) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), relativeTo);
        if (it != m_subviews.end()) position = place == WindowOrderingMode::below ? it : it + 1;
    } else if (place == WindowOrderingMode::below) {
        position = m_subviews.begin();
    }
    m_subviews.insert(position, view);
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
    auto next = it + 1 == m_subviews.end() ? nullptr : *(it + 1);
    old->removeFromSuperview();
    if (next)
        addSubview(replacement, WindowOrderingMode::below, next);
    else
        addSubview(replacement);
}

void View::setSubviews(const std::vector<Ref<View>>& views) {
    auto current = m_subviews;
    for (auto& view : current) {
        if (std::find(views.begin(), views.end(), view) == views.end()) view->removeFromSuperview();
    }
    for (auto& view : views)
        addSubview(view);
}

void View::removeFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    auto self = selfRef<View>();
    parent->willRemoveSubview(self);
    // A first responder inside the removed tree gives way to its window.
    if (auto win = window()) {
        if (auto first = std::dynamic_pointer_cast<View>(win->firstResponder());
            first && first->isDescendant(*this))
            win->makeFirstResponder(nullptr);
    }
    std::erase(parent->m_subviews, self);
    m_superview.reset();
    setWindowRecursively(nullptr);
    viewDidMoveToSuperview();
    parent->m_needsDisplay = true;
    if (!m_hidden) parent->noteDamage(m_frame);
    if (auto* observer = AccessibilityObserver::current()) observer->viewDidChangeSubviews(*parent);
}

bool View::isDescendant(const View& ancestor) const {
    for (const View* view = this; view; view = view->m_superview.lock().get()) {
        if (view == &ancestor) return true;
    }
    return false;
}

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
            if (auto first = std::dynamic_pointer_cast<View>(win->firstResponder());
                first && first->isDescendant(*this))
                win->makeFirstResponder(nullptr);
        }
    }
    if (auto parent = superview()) {
        parent->m_needsDisplay = true;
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

void View::setWantsLayer(bool wants) {
    m_wantsLayer = wants;
    if (wants && !m_layer) {
        auto layer = foundation::make<Layer>();
        layer->setFrame(m_frame);
        setLayer(layer);
    }
}

void View::setLayer(const Ref<Layer>& layer) {
    if (m_layer) m_layer->setHostingView({});
    m_layer = layer;
    // Safe before the view is fully made, when it has no owner to name yet.
    if (m_layer) m_layer->setHostingView(std::static_pointer_cast<View>(weak_from_this().lock()));
    setNeedsDisplay();
}

// Coordinates

Point View::toSuperview(Point point) const {
    double sx = m_bounds.size.width != 0 ? m_frame.size.width / m_bounds.size.width : 1;
    double sy = m_bounds.size.height != 0 ? m_frame.size.height / m_bounds.size.height : 1;
    double ux = (point.x - m_bounds.origin.x) * sx;
    double uy = (point.y - m_bounds.origin.y) * sy;
    double fromTop = isFlipped() ? uy : m_frame.size.height - uy;
    auto parent = superview();
    bool parentFlipped = parent && parent->isFlipped();
    return {m_frame.origin.x + ux,
            parentFlipped ? m_frame.origin.y + fromTop : m_frame.origin.y + (m_frame.size.height - fromTop)};
}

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
        point = current->toSuperview(point);
        if (!parent) break;
        current = parent.get();
    }
    if (!view) return point;
    return view->convertPointFrom(point, nullptr);
}

Point View::convertPointFrom(Point point, const View* view) const {
    if (view) point = view->convertPointTo(point, nullptr);
    std::vector<const View*> chain;
    for (const View* current = this; current; current = current->m_superview.lock().get())
        chain.push_back(current);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->fromSuperview(point);
    return point;
}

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
    if (!m_frame.contains(pointInSuperview)) return nullptr;
    Point local = fromSuperview(pointInSuperview);
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        if (auto hit = (*it)->hitTest(local)) return hit;
    }
    return selfRef<View>();
}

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
    if (!server || !window || !window->isVisible() || isHiddenOrHasHiddenAncestor()) {
        m_bounds.origin = origin;
        return;
    }
    // The same part of the screen before and after; the content in it moves by as much as a point of
    // it does.
    const auto shown = convertRectTo(visibleRect(), nullptr);
    const auto before = convertPointTo(was, nullptr);
    m_bounds.origin = origin;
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

// Layout

Size View::fittingSize() const {
    auto size = intrinsicContentSize();
    return {size.width < 0 ? m_frame.size.width : size.width,
            size.height < 0 ? m_frame.size.height : size.height};
}

void View::resizeSubviews(Size oldSize) {
    for (auto& subview : m_subviews)
        subview->resize(oldSize);
}

namespace {

// Shares a change of the superview's length among the flexible parts of one axis.
void autoresizeAxis(double& origin, double& length, double delta, bool minFlexible, bool sizeFlexible,
                    bool maxFlexible) {
    int parts = (minFlexible ? 1 : 0) + (sizeFlexible ? 1 : 0) + (maxFlexible ? 1 : 0);
    if (parts == 0 || delta == 0) return;
    double share = delta / parts;
    if (minFlexible) origin += share;
    if (sizeFlexible) length = std::max(0.0, length + share);
}

} // namespace

void View::resize(Size oldSuperviewSize) {
    if (!m_translatesMask || m_autoresizingMask == autoresizing::none) return;
    auto parent = superview();
    if (!parent) return;
    Size newSize = parent->frame().size;
    Rect frame = m_frame;
    using namespace autoresizing;
    autoresizeAxis(frame.origin.x, frame.size.width, newSize.width - oldSuperviewSize.width,
                   m_autoresizingMask & minXMargin, m_autoresizingMask & widthSizable,
                   m_autoresizingMask & maxXMargin);
    // The margin bits name the low and high coordinate, whichever way the superview's y axis points.
    autoresizeAxis(frame.origin.y, frame.size.height, newSize.height - oldSuperviewSize.height,
                   m_autoresizingMask & minYMargin, m_autoresizingMask & heightSizable,
                   m_autoresizingMask & maxYMargin);
    setFrame(frame);
}

bool View::cutsTitle() const {
    // Half a point of slack for the rounding of frames made by autoresizing.
    const auto whole = wholeTitleSize();
    return whole.width > m_frame.size.width + 0.5 || whole.height > m_frame.size.height + 0.5;
}

namespace {

// The least length of the superview on one axis at which a subview keeps its least length and both of
// its margins, given how the autoresizing shares a change among its flexible parts.
double leastSuperviewLength(double superLength, double origin, double length, double leastLength,
                            bool minFlexible, bool sizeFlexible, bool maxFlexible) {
    const int parts = (minFlexible ? 1 : 0) + (sizeFlexible ? 1 : 0) + (maxFlexible ? 1 : 0);
    const double maxMargin = superLength - origin - length;
    // With nothing flexible the superview's changes pass the view by: only its own place counts.
    if (parts == 0) return std::max(leastLength, origin + length);
    double least = 0;
    if (sizeFlexible) least = std::max(least, superLength + parts * (leastLength - length));
    if (minFlexible) least = std::max(least, superLength - parts * origin);
    if (maxFlexible) least = std::max(least, superLength - parts * maxMargin);
    // A fixed margin or length keeps what it has; the rest shrinks only as far as the parts allow.
    if (!sizeFlexible) least = std::max(least, length);
    return least;
}

} // namespace

Size View::minimumLayoutSize() const {
    const auto title = wholeTitleSize();
    Size least{std::max(m_minSize.width, title.width), std::max(m_minSize.height, title.height)};
    // These place their subviews themselves, at any size.
    if (dynamic_cast<const ClipView*>(this) || dynamic_cast<const ScrollView*>(this) ||
        dynamic_cast<const SplitView*>(this) || dynamic_cast<const StackView*>(this))
        return least;
    for (const auto& subview : m_subviews) {
        const auto sub = subview->minimumLayoutSize();
        const auto frame = subview->frame();
        const auto size = m_frame.size;
        if (!subview->m_translatesMask) {
            // Pinned views fill what their pins leave them: their margins stay.
            least.width = std::max(least.width, size.width - frame.width() + sub.width);
            least.height = std::max(least.height, size.height - frame.height() + sub.height);
            continue;
        }
        using namespace autoresizing;
        const auto mask = subview->m_autoresizingMask;
        least.width = std::max(least.width, leastSuperviewLength(size.width, frame.minX(), frame.width(),
                                                                 sub.width, mask & minXMargin,
                                                                 mask & widthSizable, mask & maxXMargin));
        least.height = std::max(least.height, leastSuperviewLength(size.height, frame.minY(), frame.height(),
                                                                   sub.height, mask & minYMargin,
                                                                   mask & heightSizable, mask & maxYMargin));
    }
    return least;
}

void View::layout() {
    resolveConstraints();
    m_needsLayout = false;
}

void View::layoutSubtreeIfNeeded() {
    if (m_needsLayout) layout();
    for (auto& subview : m_subviews)
        subview->layoutSubtreeIfNeeded();
}

void View::addConstraint(const Ref<LayoutConstraint>& constraint) {
    if (!constraint) return;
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

float View::contentHuggingPriority(LayoutOrientation orientation) const {
    return m_huggingPriority[static_cast<int>(orientation)];
}
void View::setContentHuggingPriority(float priority, LayoutOrientation orientation) {
    m_huggingPriority[static_cast<int>(orientation)] = priority;
}
float View::contentCompressionResistancePriority(LayoutOrientation orientation) const {
    return m_compressionPriority[static_cast<int>(orientation)];
}
void View::setContentCompressionResistancePriority(float priority, LayoutOrientation orientation) {
    m_compressionPriority[static_cast<int>(orientation)] = priority;
}

namespace {

// Pins of one axis in the attribute space of constraints, where y grows downward whatever the view's
// flipping: distances inward from the low (left, top) and high (right, bottom) edges, a centre offset
// and a fixed length.
struct AxisPins {
    std::optional<double> low, high, center, length;
    bool any() const { return low || high || center || length; }
};

void solveAxis(const AxisPins& pins, double total, double intrinsic, double& origin, double& length) {
    double fixed = pins.length ? *pins.length : (intrinsic >= 0 ? intrinsic : length);
    if (pins.low && pins.high) {
        origin = *pins.low;
        length = std::max(0.0, total - *pins.low - *pins.high);
    } else if (pins.low) {
        origin = *pins.low;
        length = fixed;
    } else if (pins.high) {
        length = fixed;
        origin = total - *pins.high - fixed;
    } else if (pins.center) {
        length = fixed;
        origin = (total - fixed) / 2 + *pins.center;
    } else if (pins.length) {
        length = fixed;
    }
}

} // namespace

void View::resolveConstraints() {
    // Pins written in interface files become constraints once the view has a superview.
    for (auto& subview : m_subviews) {
        if (subview->m_pendingPins.empty()) continue;
        auto pins = std::move(subview->m_pendingPins);
        subview->m_pendingPins.clear();
        std::vector<Ref<LayoutConstraint>> made;
        if (pins[0]) made.push_back(subview->topAnchor().constraintEqualTo(topAnchor(), *pins[0]));
        if (pins[1]) made.push_back(subview->leadingAnchor().constraintEqualTo(leadingAnchor(), *pins[1]));
        if (pins[2]) made.push_back(bottomAnchor().constraintEqualTo(subview->bottomAnchor(), *pins[2]));
        if (pins[3]) made.push_back(trailingAnchor().constraintEqualTo(subview->trailingAnchor(), *pins[3]));
        LayoutConstraint::activate(made);
    }

    Size size = m_bounds.size;
    for (auto& subview : m_subviews) {
        if (subview->m_translatesMask) continue;
        AxisPins xs, ys;
        // subview.attribute = this.attribute + offset
        auto pin = [&](LayoutAttribute attribute, double offset) {
            switch (attribute) {
            case LayoutAttribute::left:
            case LayoutAttribute::leading:
                xs.low = offset;
                break;
            case LayoutAttribute::right:
            case LayoutAttribute::trailing:
                xs.high = -offset;
                break;
            case LayoutAttribute::centerX:
                xs.center = offset;
                break;
            case LayoutAttribute::top:
                ys.low = offset;
                break;
            case LayoutAttribute::bottom:
                ys.high = -offset;
                break;
            case LayoutAttribute::centerY:
                ys.center = offset;
                break;
            case LayoutAttribute::width:
            case LayoutAttribute::height:
            case LayoutAttribute::notAnAttribute:
                break;
            }
        };
        for (auto* holder : {this, subview.get()}) {
            for (auto& constraint : holder->m_constraints) {
                if (!constraint->isActive() || constraint->relation() != LayoutRelation::equal ||
                    constraint->priority() < layoutPriority::required || constraint->multiplier() != 1)
                    continue;
                auto first = constraint->firstItem();
                auto second = constraint->secondItem();
                if (first == subview && !second) {
                    if (constraint->firstAttribute() == LayoutAttribute::width)
                        xs.length = constraint->constant();
                    else if (constraint->firstAttribute() == LayoutAttribute::height)
                        ys.length = constraint->constant();
                } else if (constraint->firstAttribute() == constraint->secondAttribute()) {
                    if (first == subview && second.get() == this)
                        pin(constraint->firstAttribute(), constraint->constant());
                    else if (first.get() == this && second == subview)
                        pin(constraint->firstAttribute(), -constraint->constant());
                }
            }
        }
        if (!xs.any() && !ys.any()) continue;
        Rect frame = subview->frame();
        auto intrinsic = subview->intrinsicContentSize();
        double fromTop = isFlipped() ? frame.origin.y - m_bounds.origin.y
                                     : size.height - (frame.origin.y - m_bounds.origin.y) - frame.size.height;
        double x = frame.origin.x - m_bounds.origin.x;
        solveAxis(xs, size.width, intrinsic.width, x, frame.size.width);
        solveAxis(ys, size.height, intrinsic.height, fromTop, frame.size.height);
        frame.origin.x = m_bounds.origin.x + x;
        frame.origin.y =
            m_bounds.origin.y + (isFlipped() ? fromTop : size.height - fromTop - frame.size.height);
        subview->setFrame(frame);
    }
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

void View::registerForDraggedTypes(const std::vector<std::string>& types) {
    for (auto& type : types) {
        if (std::find(m_draggedTypes.begin(), m_draggedTypes.end(), type) == m_draggedTypes.end())
            m_draggedTypes.push_back(type);
    }
}

Ref<Responder> View::nextResponder() const {
    if (auto controller = m_viewController.lock()) return controller;
    if (auto parent = superview()) return parent;
    if (auto win = window(); win && win->contentView().get() == this) return win;
    return Responder::nextResponder();
}

} // namespace appkit
