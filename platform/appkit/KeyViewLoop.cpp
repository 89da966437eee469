#include <appkit/KeyViewLoop.h>

#include <appkit/Button.h>
#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/View.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>

#include <algorithm>
#include <cmath>

namespace appkit {

namespace {

void collect(const Ref<View>& view, std::vector<Ref<View>>& out) {
    if (!view || view->isHidden()) return;
    if (KeyViewLoop::isStop(*view)) {
        out.push_back(view);
        return;
    }
    for (const auto& subview : view->subviews())
        collect(subview, out);
}

// The first a content controller or one of its children names, depth first.
Ref<Responder> controllersInitialFirstResponder(const Ref<ViewController>& controller) {
    if (!controller) return nullptr;
    if (auto initial = controller->initialFirstResponder()) return initial;
    for (const auto& child : controller->children())
        if (auto initial = controllersInitialFirstResponder(child)) return initial;
    return nullptr;
}

// A stop that a person types into or selects in, rather than presses.
bool takesTypingOrSelection(const View& view) {
    return dynamic_cast<const Button*>(&view) == nullptr;
}

} // namespace

bool KeyViewLoop::isStop(const View& view) {
    if (view.isHiddenOrHasHiddenAncestor() || !view.acceptsFirstResponder()) return false;
    // A label can be selected with the mouse, but the keyboard passes it by.
    if (auto* field = dynamic_cast<const TextField*>(&view)) return field->isEditable();
    if (auto* text = dynamic_cast<const TextView*>(&view)) return text->isEditable();
    return true;
}

KeyViewLoop::KeyViewLoop(const Window& window) {
    collect(window.contentView(), m_views);
    auto place = [](const Ref<View>& view) { return view->convertRectTo(view->bounds(), nullptr); };
    // Top to bottom; a view whose middle is level with a row already begun (a check box beside a taller
    // button) reads in that row, left to right.
    std::stable_sort(m_views.begin(), m_views.end(), [&](const Ref<View>& a, const Ref<View>& b) {
        return place(a).maxY() > place(b).maxY();
    });
    auto rowStart = m_views.begin();
    double rowBottom = 0;
    for (auto it = m_views.begin(); it != m_views.end(); ++it) {
        const auto rect = place(*it);
        if (it != rowStart && rect.midY() < rowBottom) {
            std::stable_sort(rowStart, it, [&](const Ref<View>& a, const Ref<View>& b) {
                return place(a).minX() < place(b).minX();
            });
            rowStart = it;
        }
        rowBottom = it == rowStart ? rect.minY() : std::min(rowBottom, rect.minY());
    }
    std::stable_sort(rowStart, m_views.end(), [&](const Ref<View>& a, const Ref<View>& b) {
        return place(a).minX() < place(b).minX();
    });
}

Ref<View> KeyViewLoop::following(const Ref<View>& from, bool forward) const {
    if (m_views.empty()) return nullptr;
    auto found = std::find(m_views.begin(), m_views.end(), from);
    long index = found == m_views.end() ? (forward ? -1 : 0) : static_cast<long>(found - m_views.begin());
    auto count = static_cast<long>(m_views.size());
    return m_views[static_cast<std::size_t>(((index + (forward ? 1 : -1)) % count + count) % count)];
}

Ref<View> KeyViewLoop::initialView() const {
    for (const auto& view : m_views)
        if (takesTypingOrSelection(*view)) return view;
    return m_views.empty() ? nullptr : m_views.front();
}

void KeyViewLoop::focusInitially(Window& window) {
    auto initial = window.initialFirstResponder();
    if (!initial) initial = controllersInitialFirstResponder(window.contentViewController());
    if (!initial || !window.makeFirstResponder(initial))
        if (auto first = KeyViewLoop(window).initialView()) window.makeFirstResponder(first);
}

} // namespace appkit
