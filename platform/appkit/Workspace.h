#pragma once

#include <foundation/URL.h>

#include <functional>
#include <vector>

namespace appkit {

// The desktop around the application. Revealing files opens the folder of the first one in the user's
// file manager (through xdg-open, its path passed as one argument, never through a shell).
class Workspace {
public:
    using FileViewer = std::function<void(const std::vector<foundation::URL>& urls)>;

    static Workspace& shared();

    void activateFileViewerSelectingURLs(const std::vector<foundation::URL>& urls);
    // Tests put a recorder in the file manager's place; an empty one puts it back.
    void setFileViewerForTesting(FileViewer viewer) { m_viewer = std::move(viewer); }

private:
    Workspace() = default;
    FileViewer m_viewer;
};

} // namespace appkit
