#pragma once

#include <foundation/Notification.h>
#include <foundation/Object.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace ledgerine {

class TaskManager;

// One piece of work the task manager runs on a worker thread. Its status, errors and progress can be
// read from any thread; each change posts a notification with the task as object, from the worker
// thread, so that observers that name the main queue get it there.
class AbstractTask : public foundation::Object {
    VL_OBJECT(AbstractTask, foundation::Object)
public:
    enum class Status { notStarted, running, done, stopped };

    static inline const foundation::NotificationName didUpdateStatusNotification =
        "AbstractTaskDidUpdateStatusNotification";
    static inline const foundation::NotificationName didProgressNotification =
        "AbstractTaskDidProgressNotification";

    Status status() const { return m_status.load(); }
    bool isFinished() const { return status() == Status::done || status() == Status::stopped; }
    std::vector<std::string> errors() const;
    double progress() const { return m_progress.load(); }
    virtual std::string description() const = 0;
    // Whether the task runs in the task manager's edition lane, one such task at a time.
    virtual bool runsInEditionLane() const { return false; }

    // Asks the running task to stop; it ends as stopped at its next check.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled.load(); }

    // Runs the task on the calling thread, once; later calls do nothing.
    void execute();

protected:
    AbstractTask() = default;

    virtual void run() = 0;
    // An error of the editing model (EditionError) or of the engine (EngineError), kept by its text.
    void addError(const std::exception& error) { addError(std::string(error.what())); }
    void addError(std::string error);
    void setProgress(double progress);

private:
    void setStatus(Status status);

    std::atomic<Status> m_status{Status::notStarted};
    std::atomic<double> m_progress{0};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_started{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_errors;
};

} // namespace ledgerine
