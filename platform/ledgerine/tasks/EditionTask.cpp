#include "EditionTask.h"

#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/EditionReport.h>

#include <exception>

namespace ledgerine {

namespace {

thread_local const EditionTask* t_current = nullptr;

} // namespace

EditionTask::Scope::Scope(const EditionTask* task) : m_previous(t_current) {
    t_current = task;
}

EditionTask::Scope::~Scope() {
    t_current = m_previous;
}

const EditionTask* EditionTask::current() {
    return t_current;
}

std::string EditionTask::description() const {
    return m_label.value_or("Editing tags");
}

void EditionTask::run() {
    const Scope running(this);
    const EditionReport::Sink sink = [this](std::string error) { addError(std::move(error)); };
    {
        const EditionReport::Scope reporting(&sink);
        // What the edit changed before it failed is written all the same, as it would be at the next flush.
        try {
            if (m_edition) m_edition();
        } catch (const std::exception& error) {
            addError(error.what());
        }
    }
    for (std::string& error : EditionManager::shared().flush())
        addError(std::move(error));
}

} // namespace ledgerine
