#include "host/SheetParentWindow.h"

#include <appkit/View.h>

#include <foundation/RunLoop.h>

#include <algorithm>
#include <vector>

namespace host {

using foundation::make;
using foundation::Ref;

namespace {

// Sheets on sheets go a few deep; the bound only guards against a sheet that begins another as it ends.
constexpr int maximumSheetsEnded = 64;

// The keepers of the windows that show. Never destroyed: a window may still show as the process ends.
std::vector<Ref<SheetParentWindow>>& shownKeepers() {
    static auto* keepers = new std::vector<Ref<SheetParentWindow>>;
    return *keepers;
}

} // namespace

void endAttachedSheets(appkit::Window& window) {
    for (int ended = 0; ended < maximumSheetsEnded && window.attachedSheet(); ++ended) {
        Ref<appkit::Window> parent = window.selfRef<appkit::Window>();
        Ref<appkit::Window> sheet = parent->attachedSheet();
        while (auto inner = sheet->attachedSheet()) {
            parent = sheet;
            sheet = inner;
        }
        parent->endSheet(sheet, appkit::modalResponseCancel);
    }
}

Ref<appkit::Window> SheetParentWindow::open(graphics::Size size, std::string title) {
    auto keeper = make<SheetParentWindow>();
    const graphics::Rect frame({0, 0}, size);
    keeper->m_window = make<appkit::Window>(
        frame, appkit::windowStyle::titled | appkit::windowStyle::closable | appkit::windowStyle::resizable);
    keeper->m_window->setContentView(make<appkit::View>(frame));
    keeper->m_window->setTitle(std::move(title));
    keeper->m_window->setDelegate(keeper);
    shownKeepers().push_back(keeper);
    keeper->m_window->makeKeyAndOrderFront();
    return keeper->m_window;
}

bool SheetParentWindow::windowShouldClose(appkit::Window& window) {
    endAttachedSheets(window);
    return true;
}

void SheetParentWindow::windowWillClose(appkit::Window&) {
    // Released once the window has gone, not from inside its own close.
    foundation::RunLoop::main().async([weak = weakSelf<SheetParentWindow>()] {
        auto self = weak.lock();
        if (!self) return;
        std::erase(shownKeepers(), self);
        self->m_window = nullptr;
    });
}

} // namespace host
