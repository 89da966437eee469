#pragma once

#include <ledgerine/tasks/AbstractTask.h>

#include <functional>
#include <optional>
#include <string>

namespace ledgerine {

// Runs an edit (a closure holding its own copies of what it needs), then has the edition manager write
// what changed to the files. Its progress is the share of the files written; cancelled while it
// writes, it starts no further file, and the files it did not write keep their edits.
//
// Edition tasks run in one lane of the task manager: one at a time, in the order they were added, so
// that two of them never write one file at once and edits land in the order they were made. What the
// editing operations refuse while the edit runs (EditionReport) becomes the task's errors, as do the
// files the write could not change.
class EditionTask : public AbstractTask {
    VL_OBJECT(EditionTask, AbstractTask)
public:
    using Edition = std::function<void()>;

    // Adds an edition task that runs the edition to the shared task manager's edition lane.
    static void queue(Edition edition);

    std::string description() const override;
    bool runsInEditionLane() const override { return true; }

protected:
    EditionTask(std::optional<std::string> label, Edition edition)
        : m_label(std::move(label)), m_edition(std::move(edition)) {}

    void run() override;

private:
    friend struct foundation::Access;

    std::optional<std::string> m_label;
    Edition m_edition;
};

} // namespace ledgerine
