/*
 * Drives one task through its states: execute() claims the run, calls the subclass's run(), keeps
 * what it throws as an error text and ends as done or stopped.
 */
#include "AbstractTask.h"

#include <ledgerine/model/EditionError.h>
#include <ledgerine/tasks/TaskNotes.h>

#include <algorithm>
#include <exception>

namespace ledgerine {

std::vector<std::string> AbstractTask::errors() const {
    std::lock_guard lock(m_mutex);
    return m_errors;
}

void AbstractTask::addError(std::string error) {
    std::lock_guard lock(m_mutex);
    m_errors.push_back(std::move(error));
}

void AbstractTask::setProgress(double progress) {
    m_progress = std::clamp(progress, 0.0, 1.0);
    postTaskNote(didProgressNotification, selfRef());
}

void AbstractTask::setStatus(Status status) {
    m_status = status;
    postTaskNote(didUpdateStatusNotification, selfRef());
}

void AbstractTask::execute() {
    // exchange returns the old value, so of two concurrent callers only the one that sees false
    // goes on.
    if (m_started.exchange(true)) return;
    if (isCancelled()) {
        setStatus(Status::stopped);
        return;
    }
    setStatus(Status::running);
    try {
        run();
    } catch (const std::exception& error) {
        // A throw does not leave execute(); unless cancelled, the task still ends as done, and
        // errors() tells of the failure.
        addError(error);
    } catch (...) {
        addError(EditionError(EditionError::Code::taskFailed));
    }
    if (!isCancelled()) setProgress(1);
    setStatus(isCancelled() ? Status::stopped : Status::done);
}

} // namespace ledgerine
