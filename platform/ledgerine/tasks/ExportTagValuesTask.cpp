#include "ExportTagValuesTask.h"

#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/MetadataEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/EditionError.h>
#include <ledgerine/model/TagEditor.h>

namespace ledgerine {

std::vector<std::filesystem::path> ExportTagValuesTask::writtenFiles() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

std::string ExportTagValuesTask::description() const {
    return "Exporting " + m_settings.fileType + " sidecar files";
}

void ExportTagValuesTask::run() {
    const std::optional<SidecarType> type = sidecarType(m_settings.fileType);
    if (!type) {
        addError(EditionError(EditionError::Code::unknownSidecarType, {}, {}, m_settings.fileType));
        return;
    }
    const std::shared_ptr<MetadataEngine> engine = sharedEngine();
    const size_t count = m_settings.editors.size();
    for (size_t index = 0; index < count && !isCancelled(); ++index) {
        const foundation::Ref<TagEditor>& editor = m_settings.editors[index];
        const std::filesystem::path& file = editor->storageSource().url;
        try {
            // The file's own tags, every place's copy, as the engine's command exports them; not the
            // table's rows, which hold one copy of each tag and only the tags the table knows.
            std::filesystem::path written = engine->exportSidecar(file, *type, m_settings.destinationFolder);
            std::lock_guard lock(m_mutex);
            m_written.push_back(std::move(written));
        } catch (const EngineError& error) {
            addError(error);
        }
        setProgress(static_cast<double>(index + 1) / static_cast<double>(count));
    }
}

} // namespace ledgerine
