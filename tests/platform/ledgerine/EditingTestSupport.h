#pragma once

#include "EditionRuns.h"

#include <ledgerine/engine/InMemoryEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagStorage.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <tagwright/TagItem.h>

#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ledgerine::testing {

// The in-memory engine with what a real one does that it does not: writing a tag named by its catalogue
// stream ("EXIF:Artist") where the file keeps it ("IFD0"), serving several requests at once (and telling
// how many it served together), and leaving out values it rejects with a warning, as the real engine
// writes what it accepts and warns about the rest.
class ScriptedEngine final : public MetadataEngine {
public:
    explicit ScriptedEngine(size_t concurrency = 1) : m_concurrency(concurrency) {}

    InMemoryEngine& memory() { return m_memory; }
    // Writes of this tag name (the engine's) are left out with a warning.
    void reject(const std::string& name) {
        std::lock_guard lock(m_mutex);
        m_rejected.insert(name);
    }
    void acceptAll() {
        std::lock_guard lock(m_mutex);
        m_rejected.clear();
    }
    // The writes wait, for at most a few seconds each, until this many run together once: a flush that
    // writes one file after another then shows as writes that ran alone.
    void gatherWrites(size_t count) {
        std::lock_guard lock(m_mutex);
        m_gather = count;
    }
    size_t mostWritesAtOnce() const {
        std::lock_guard lock(m_mutex);
        return m_mostAtOnce;
    }
    size_t mostWritesOfOneFileAtOnce() const {
        std::lock_guard lock(m_mutex);
        return m_mostOfOneFile;
    }

    // The writes as they were asked for.
    std::vector<InMemoryEngine::RecordedWrite> writes() const {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }

    size_t concurrency() const override { return m_concurrency; }
    FileMetadata read(const std::filesystem::path& file, const ReadOptions& options = {}) override {
        return m_memory.read(file, options);
    }
    using MetadataEngine::write;
    WriteResult write(const std::filesystem::path& file, const std::vector<TagAssignment>& assignments,
                      const std::string&) override {
        std::vector<TagAssignment> accepted;
        std::vector<std::string> warnings;
        {
            std::unique_lock lock(m_mutex);
            ++m_active;
            m_mostAtOnce = std::max(m_mostAtOnce, m_active);
            m_mostOfOneFile = std::max(m_mostOfOneFile, ++m_activeByFile[file]);
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_active >= m_gather; });
            // Once gathered, the writes left (fewer than that at the end) go on without waiting.
            if (m_active >= m_gather) m_gather = 0;
            m_writes.push_back({file, assignments});
            for (const TagAssignment& assignment : assignments) {
                if (m_rejected.contains(assignment.name))
                    warnings.push_back("Warning: not a value of " + assignment.name);
                else
                    accepted.push_back(assignment);
            }
        }
        placeInFileGroups(file, accepted);
        WriteResult result;
        try {
            if (!accepted.empty()) result = m_memory.write(file, accepted);
        } catch (...) {
            leave(file);
            throw;
        }
        leave(file);
        result.warnings = warnings;
        return result;
    }
    std::string containerSidecar(const std::filesystem::path& file, SidecarType type) override {
        return m_memory.containerSidecar(file, type);
    }

private:
    void placeInFileGroups(const std::filesystem::path& file, std::vector<TagAssignment>& assignments) {
        std::vector<EngineTag> tags;
        try {
            tags = m_memory.read(file).tags;
        } catch (const EngineError&) {
            return;
        }
        for (TagAssignment& assignment : assignments) {
            const tagwright::TagName name(assignment.group, assignment.name);
            const tagwright::TagItem* item = tagwright::TagItem::item(name);
            if (!item) continue;
            std::string group =
                item->engineGroups().empty() ? assignment.group : item->engineGroups().front();
            for (const EngineTag& tag : tags) {
                const tagwright::TagItem* held = tagwright::TagItem::itemForEngineTag(tag.group, tag.name);
                if (held && held->name() == name) group = tag.group;
            }
            assignment.group = group;
        }
    }

    void leave(const std::filesystem::path& file) {
        std::lock_guard lock(m_mutex);
        --m_active;
        --m_activeByFile[file];
    }

    size_t m_concurrency;
    InMemoryEngine m_memory;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<InMemoryEngine::RecordedWrite> m_writes;
    std::set<std::string> m_rejected;
    size_t m_gather{0};
    size_t m_active{0};
    size_t m_mostAtOnce{0};
    std::map<std::filesystem::path, size_t> m_activeByFile;
    size_t m_mostOfOneFile{0};
};

inline EngineTag engineTag(std::string group, std::string name, std::string raw) {
    return {std::move(group), std::move(name), EngineValue::single(raw), EngineValue::single(raw), {}};
}

inline EngineTag engineList(std::string group, std::string name, std::vector<std::string> items) {
    return {std::move(group), std::move(name), EngineValue::list(items), EngineValue::list(items), {}};
}

// Files in a scripted engine made the shared one, their editors imported through the task manager, and
// edits run as edition tasks; what a file holds is read back from the engine.
class EditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::RunLoop::main().resetWithVirtualClock();
        m_engine = std::make_shared<ScriptedEngine>(engineConcurrency());
        setSharedEngine(m_engine);
        EditionManager::shared().setWritesDisabled(false);
    }
    void TearDown() override {
        TaskManager::shared().runNow();
        EXPECT_TRUE(foundation::RunLoop::main().settle(30));
        setSharedEngine(nullptr);
    }
    virtual size_t engineConcurrency() const { return 1; }

    std::vector<foundation::Ref<TagEditor>> import(const std::vector<std::string>& paths) {
        return importEditors(paths);
    }
    foundation::Ref<EditionTask> edit(EditionTask::Edition edition) { return runEdition(std::move(edition)); }
    std::optional<std::string> stored(const std::string& path, std::string_view tagName) {
        return storedValue(*m_engine, path, tagName);
    }

    size_t writeCount() { return m_engine->writes().size(); }

    std::shared_ptr<ScriptedEngine> m_engine;
};

} // namespace ledgerine::testing
