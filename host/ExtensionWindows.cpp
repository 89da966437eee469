/*
 * Keeps one PhotosHost for each window opened here, dropping the ended ones whenever another is
 * opened.
 */
#include "host/ExtensionWindows.h"

#include "host/EditingFrame.h"
#include "host/PhotosHost.h"

#include <appkit/Window.h>

#include <algorithm>

namespace host {

ExtensionWindows::ExtensionWindows() = default;

// Defined here, where PhotosHost is complete, because destroying the unique_ptrs needs its full
// type.
ExtensionWindows::~ExtensionWindows() = default;

void ExtensionWindows::open(const std::string& path) {
    // The windows whose editing has ended are gone: their hosts go with them.
    std::erase_if(m_hosts, [](const std::unique_ptr<PhotosHost>& photos) {
        // Both must hold: an ended editing whose window still shows keeps its host.
        return photos->frame()->ending() != EditingFrame::Ending::none && !photos->window()->isVisible();
    });
    auto photos = std::make_unique<PhotosHost>(PhotosHost::Answers::byPerson, PhotosHost::Output::window);
    photos->start(path, PhotosHost::Wait::forOwnImport);
    m_hosts.push_back(std::move(photos));
}

void ExtensionWindows::finish() {
    for (auto& photos : m_hosts)
        if (photos->frame()->ending() == EditingFrame::Ending::none) photos->finish();
}

} // namespace host
