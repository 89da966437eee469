#include <appkit/Workspace.h>

#include <filesystem>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace appkit {

Workspace& Workspace::shared() {
    static auto* workspace = new Workspace();
    return *workspace;
}

void Workspace::activateFileViewerSelectingURLs(const std::vector<foundation::URL>& urls) {
    if (urls.empty()) return;
    if (m_viewer) {
        m_viewer(urls);
        return;
    }
    const std::string folder = std::filesystem::path(urls.front().path()).parent_path().string();
    if (folder.empty()) return;
    std::string program = "xdg-open";
    std::vector<char*> argv = {program.data(), const_cast<char*>(folder.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return;
    // xdg-open hands the folder on and ends; its end is collected aside so that it leaves no zombie.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
}

} // namespace appkit
