#include "ViewAccessible.h"

#include "AccessibleFamilies.h"
#include "AccessibleTree.h"

#include <appkit/Box.h>
#include <appkit/Button.h>
#include <appkit/CollectionView.h>
#include <appkit/Control.h>
#include <appkit/PopUpButton.h>
#include <appkit/ScrollView.h>
#include <appkit/Scroller.h>
#include <appkit/TableView.h>
#include <appkit/TextField.h>
#include <appkit/TitlebarView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/Text.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

namespace screen {

namespace {

using foundation::dynamicCast;

std::string trimmedLabel(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == ':'))
        text.pop_back();
    return text;
}

// A label that names something: a separator between fields (":") names nothing.
bool isLabel(const appkit::View& view) {
    auto* field = dynamic_cast<const appkit::TextField*>(&view);
    if (!field || field->isEditable() || field->isHiddenOrHasHiddenAncestor()) return false;
    const auto text = field->stringValue();
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80); });
}

void collectLabels(const Ref<appkit::View>& view, const appkit::View& control,
                   std::vector<Ref<appkit::View>>& labels) {
    if (view->isHidden()) return;
    if (isLabel(*view)) labels.push_back(view);
    // A table's cells name its rows, not the controls around it.
    if (dynamicCast<appkit::TableView>(view) || dynamicCast<appkit::CollectionView>(view)) return;
    // Nor do the texts of a view that reads as one picture (a player's times) name what is outside it.
    if (view->accessibilityRole() == appkit::AccessibilityRole::image && !control.isDescendant(*view)) return;
    for (const auto& subview : view->subviews())
        collectLabels(subview, control, labels);
}

bool hasFieldBetween(const Ref<appkit::View>& view, const graphics::Rect& left, const graphics::Rect& right) {
    if (view->isHidden()) return false;
    if (auto field = dynamicCast<appkit::TextField>(view); field && field->isEditable()) {
        const auto rect = field->convertRectTo(field->bounds(), nullptr);
        if (rect.minX() >= left.maxX() - 4 && rect.maxX() <= right.minX() + 4 &&
            rect.midY() >= right.minY() && rect.midY() <= right.maxY() && rect != right)
            return true;
    }
    for (const auto& subview : view->subviews())
        if (hasFieldBetween(subview, left, right)) return true;
    return false;
}

bool fieldBetween(appkit::Window& window, const graphics::Rect& left, const graphics::Rect& right) {
    auto content = window.contentView();
    return content && hasFieldBetween(content, left, right);
}

// The plain families: a view of the class with a role, its children from the view tree.
template <AtkRole role>
std::unique_ptr<ViewAccessible> makePlainAccessible(AccessibleTree& tree, const Ref<appkit::View>& view) {
    return std::make_unique<ViewAccessible>(tree, view, role);
}

bool isTitledBox(const appkit::View& view) {
    auto* box = dynamic_cast<const appkit::Box*>(&view);
    return box && !box->title().empty();
}

// A view that draws its own text and names it, or says what it shows.
bool namesItself(const appkit::View& view) {
    return !view.accessibilityLabel().empty() || !view.accessibilityValueDescription().empty();
}

const AccessibleFamilies::ForClass<appkit::TitlebarView>
    titlebarFamily("tool bar", makePlainAccessible<ATK_ROLE_TOOL_BAR>);
const AccessibleFamilies::ForClass<appkit::ScrollView>
    scrollViewFamily("scroll pane", makePlainAccessible<ATK_ROLE_SCROLL_PANE>);
const AccessibleFamilies::ForClass<appkit::Box> boxFamily("panel", makePlainAccessible<ATK_ROLE_PANEL>,
                                                          isTitledBox);
const AccessibleFamilies::ForClass<appkit::View> namedViewFamily("label", makePlainAccessible<ATK_ROLE_LABEL>,
                                                                 namesItself);

} // namespace

bool ViewAccessible::isPresent(const appkit::View& view) {
    if (!view.isHidden()) return true;
    return dynamic_cast<const appkit::Scroller*>(&view) &&
           dynamic_cast<const appkit::ScrollView*>(view.superview().get());
}

std::unique_ptr<ViewAccessible> ViewAccessible::make(AccessibleTree& tree, const Ref<appkit::View>& view) {
    if (!isPresent(*view)) return nullptr;
    const auto* family = AccessibleFamilies::familyFor(*view);
    return family && family->make ? family->make(tree, view) : nullptr;
}

ViewAccessible::ViewAccessible(AccessibleTree& tree, const Ref<appkit::View>& view, AtkRole role)
    : AccessibleNode(tree), m_view(view), m_role(role) {}

std::string ViewAccessible::name() const {
    auto view = m_view.lock();
    if (!view) return {};
    if (auto own = ownName(); !own.empty()) return own;
    if (takesLabelBeside())
        if (auto beside = labelBeside(*view); !beside.empty()) return beside;
    if (auto box = dynamicCast<appkit::Box>(view); box && !box->title().empty()) return box->title();
    if (auto label = view->accessibilityLabel(); !label.empty()) return label;
    if (!view->toolTip().empty()) return view->toolTip();
    return fallbackName();
}

