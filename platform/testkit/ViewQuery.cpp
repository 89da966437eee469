/*
 * Searches a view tree and prints it, for tests. The single-view lookups all go through first(),
 * which, like all(), hands a visitor to walk(); they differ only in the predicate. dumpInto()
 * recurses on its own because it needs the depth for indenting. Hidden views are neither skipped
 * nor pruned, so a match need not be visible.
 */
#include <testkit/ViewQuery.h>

#include <appkit/Button.h>
#include <appkit/Control.h>
#include <appkit/TextField.h>

#include <sstream>

namespace testkit {

namespace {

// Visits a view before its subviews. False from the visitor prunes only the branch below that
// view; its siblings are still visited. A null view is ignored, so a null root gives an empty
// search.
void walk(const Ref<appkit::View>& view, const std::function<bool(const Ref<appkit::View>&)>& visit) {
    if (!view || !visit(view)) return;
    // The list is copied: a visit may change the tree.
    auto subviews = view->subviews();
    for (const auto& subview : subviews)
        walk(subview, visit);
}

// A disabled button one level down could print as two spaces, its class name, then id="ok"
// title="OK" frame=(10, 20, 80, 24) disabled. Empty identifiers and titles are left out.
void dumpInto(std::ostringstream& out, const Ref<appkit::View>& view, int depth) {
    if (!view) return;
    auto frame = view->frame();
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << view->className();
    if (!view->identifier().empty()) out << " id=\"" << view->identifier() << "\"";
    if (auto title = ViewQuery::titleOf(*view); !title.empty()) out << " title=\"" << title << "\"";
    out << " frame=(" << frame.x() << ", " << frame.y() << ", " << frame.width() << ", " << frame.height()
        << ")";
    if (view->isHidden()) out << " hidden";
    // Enabled state and action exist only on controls, so other views get neither mark.
    if (auto* control = dynamic_cast<const appkit::Control*>(view.get())) {
        if (!control->isEnabled()) out << " disabled";
        if (control->action()) out << " action=" << control->action().name();
    }
    out << "\n";
    for (const auto& subview : view->subviews())
        dumpInto(out, subview, depth + 1);
}

} // namespace

Ref<appkit::View> ViewQuery::first(const Ref<appkit::View>& root, const Predicate& predicate) {
    Ref<appkit::View> found;
    walk(root, [&](const Ref<appkit::View>& view) {
        // Pruning cannot end the walk, so this check keeps siblings visited later from replacing
        // the first match.
        if (found) return false;
        if (predicate(*view)) {
            found = view;
            return false;
        }
        return true;
    });
    return found;
}

std::vector<Ref<appkit::View>> ViewQuery::all(const Ref<appkit::View>& root, const Predicate& predicate) {
    std::vector<Ref<appkit::View>> found;
    walk(root, [&](const Ref<appkit::View>& view) {
        if (predicate(*view)) found.push_back(view);
        return true;
    });
    return found;
}

Ref<appkit::View> ViewQuery::withIdentifier(const Ref<appkit::View>& root, const std::string& identifier) {
    return first(root, [&](const appkit::View& view) { return view.identifier() == identifier; });
}

// An empty title matches the first view without one, often the root itself, since titleOf()
// answers empty for kinds it does not know.
Ref<appkit::View> ViewQuery::withTitle(const Ref<appkit::View>& root, const std::string& title) {
    return first(root, [&](const appkit::View& view) { return titleOf(view) == title; });
}

Ref<appkit::Control> ViewQuery::withAction(const Ref<appkit::View>& root, foundation::Selector action) {
    // The predicate accepts only controls, so the cast gives null only when nothing was found.
    return std::dynamic_pointer_cast<appkit::Control>(first(root, [&](const appkit::View& view) {
        auto* control = dynamic_cast<const appkit::Control*>(&view);
        return control && control->action() == action;
    }));
}

std::string ViewQuery::titleOf(const appkit::View& view) {
    if (auto* button = dynamic_cast<const appkit::Button*>(&view)) return button->title();
    if (auto* field = dynamic_cast<const appkit::TextField*>(&view)) return field->stringValue();
    return {};
}

std::string ViewQuery::dump(const Ref<appkit::View>& root) {
    std::ostringstream out;
    dumpInto(out, root, 0);
    return out.str();
}

} // namespace testkit
