#include "EditionTask.h"

#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/EditionReport.h>
#include <ledgerine/tasks/TaskManager.h>

#include <exception>

namespace ledgerine {

void EditionTask::queue(Edition edition) {
    TaskManager::shared().add(foundation::make<EditionTask>(std::nullopt, std::move(edition)));
}

std::string EditionTask::description() const {
    return m_label.value_or("Editing tags");
}

void EditionTask::run() {
    const EditionReport::Sink sink = [this](const EditionError& error) { addError(error); };
    {
        const EditionReport::Scope reporting(&sink);
        // What the edit changed before it failed is written all the same, as it would be at the next flush.
        try {
            if (m_edition) m_edition();
        } catch (const std::exception& error) {
            addError(error);
        }
    }
    // Its progress is the share of the files written; cancelled, it starts no further file.
    EditionManager::FlushObserver observer;
    observer.progressed = [this](double share) { setProgress(share); };
    observer.shouldStop = [this] { return isCancelled(); };
    for (const EditionError& error : EditionManager::shared().flush(observer))
        addError(error);
}

} // namespace ledgerine
