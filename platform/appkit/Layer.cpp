#include <appkit/Layer.h>

#include <appkit/View.h>

#include <algorithm>

namespace appkit {

namespace {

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
    // Layers draw through the view that hosts their tree: it draws again to show the change.
    const Layer* root = this;
    for (auto parent = root->superlayer(); parent; parent = parent->superlayer())
        root = parent.get();
    if (auto view = root->m_hostView.lock()) view->setNeedsDisplay();
}

void Layer::addSublayer(const Ref<Layer>& layer) {
    if (!layer) return;
    layer->removeFromSuperlayer();
    m_sublayers.push_back(layer);
    layer->m_superlayer = weakSelf<Layer>();
    layer->noteChange();
}

void Layer::removeFromSuperlayer() {
    if (auto parent = m_superlayer.lock()) {
        auto self = selfRef<Layer>();
        std::erase(parent->m_sublayers, self);
        parent->noteChange();
    }
    m_superlayer.reset();
}

void Transaction::begin() {
    ++transaction().depth;
}

void Transaction::commit() {
    auto& state = transaction();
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

} // namespace appkit
