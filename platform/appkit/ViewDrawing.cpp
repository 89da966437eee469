#include <appkit/View.h>

#include <appkit/Layer.h>

#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <cmath>

namespace appkit {

namespace {

// Where a layer's contents go in its bounds, by its gravity.
graphics::Rect contentsRect(const Layer& layer, const graphics::Image& contents,
                            const graphics::Rect& bounds) {
    const auto& gravity = layer.contentsGravity();
    if (gravity == kCAGravityResizeAspect) return contents.size().fitting(bounds);
    if (gravity == kCAGravityResizeAspectFill) return contents.size().filling(bounds);
    if (gravity == kCAGravityCenter) return graphics::Rect({0, 0}, contents.size()).centered(bounds);
    return bounds;
}

// A layer and its sublayers, composited in its superlayer's space: background (through the mask's
// picture when it has one), contents, border, then the sublayers.
void drawLayer(graphics::GraphicsContext& context, const Layer& layer) {
    if (layer.isHidden() || layer.opacity() <= 0) return;
    const auto frame = layer.frame();
    if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0) return;
    context.saveGState();
    context.translateBy(frame.x(), frame.y());
    if (layer.opacity() < 1) context.setAlpha(context.alpha() * layer.opacity());
    const graphics::Rect bounds{0, 0, frame.width(), frame.height()};
    const double radius = std::min(layer.cornerRadius(), std::min(bounds.width(), bounds.height()) / 2);
    if (layer.masksToBounds()) context.clip(bounds);
    if (const auto& background = layer.backgroundColor()) {
        auto mask = layer.mask();
        if (mask && mask->contents()) {
            context.drawImage(*mask->contents(), mask->frame(), 1, background);
        } else {
            context.setFillColor(*background);
            context.fillRoundedRect(bounds, radius, radius);
        }
    }
    if (const auto& contents = layer.contents(); contents && !contents->isEmpty())
        context.drawImage(*contents, contentsRect(layer, *contents, bounds));
    if (const auto& border = layer.borderColor(); border && layer.borderWidth() > 0) {
        const double width = layer.borderWidth();
        context.setStrokeColor(*border);
        context.setLineWidth(width);
        context.strokeRoundedRect(bounds.insetBy(width / 2, width / 2), radius, radius);
    }
    for (const auto& sublayer : layer.sublayers())
        drawLayer(context, *sublayer);
    context.restoreGState();
}

} // namespace

void View::displayHierarchy(graphics::GraphicsContext& context) {
    displayTree(context, nullptr);
}

void View::displayHierarchy(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) {
    displayTree(context, &dirtyRect);
}

graphics::Rect View::rectInSubview(const graphics::Rect& rect, const View& superview, const View& subview) {
    const auto f = subview.frame();
    const auto b = subview.bounds();
    auto met = rect.intersection(f);
    if (met.isNull() || met.isEmpty()) return graphics::Rect::zero();
    double y = met.minY() - f.minY();
    if (subview.isFlipped() != superview.isFlipped()) y = f.height() - y - met.height();
    const double sx = f.width() > 0 && b.width() > 0 ? b.width() / f.width() : 1;
    const double sy = f.height() > 0 && b.height() > 0 ? b.height() / f.height() : 1;
    return {(met.minX() - f.minX()) * sx + b.minX(), y * sy + b.minY(), met.width() * sx, met.height() * sy};
}

void View::displayTree(graphics::GraphicsContext& context, const graphics::Rect* dirtyRect) {
    if (m_hidden) return;
    context.saveGState();
    context.beginGroup(className());
    if (m_alpha < 1) context.setAlpha(context.alpha() * m_alpha);
    context.clip(m_bounds);
    draw(context, m_bounds);
    // What the view's layer hosts draws over the view's own drawing.
    if (m_layer) {
        // A view that made its layer as it was made could not name itself then.
        m_layer->setHostingView(selfRef<View>());
        for (const auto& sublayer : m_layer->sublayers())
            drawLayer(context, *sublayer);
    }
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
        if (subview->isFlipped() != isFlipped()) {
            context.translateBy(0, f.size.height);
            context.scaleBy(1, -1);
        }
        if (b.size.width > 0 && b.size.height > 0)
            context.scaleBy(f.size.width / b.size.width, f.size.height / b.size.height);
        context.translateBy(-b.origin.x, -b.origin.y);
        subview->displayTree(context, dirtyRect ? &dirty : nullptr);
        context.restoreGState();
    }
    context.endGroup();
    context.restoreGState();
}

} // namespace appkit
