#pragma once

#include <ledgerine/Forward.h>

#include <appkit/Forward.h>

#include <foundation/Forward.h>
#include <foundation/Object.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace host {

// The program's run on the screen. The main loop runs until the last of its windows has closed and the
// task manager has nothing left to run, so that a write or an export that a person asked for is never
// dropped. A task still running a moment after it was added opens the task monitor, and so does every
// task left when the last window closes; the monitor alone keeps no process open. A window that closes
// while it shows a sheet, the system's own windows included, ends the sheet as Cancel first. A task that
// ends with errors says so in an alert, which holds the run until it is answered: a file the edit could
// not write is the person's to hear of, however soon the task ended. The alert is a sheet of the window
// the task was started from, behind any sheet that window shows; once that window has closed, of a
// window of its own titled by the task.
class LiveSession {
public:
    // A task that ends sooner never shows the monitor.
    static constexpr double monitorDelaySeconds = 0.4;

    LiveSession();
    ~LiveSession();
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    // Runs the main loop until the run is over.
    void run();
    // Whether the run is over: no window shows but the monitor and no task is left. With tasks left and
    // nothing else showing, the monitor opens.
    bool isOver();

    // The task monitor, as a sheet of a window of its own, unless it shows already.
    static void showTaskMonitor();
    static bool showsTaskMonitor();
    // Whether a window shows that is not the monitor's.
    static bool showsWindows();
    // The alert with the errors of the tasks that have ended since the last one, unless none has any;
    // for those that ended well having written files, a desktop notification of what was written and
    // where, unless the settings say none.
    void reportTaskErrors();
    // The notification's title and text for the files written: "Exported photo.json", "Written in
    // ~/exports."
    static std::pair<std::string, std::string>
    writtenFilesNotice(const std::vector<std::filesystem::path>& files);

private:
    struct Failed {
        foundation::Ref<ledgerine::AbstractTask> task;
        std::vector<std::string> errors;
    };
    static void tellWrittenFiles(const ledgerine::AbstractTask& task);
    // The window a task was started from: the window, or the one the sheet hangs from, that was key
    // when it was added on the main thread.
    foundation::Ref<appkit::Window> originOf(const ledgerine::AbstractTask& task) const;
    static void showErrors(const foundation::Ref<appkit::Window>& origin, const std::vector<Failed>& tasks);

    foundation::Ref<foundation::ObserverToken> m_taskAdded;
    foundation::Ref<foundation::ObserverToken> m_taskRemoved;
    foundation::Ref<foundation::ObserverToken> m_windowClosing;
    foundation::Ref<foundation::ObserverToken> m_taskStarted;
    // The tasks added during the run, kept from the moment they are added (on the thread that adds them)
    // until they have ended and their errors, if any, have been shown.
    std::mutex m_startedMutex;
    std::vector<foundation::Ref<ledgerine::AbstractTask>> m_started;
    // The number of the last add whose note has come: the notes come later than the adds, from another
    // thread, so a task may end before its note does.
    std::uint64_t m_lastAddHeard{0};
    // Main thread only.
    std::vector<std::pair<foundation::Weak<ledgerine::AbstractTask>, foundation::Weak<appkit::Window>>>
        m_origins;
};

} // namespace host
