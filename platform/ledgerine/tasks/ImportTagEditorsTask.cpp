#include "ImportTagEditorsTask.h"

#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/MetadataEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/TagEditor.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace ledgerine {

std::vector<foundation::Ref<TagEditor>> ImportTagEditorsTask::result() const
{
    std::lock_guard lock(m_resultMutex);
    return m_result;
}

std::string ImportTagEditorsTask::description() const
{
    const size_t count = m_settings.sources.size();
    return count == 1 ? "Reading the tags of " + m_settings.sources.front().url.filename().string()
                      : "Reading the tags of " + std::to_string(count) + " files";
}

void ImportTagEditorsTask::run()
{
    const std::shared_ptr<MetadataEngine> engine = sharedEngine();
    const size_t count = m_settings.sources.size();
    std::vector<foundation::Ref<TagEditor>> editors(count);
    std::vector<std::string> errors(count);
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};

    const auto work = [&] {
        for (size_t index = next++; index < count && !isCancelled(); index = next++) {
            const TagStorageSource& source = m_settings.sources[index];
            try {
                const FileMetadata metadata = engine->read(source.url);
                if (!metadata.errors.empty() && metadata.tags.empty())
                    errors[index] = source.url.string() + ": " + metadata.errors.front();
                else
                    editors[index] = foundation::make<TagEditor>(source, TagStorage::fromMetadata(metadata));
            } catch (const EngineError& error) {
                errors[index] = error.what();
            }
            setProgress(static_cast<double>(++finished) / static_cast<double>(count));
        }
    };
    // The engine's pool sets how many reads really run at once; a few more threads keep it fed.
    const size_t threads = std::min<size_t>(count, 8);
    std::vector<std::thread> workers;
    for (size_t index = 1; index < threads; ++index)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();

    std::vector<foundation::Ref<TagEditor>> result;
    for (size_t index = 0; index < count; ++index) {
        if (editors[index])
            result.push_back(editors[index]);
        else if (!errors[index].empty())
            addError(errors[index]);
    }
    std::lock_guard lock(m_resultMutex);
    m_result = std::move(result);
}

} // namespace ledgerine
