#include "ImportTagEditorsTask.h"

#include <ledgerine/engine/EngineError.h>
#include <ledgerine/engine/MetadataEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/EditionError.h>
#include <ledgerine/model/TagEditor.h>

#include <foundation/Dispatch.h>

#include <tagwright/TagItem.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace ledgerine {

std::vector<foundation::Ref<TagEditor>> ImportTagEditorsTask::result() const {
    std::lock_guard lock(m_resultMutex);
    return m_result;
}

std::string ImportTagEditorsTask::description() const {
    const size_t count = m_settings.sources.size();
    return count == 1 ? "Reading the tags of " + m_settings.sources.front().url.filename().string()
                      : "Reading the tags of " + std::to_string(count) + " files";
}

void ImportTagEditorsTask::run() {
    const std::shared_ptr<MetadataEngine> engine = sharedEngine();
    const size_t count = m_settings.sources.size();
    std::vector<foundation::Ref<TagEditor>> editors(count);
    std::vector<std::string> errors(count);

    // Twice as many threads as the engine serves requests, so that each engine process has the next
    // request waiting while a thread turns the last answer into editors. Files go in groups, one request
    // each: large while much is left, down to single files at the end, so that no process sits idle
    // while another still works through a large group.
    const size_t concurrency = std::clamp<size_t>(engine->concurrency(), 1, 16);
    const size_t threads = std::clamp<size_t>(2 * concurrency, 1, std::max<size_t>(count, 1));
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    // The engine's first process starts loading now (the others start from it as the requests need them),
    // and the tag catalogue that turns their answers into editors is read meanwhile, not when the first
    // answer arrives.
    engine->prepare(std::min(concurrency, count));
    if (count > 0) tagwright::TagItem::allCases();

    const auto work = [&] {
        while (!isCancelled()) {
            const size_t left = count - std::min(count, next.load());
            const size_t size = std::clamp<size_t>(left / (2 * threads), 1, 16);
            const size_t begin = next.fetch_add(size);
            if (begin >= count) break;
            const size_t end = std::min(count, begin + size);
            std::vector<std::filesystem::path> files;
            files.reserve(end - begin);
            for (size_t index = begin; index < end; ++index)
                files.push_back(m_settings.sources[index].url);
            std::vector<ReadOutcome> outcomes;
            try {
                outcomes = engine->readFiles(files);
            } catch (const EngineError& error) {
                outcomes.assign(files.size(), ReadOutcome{std::nullopt, error});
            }
            outcomes.resize(files.size());
            for (size_t index = begin; index < end; ++index) {
                const TagStorageSource& source = m_settings.sources[index];
                ReadOutcome& outcome = outcomes[index - begin];
                if (outcome.error)
                    errors[index] = outcome.error->what();
                else if (!outcome.metadata)
                    errors[index] = EngineError(EngineError::Code::unreadableFile, source.url).what();
                else if (!outcome.metadata->errors.empty() && outcome.metadata->tags.empty())
                    errors[index] = EditionError(EditionError::Code::unreadableFile, source.url, {},
                                                 outcome.metadata->errors.front())
                                        .what();
                else {
                    // A damaged file still shows what could be read, and what the engine found wrong
                    // with it is kept.
                    if (!outcome.metadata->errors.empty())
                        errors[index] = EditionError(EditionError::Code::unreadableFile, source.url, {},
                                                     outcome.metadata->errors.front())
                                            .what();
                    editors[index] =
                        foundation::make<TagEditor>(source, TagStorage::fromMetadata(*outcome.metadata));
                }
            }
            finished += end - begin;
            setProgress(static_cast<double>(finished) / static_cast<double>(count));
        }
    };
    foundation::concurrentPerform(threads, threads, [&](size_t) { work(); });

    std::vector<foundation::Ref<TagEditor>> result;
    for (size_t index = 0; index < count; ++index) {
        if (editors[index]) result.push_back(editors[index]);
        if (!errors[index].empty()) addError(errors[index]);
    }
    std::lock_guard lock(m_resultMutex);
    m_result = std::move(result);
}

} // namespace ledgerine
