#pragma once

#include <ledgerine/tasks/AbstractTask.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ledgerine {

class TagEditor;

// Writes one sidecar per editor into a folder, named after the editor's file, through the engine from
// the file as it is stored: "exif", "mie", "exv", "icc" and "vrd" as the engine's containers, "csv" and
// "json" in the shapes of the engine's own command (every tag of every place, a SourceFile column or
// key). An existing file is never replaced; a file that lacks the type's data (no colour profile, no
// recipe) is an error of the task, and no file is left for it.
class ExportTagValuesTask : public AbstractTask {
    VL_OBJECT(ExportTagValuesTask, AbstractTask)
public:
    struct Settings {
        std::vector<foundation::Ref<TagEditor>> editors;
        std::filesystem::path destinationFolder;
        std::string fileType;

        Settings() = default;
        explicit Settings(std::vector<foundation::Ref<TagEditor>> editors) : editors(std::move(editors)) {}
    };

    const Settings& settings() const { return m_settings; }
    // The files written, in editor order.
    std::vector<std::filesystem::path> writtenFiles() const;
    std::string description() const override;

protected:
    explicit ExportTagValuesTask(Settings settings) : m_settings(std::move(settings)) {}

    void run() override;

private:
    friend struct foundation::Access;

    Settings m_settings;
    mutable std::mutex m_mutex;
    std::vector<std::filesystem::path> m_written;
};

} // namespace ledgerine
