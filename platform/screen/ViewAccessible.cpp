/*
 * Gives a view its accessible node and answers from the live view for name, description, states,
 * frame and focus. A node holds its view weakly, so each query locks it first and has an answer
 * for a view that has gone. make() picks the family by the view's class; the families registered
 * here use the base class with a fixed role. The child list is fetched from the tree on first
 * demand and kept, and from then on updateChildren() compares it with the view tree and reports
 * the differences.
 */
#include "ViewAccessible.h"

#include "AccessibleFamilies.h"
#include "AccessibleLabels.h"
#include "AccessibleTree.h"

#include <appkit/Box.h>
#include <appkit/Control.h>
#include <appkit/ScrollView.h>
#include <appkit/Scroller.h>
#include <appkit/TitlebarView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <algorithm>
#include <utility>

namespace screen {

namespace {

using foundation::dynamicCast;

// The plain families: a view of the class with a role, its children from the view tree.
template <AtkRole role>
std::unique_ptr<ViewAccessible> makePlainAccessible(AccessibleTree& tree, const Ref<appkit::View>& view) {
    return std::make_unique<ViewAccessible>(tree, view, role);
}

// A box without a title has nothing to be named by here, so it does not become a panel through
// this family.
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
    // The exception needs the scroll view to be the scroller's direct superview; a hidden scroller
    // anywhere else is left out like other hidden views.
    return dynamic_cast<const appkit::Scroller*>(&view) &&
           dynamic_cast<const appkit::ScrollView*>(view.superview().get());
}

std::unique_ptr<ViewAccessible> ViewAccessible::make(AccessibleTree& tree, const Ref<appkit::View>& view) {
    if (!isPresent(*view)) return nullptr;
    const auto* family = AccessibleFamilies::familyFor(*view);
    // Null has two causes here: no family takes the view, or its family was registered without a
    // maker.
    return family && family->make ? family->make(tree, view) : nullptr;
}

ViewAccessible::ViewAccessible(AccessibleTree& tree, const Ref<appkit::View>& view, AtkRole role)
    : AccessibleNode(tree), m_view(view), m_role(role) {}

// The first name that is not empty wins, so the order of these tests is the order of precedence.
// The label beside is looked for only where the class asks for it, and a box's title comes before
// its accessibility label.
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
    // The separator goes in only between two texts: "2 of 9" with the help "Drag to seek" reads "2
    // of 9; Drag to seek", while help alone stands as it is.
    if (auto help = view->accessibilityHelp(); !help.empty()) said += (said.empty() ? "" : "; ") + help;
    if (!said.empty()) return said;
    // A tool tip that is not already the name says more.
    if (view->toolTip() != name()) return view->toolTip();
    return {};
}

void ViewAccessible::addStates(AccessibleStates& states) const {
    auto view = m_view.lock();
    // A node can outlive its view; it then reports itself defunct and none of the states that
    // would need the view.
    if (!view) {
        states.add(ATK_STATE_DEFUNCT);
        return;
    }
    auto control = dynamicCast<appkit::Control>(view);
    // A view that is not a control has no enabled flag and counts as enabled.
    const bool enabled = !control || control->isEnabled();
    states.set(ATK_STATE_ENABLED, enabled);
    states.set(ATK_STATE_SENSITIVE, enabled);
    if (!view->isHiddenOrHasHiddenAncestor()) {
        states.add(ATK_STATE_VISIBLE);
        const auto visible = view->visibleRect();
        // Visible means that neither the view nor an ancestor is hidden; showing also needs the
        // tree to be showing and some part of the view left unclipped.
        if (tree().isShowing() && !visible.isNull() && !visible.isEmpty()) states.add(ATK_STATE_SHOWING);
    }
    if (view->acceptsFirstResponder() && enabled && control) states.add(ATK_STATE_FOCUSABLE);
    states.set(ATK_STATE_FOCUSED, tree().isFocused(*view));
}

std::vector<AccessibleNode*> ViewAccessible::children() {
    if (!hasViewChildren()) return {};
    // A flag rather than an empty list marks the first fetch, so a view without children is not
    // asked again on each call.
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
    // Children nobody has asked for yet need no update: children() will fetch them fresh.
    if (!hasViewChildren() || !m_childrenKnown) return {};
    auto view = m_view.lock();
    auto now = view ? tree().childrenOf(*view) : std::vector<AccessibleNode*>{};
    auto was = std::exchange(m_children, now);
    std::vector<AccessibleNode*> gone;
    // Removals are reported from the back so that each index still holds when it is told, and
    // additions follow from the front. From A, B, C to A, D: C goes at 2, B at 1, then D comes at
    // 1.
    for (std::size_t index = was.size(); index-- > 0;) {
        if (std::find(now.begin(), now.end(), was[index]) != now.end()) continue;
        noteChildRemoved(static_cast<int>(index), *was[index]);
        // A child that another node has already taken as its own is not returned as gone; it has
        // only moved.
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
    // Converting to a null view gives window coordinates, and the visible rectangle leaves out
    // what is clipped away.
    return view->convertRectTo(view->visibleRect(), nullptr);
}

bool ViewAccessible::grabFocus() {
    auto view = m_view.lock();
    auto window = view ? view->window() : nullptr;
    if (!window || !view->acceptsFirstResponder()) return false;
    return window->makeFirstResponder(view);
}

} // namespace screen
