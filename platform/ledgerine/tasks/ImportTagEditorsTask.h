#pragma once

#include <ledgerine/model/TagStorageSource.h>
#include <ledgerine/tasks/AbstractTask.h>

#include <mutex>
#include <vector>

namespace ledgerine {

class TagEditor;

// Reads the tags of each source into a tag editor, several files at a time. A file that cannot be read
// becomes an error of the task and gives no editor; the result holds the editors in source order.
class ImportTagEditorsTask : public AbstractTask {
    VL_OBJECT(ImportTagEditorsTask, AbstractTask)
public:
    struct Settings {
        std::vector<TagStorageSource> sources;
        // Each source is read as it is: its file alone, never a folder's content.
        bool followsSources{true};

        Settings() = default;
        explicit Settings(std::vector<TagStorageSource> sources) : sources(std::move(sources)) {}
    };

    const Settings& settings() const { return m_settings; }
    std::vector<foundation::Ref<TagEditor>> result() const;
    std::string description() const override;

protected:
    explicit ImportTagEditorsTask(Settings settings) : m_settings(std::move(settings)) {}

    void run() override;

private:
    friend struct foundation::Access;

    Settings m_settings;
    mutable std::mutex m_resultMutex;
    std::vector<foundation::Ref<TagEditor>> m_result;
};

} // namespace ledgerine
