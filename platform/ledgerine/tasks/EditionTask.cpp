#include "EditionTask.h"

#include <ledgerine/model/EditionManager.h>

namespace ledgerine {

std::string EditionTask::description() const {
    return m_label.value_or("Editing tags");
}

void EditionTask::run() {
    if (m_edition) m_edition();
    for (std::string& error : EditionManager::shared().flush())
        addError(std::move(error));
}

} // namespace ledgerine
