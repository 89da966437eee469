/*
 * Keeps trees of layers, reports their visible changes to the view that hosts the root, and draws
 * them recursively into a graphics context. A change usually ends in damageHost, which climbs the
 * superlayer links and marks the root's view for display; the drawing itself is a separate pass
 * through renderInContext. Transaction and animation settings live in variables shared by all
 * layers, and the transaction's flag at the moment of a change decides whether that change is
 * recorded as animated.
 */
#include <appkit/Layer.h>

#include <appkit/View.h>

#include <graphics/GraphicsContext.h>

#include <algorithm>

namespace appkit {

namespace {

// Where a layer's contents go in its bounds, by its gravity.
graphics::Rect contentsRect(const Layer& layer, const graphics::Image& contents,
                            const graphics::Rect& bounds) {
    const auto& gravity = layer.contentsGravity();
    if (gravity == kCAGravityResizeAspect) return contents.size().fitting(bounds);
    if (gravity == kCAGravityResizeAspectFill) return contents.size().filling(bounds);
    if (gravity == kCAGravityCenter) return graphics::Rect({0, 0}, contents.size()).centered(bounds);
    // Resize gravity and any name not tested above end here, with the picture stretched over the
    // whole bounds.
    return bounds;
}

struct TransactionState {
    int depth{0};
    bool disableActions{false};
    double duration{0.25};
};

TransactionState& transaction() {
    static TransactionState state;
    return state;
}

double gCurrentAnimationDuration{0};
double gLastAnimationDuration{0};

} // namespace

void Layer::noteChange() {
    m_lastChangeAnimated = !transaction().disableActions;
    damageHost();
}

void Layer::setFrame(const graphics::Rect& frame) {
    if (frame == m_frame) return;
    m_frame = frame;
    // A view's own layer follows the view's frame, and the view reports where it was and is.
    if (m_hostingView.expired()) {
        noteChange();
    } else {
        m_lastChangeAnimated = !transaction().disableActions;
    }
}

void Layer::damageHost() const {
    const Layer* root = this;
    Ref<Layer> parent;
    while ((parent = root->superlayer()))
        root = parent.get();
    // A tree whose root has no living host view changes without asking for a redraw.
    if (auto view = root->m_hostingView.lock()) view->setNeedsDisplay();
}

void Layer::addSublayer(const Ref<Layer>& layer) {
    if (!layer) return;
    // Detaching first keeps a layer under one parent at a time. Adding it again to the same parent
    // moves it to the end of the list, where it is drawn last.
    layer->removeFromSuperlayer();
    m_sublayers.push_back(layer);
    layer->m_superlayer = weakSelf<Layer>();
    damageHost();
}

void Layer::removeFromSuperlayer() {
    if (auto parent = m_superlayer.lock()) {
        auto self = selfRef<Layer>();
        std::erase(parent->m_sublayers, self);
        parent->damageHost();
    }
    m_superlayer.reset();
}

void Transaction::begin() {
    ++transaction().depth;
}

void Transaction::commit() {
    auto& state = transaction();
    // Settings return to their defaults at the outermost commit alone. After two begins and
    // setDisableActions(true), the first commit leaves depth 1 and actions still disabled; the
    // second restores enabled actions and 0.25. A commit without a begin does nothing.
    if (state.depth > 0 && --state.depth == 0) {
        state.disableActions = false;
        state.duration = 0.25;
    }
}

void Transaction::setDisableActions(bool flag) {
    transaction().disableActions = flag;
}

bool Transaction::disableActions() {
    return transaction().disableActions;
}

void Transaction::setAnimationDuration(double seconds) {
    transaction().duration = seconds;
}

double Transaction::animationDuration() {
    return transaction().duration;
}

void AnimationContext::runAnimationGroup(double duration, const std::function<void()>& changes,
                                         const std::function<void()>& completion) {
    // Saving the outer value lets groups nest: inside a 0.5 group, a nested 0.2 group reads 0.2,
    // and the rest of the outer one reads 0.5 again, while the last duration stays 0.2. The
    // completion runs at once, after the outer value is back.
    double outer = gCurrentAnimationDuration;
    gCurrentAnimationDuration = duration;
    gLastAnimationDuration = duration;
    if (changes) changes();
    gCurrentAnimationDuration = outer;
    if (completion) completion();
}

double AnimationContext::currentDuration() {
    return gCurrentAnimationDuration;
}

double AnimationContext::lastDuration() {
    return gLastAnimationDuration;
}

void Layer::renderInContext(graphics::GraphicsContext& context) const {
    // Leaving here drops the sublayers too, and comes before saveGState so that saves and restores
    // stay paired.
    if (isHidden() || opacity() <= 0) return;
    const auto frame = this->frame();
    if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0) return;
    context.saveGState();
    context.translateBy(frame.x(), frame.y());
    // Multiplying by the context's alpha carries opacity down the tree: a 0.5 layer inside a 0.5
    // layer draws at 0.25.
    if (opacity() < 1) context.setAlpha(context.alpha() * opacity());
    const graphics::Rect bounds{0, 0, frame.width(), frame.height()};
    // The radius is held to half the shorter side: a 100 by 20 layer with radius 30 gets 10, which
    // makes its ends half circles.
    const double radius = std::min(cornerRadius(), std::min(bounds.width(), bounds.height()) / 2);
    if (masksToBounds()) context.clip(bounds);
    if (const auto& background = backgroundColor()) {
        auto maskLayer = mask();
        if (maskLayer && maskLayer->contents()) {
            context.drawImage(*maskLayer->contents(), maskLayer->frame(), 1, background);
        } else {
            context.setFillColor(*background);
            context.fillRoundedRect(bounds, radius, radius);
        }
    }
    if (const auto& image = contents(); image && !image->isEmpty())
        context.drawImage(*image, contentsRect(*this, *image, bounds));
    if (const auto& border = borderColor(); border && borderWidth() > 0) {
        const double width = borderWidth();
        context.setStrokeColor(*border);
        context.setLineWidth(width);
        // A stroke straddles its path, so insetting by half the width keeps the border inside the
        // bounds: a width of 2 covers the outermost 2 units.
        context.strokeRoundedRect(bounds.insetBy(width / 2, width / 2), radius, radius);
    }
    for (const auto& sublayer : sublayers())
        sublayer->renderInContext(context);
    context.restoreGState();
}

} // namespace appkit
