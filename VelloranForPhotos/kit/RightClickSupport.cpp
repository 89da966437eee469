#include <VelloranForPhotos/kit/RightClickSupport.h>

#include <VelloranForPhotos/kit/RightClickTableViewDelegate.h>

#include <quillet/ui/ViewHelpers.h>

#include <appkit/Menu.h>
#include <appkit/TableView.h>
#include <appkit/Window.h>

namespace velloran::rightclick {

namespace {

RightClickTableViewDelegate* rightClickDelegate(const appkit::TableView& view) {
    return dynamic_cast<RightClickTableViewDelegate*>(view.delegate().get());
}

} // namespace

bool canRightClick(appkit::TableView& view, const appkit::Event& event) {
    int row = view.rowAt(quillet::location(view, event));
    auto* delegate = rightClickDelegate(view);
    if (delegate && row >= 0) return delegate->canRightClickAt(view, row);
    return true;
}

void focus(appkit::TableView& view) {
    if (auto window = view.window()) window->makeFirstResponder(view.selfRef<appkit::TableView>());
}

foundation::Ref<appkit::Menu>
menuForEvent(appkit::TableView& view, const appkit::Event& event,
             const std::function<foundation::Ref<appkit::Menu>()>& platformMenu) {
    int row = view.rowAt(view.convertPointFrom(event.locationInWindow, nullptr));
    // The table already tells its delegate of every change of its selection, code's included, so the
    // delegate hears of this one once, with the view as the notice's object, before the menu is asked.
    if (row >= 0 && !view.isRowSelected(row))
        view.selectRowIndexes(foundation::IndexSet(static_cast<std::size_t>(row)), false);
    auto menu = platformMenu();
    if (!menu) return nullptr;
    if (auto* delegate = rightClickDelegate(view)) delegate->willShowMenu(view, menu);
    return menu;
}

} // namespace velloran::rightclick
