/*
 * Passes appkit's notices about views and windows on to the accessible tree of the window
 * concerned. add() and remove() keep the list of trees as bare pointers, so a tree must be removed
 * before it is destroyed. Both treeFor() look-ups search that list, and a notice for a window
 * without a tree is dropped.
 */
#include "ScreenAccessibility.h"

#include "AccessibleTree.h"

#include <appkit/TextField.h>
#include <appkit/TextView.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <algorithm>

namespace screen {

ScreenAccessibility& ScreenAccessibility::shared() {
    // Lives as long as the process, as the window server does.
    static auto* accessibility = new ScreenAccessibility;
    return *accessibility;
}

void ScreenAccessibility::add(AccessibleTree& tree) {
    m_trees.push_back(&tree);
    appkit::AccessibilityObserver::install(this);
}

void ScreenAccessibility::remove(AccessibleTree& tree) {
    std::erase(m_trees, &tree);
    // The observer stays installed until the last tree goes, since the remaining windows still
    // need its notices.
    if (m_trees.empty()) appkit::AccessibilityObserver::install(nullptr);
}

AccessibleTree* ScreenAccessibility::treeFor(const appkit::Window& window) const {
    for (auto* tree : m_trees)
        if (tree->window().get() == &window) return tree;
    return nullptr;
}

AccessibleTree* ScreenAccessibility::treeFor(const appkit::View& view) const {
    auto window = view.window();
    // The field editor is in no view tree: it speaks through the field it edits.
    if (auto* editor = dynamic_cast<const appkit::TextView*>(&view);
        !window && editor && editor->isFieldEditor())
        if (auto client = editor->fieldEditorClient()) window = client->window();
    return window ? treeFor(*window) : nullptr;
}

void ScreenAccessibility::viewDidChangeSubviews(appkit::View& view) {
    if (auto* tree = treeFor(view)) tree->subviewsChanged(view);
}

void ScreenAccessibility::viewDidChangeHidden(appkit::View& view) {
    auto* tree = treeFor(view);
    if (!tree) return;
    // Hiding or showing a view changes which children its parent has to offer, so the parent is
    // the one told. A view without a superview has only itself to name.
    if (auto parent = view.superview())
        tree->subviewsChanged(*parent);
    else
        tree->subviewsChanged(view);
    tree->viewChanged(view);
}

void ScreenAccessibility::viewDidMove(appkit::View& view) {
    if (auto* tree = treeFor(view)) tree->viewChanged(view);
}

void ScreenAccessibility::viewNeedsUpdate(appkit::View& view) {
    if (auto* tree = treeFor(view)) tree->viewChanged(view);
}

void ScreenAccessibility::firstResponderDidChange(appkit::Window& window) {
    if (auto* tree = treeFor(window)) tree->focusChanged();
}

} // namespace screen
