/*
 * Loads a controller's view on first request, links the two to each other, and passes appearance
 * and layout events down a tree of child controllers. view() drives loading: loadView() fills the
 * outlet from the interface file, setView() stores the result, and viewDidLoad() follows. The
 * controller holds its view and children strongly, while children refer back to their parent
 * weakly.
 */
#include <appkit/ViewController.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/Fatal.h>

#include <algorithm>

namespace appkit {

void ViewController::registerOutlets(OutletTable& table) {
    table.add("view", &ViewController::m_viewOutlet);
    table.addSetter<ViewController, Responder>(
        "initialFirstResponder",
        [](ViewController& controller, const Ref<Responder>& r) { controller.setInitialFirstResponder(r); });
}

void ViewController::registerProperties(PropertyTable& table) {
    table.add("title", &ViewController::setTitle);
    table.add("preferredContentSize", &ViewController::setPreferredContentSize);
}

void ViewController::deinit() {
    // The view may have been handed to another controller since, whose link must stay.
    if (m_view && m_view->viewController().get() == this) m_view->setViewController(nullptr);
    Responder::deinit();
}

Ref<View> ViewController::view() {
    if (!m_view && !m_loading) {
        // While loadView() runs, a nested view() call returns null instead of starting a second
        // load.
        m_loading = true;
        loadView();
        m_loading = false;
        if (!m_view) foundation::fatal(std::string(className()) + " loaded no view");
        // Runs with the view stored and the flag cleared, so the hook can call view() itself.
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(const Ref<View>& view) {
    if (m_view == view) return;
    if (m_view && m_view->viewController().get() == this) m_view->setViewController(nullptr);
    m_view = view;
    m_viewOutlet.set(view);
    if (view) view->setViewController(selfRef<ViewController>());
}

void ViewController::loadView() {
    auto name = nibName();
    if (name.empty())
        foundation::fatal(std::string(className()) + " has no interface file to load its view from");
    auto contents = InterfaceLoader::load(name, selfRef());
    m_topLevelObjects = std::move(contents.topLevelObjects);
    auto view = m_viewOutlet.ifConnected();
    if (!view)
        foundation::fatal("The interface file \"" + name + "\" does not connect the view outlet of " +
                          std::string(className()));
    setView(view);
}

void ViewController::addChild(const Ref<ViewController>& child) {
    if (!child || child.get() == this) return;
    // Leaving the old parent first keeps a child in one list only; adding a present child again
    // moves it to the end.
    child->removeFromParent();
    m_children.push_back(child);
    child->m_parent = weakSelf<ViewController>();
}

void ViewController::removeFromParent() {
    if (auto parent = m_parent.lock()) {
        // This reference keeps the controller alive when the parent's list held the last one, as
        // m_parent is still reset below.
        auto self = selfRef<ViewController>();
        std::erase(parent->m_children, self);
    }
    m_parent.reset();
}

void ViewController::layoutView() {
    if (!m_view) return;
    viewWillLayout();
    m_view->layoutSubtreeIfNeeded();
    viewDidLayout();
}

void ViewController::noteAppear() {
    if (m_appeared) return;
    view();
    viewWillAppear();
    // Set before layout and the later hooks, so a nested noteAppear() returns at once;
    // viewWillAppear() still sees false.
    m_appeared = true;
    layoutView();
    viewDidAppear();
    for (auto& child : m_children)
        child->noteAppear();
}

void ViewController::noteDisappear() {
    if (!m_appeared) return;
    // Children go first, the reverse of noteAppear(), where the parent's hooks finish before any
    // child's begin.
    for (auto& child : m_children)
        child->noteDisappear();
    viewWillDisappear();
    m_appeared = false;
    viewDidDisappear();
}

Ref<Responder> ViewController::nextResponder() const {
    if (m_view) {
        if (auto parent = m_view->superview()) return parent;
        if (auto window = m_view->window(); window && window->contentView() == m_view) return window;
    }
    return Responder::nextResponder();
}

} // namespace appkit