std::string ViewAccessible::description() const {
    auto view = m_view.lock();
    if (!view) return {};
    // What the view shows that only its class knows (a map's region, a player's time) is the one text the
    // view dump reads as its value too; the help says the rest.
    std::string said = view->accessibilityValueDescription();
    if (auto help = view->accessibilityHelp(); !help.empty()) said += (said.empty() ? "" : "; ") + help;
    if (!said.empty()) return said;
    // A tool tip that is not already the name says more.
    if (view->toolTip() != name()) return view->toolTip();
    return {};
}

void ViewAccessible::addStates(AccessibleStates& states) const {
    auto view = m_view.lock();
    if (!view) {
        states.add(ATK_STATE_DEFUNCT);
        return;
    }
    auto control = dynamicCast<appkit::Control>(view);
    const bool enabled = !control || control->isEnabled();
    states.set(ATK_STATE_ENABLED, enabled);
    states.set(ATK_STATE_SENSITIVE, enabled);
    if (!view->isHiddenOrHasHiddenAncestor()) {
        states.add(ATK_STATE_VISIBLE);
        const auto visible = view->visibleRect();
        if (tree().isShowing() && !visible.isNull() && !visible.isEmpty()) states.add(ATK_STATE_SHOWING);
    }
    if (view->acceptsFirstResponder() && enabled && control) states.add(ATK_STATE_FOCUSABLE);
    states.set(ATK_STATE_FOCUSED, tree().isFocused(*view));
}

std::vector<AccessibleNode*> ViewAccessible::children() {
    if (!hasViewChildren()) return {};
    if (!m_childrenKnown) {
        auto view = m_view.lock();
        m_children = view ? tree().childrenOf(*view) : std::vector<AccessibleNode*>{};
        for (auto* child : m_children)
            child->setParent(this);
        m_childrenKnown = true;
    }
    return m_children;
}

std::vector<AccessibleNode*> ViewAccessible::updateChildren() {
    if (!hasViewChildren() || !m_childrenKnown) return {};
    auto view = m_view.lock();
    auto now = view ? tree().childrenOf(*view) : std::vector<AccessibleNode*>{};
    auto was = std::exchange(m_children, now);
    std::vector<AccessibleNode*> gone;
    for (std::size_t index = was.size(); index-- > 0;) {
        if (std::find(now.begin(), now.end(), was[index]) != now.end()) continue;
        noteChildRemoved(static_cast<int>(index), *was[index]);
        if (was[index]->parent() == this) gone.push_back(was[index]);
    }
    for (std::size_t index = 0; index < now.size(); ++index) {
        now[index]->setParent(this);
        if (std::find(was.begin(), was.end(), now[index]) == was.end())
            noteChildAdded(static_cast<int>(index), *now[index]);
    }
    return gone;
}

std::optional<graphics::Rect> ViewAccessible::frameInWindow() const {
    auto view = m_view.lock();
    if (!view || !view->window()) return std::nullopt;
    return view->convertRectTo(view->visibleRect(), nullptr);
}

bool ViewAccessible::grabFocus() {
    auto view = m_view.lock();
    auto window = view ? view->window() : nullptr;
    if (!window || !view->acceptsFirstResponder()) return false;
    return window->makeFirstResponder(view);
}

std::string labelBeside(const appkit::View& control) {
    auto window = control.window();
    auto content = window ? window->contentView() : nullptr;
    if (!content) return {};
    std::vector<Ref<appkit::View>> labels;
    collectLabels(content, control, labels);
    const auto frame = control.convertRectTo(control.bounds(), nullptr);
    const appkit::View* left = nullptr;
    double leftDistance = std::numeric_limits<double>::max();
    const appkit::View* above = nullptr;
    double aboveDistance = std::numeric_limits<double>::max();
    for (const auto& label : labels) {
        if (label.get() == &control || label->isDescendant(control)) continue;
        const auto rect = label->convertRectTo(label->bounds(), nullptr);
        const double middle = rect.midY();
        // On its line, ending before it starts (a little overlap is a layout's slack), with no other
        // field between them that it would name first.
        if (middle >= frame.minY() && middle <= frame.maxY() && rect.maxX() <= frame.minX() + 4 &&
            !fieldBetween(*window, rect, frame)) {
            const double distance = frame.minX() - rect.maxX();
            if (distance < leftDistance && distance < 240) {
                leftDistance = distance;
                left = label.get();
            }
            continue;
        }
        // Just above it (y runs up), where their columns meet.
        const double gap = rect.minY() - frame.maxY();
        const bool meets = rect.minX() < frame.maxX() && rect.maxX() > frame.minX();
        if (gap >= -4 && gap < 28 && meets && gap < aboveDistance) {
            aboveDistance = gap;
            above = label.get();
        }
    }
    const auto* chosen = left ? left : above;
    if (!chosen) return {};
    return trimmedLabel(static_cast<const appkit::TextField*>(chosen)->stringValue());
}

std::string textsWithin(const appkit::View& view) {
    if (view.isHidden()) return {};
    if (auto label = view.accessibilityLabel(); !label.empty()) return label;
    if (auto* field = dynamic_cast<const appkit::TextField*>(&view)) return field->stringValue();
    if (auto* popUp = dynamic_cast<const appkit::PopUpButton*>(&view)) return popUp->displayedTitle();
    if (auto* button = dynamic_cast<const appkit::Button*>(&view)) return button->title();
    std::string joined;
    for (const auto& subview : view.subviews()) {
        auto text = textsWithin(*subview);
        if (text.empty()) continue;
        if (!joined.empty()) joined += ", ";
        joined += text;
    }
    return joined;
}

} // namespace screen
