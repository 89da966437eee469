/*
 * Serves engine requests from maps instead of files on disk, so that a test decides what is there.
 * The setters fill the maps, and reads, writes and sidecar requests look the file up by its exact
 * path. A single mutex guards the maps, the recorded writes, the failure and the read count.
 * Requests first ask checkFailure, so a failure set with failWith wins over a missing file.
 */
#include "InMemoryEngine.h"

#include <algorithm>

namespace ledgerine {

void InMemoryEngine::setFile(const std::filesystem::path& file, FileMetadata metadata) {
    std::lock_guard lock(m_mutex);
    // The key wins over whatever path the caller's metadata carried, so a later read names the
    // file it was asked for.
    metadata.path = file;
    m_files[file] = std::move(metadata);
}

void InMemoryEngine::setTags(const std::filesystem::path& file, std::vector<EngineTag> tags) {
    FileMetadata metadata;
    metadata.tags = std::move(tags);
    // Takes no lock here: setFile locks the mutex, which is not recursive.
    setFile(file, std::move(metadata));
}

void InMemoryEngine::removeFile(const std::filesystem::path& file) {
    std::lock_guard lock(m_mutex);
    m_files.erase(file);
}

void InMemoryEngine::setContainerSidecar(const std::filesystem::path& file, SidecarType type,
                                         std::string content) {
    std::lock_guard lock(m_mutex);
    m_sidecars[{file, type}] = std::move(content);
}

void InMemoryEngine::failWith(EngineError::Code code, const std::filesystem::path& file) {
    std::lock_guard lock(m_mutex);
    // One failure is held at a time; a second call replaces the first.
    m_failure = std::make_pair(code, file);
}

void InMemoryEngine::stopFailing() {
    std::lock_guard lock(m_mutex);
    m_failure.reset();
}

// The caller must already hold the mutex.
void InMemoryEngine::checkFailure(const std::filesystem::path& file) const {
    if (m_failure && (m_failure->second.empty() || m_failure->second == file))
        throw EngineError(m_failure->first, file);
}

FileMetadata InMemoryEngine::read(const std::filesystem::path& file, const ReadOptions&) {
    std::lock_guard lock(m_mutex);
    // Counted before the checks, so reads that throw count too.
    ++m_readCount;
    checkFailure(file);
    const auto found = m_files.find(file);
    if (found == m_files.end()) throw EngineError(EngineError::Code::fileNotFound, file);
    return found->second;
}

WriteResult InMemoryEngine::write(const std::filesystem::path& file,
                                  const std::vector<TagAssignment>& assignments, const std::string&) {
    std::lock_guard lock(m_mutex);
    checkFailure(file);
    const auto found = m_files.find(file);
    if (found == m_files.end()) throw EngineError(EngineError::Code::fileNotFound, file);
    // Recorded only once the file is known to exist, but even when no tag changes in the end.
    m_writes.push_back({file, assignments});

    WriteResult result;
    std::vector<EngineTag>& tags = found->second.tags;
    for (const TagAssignment& assignment : assignments) {
        // An assignment without a group takes the first tag of that name in any group.
        const auto existing = std::find_if(tags.begin(), tags.end(), [&](const EngineTag& tag) {
            return tag.name == assignment.name && (assignment.group.empty() || tag.group == assignment.group);
        });
        if (!assignment.value) {
            if (existing != tags.end()) {
                tags.erase(existing);
                result.changed = true;
            }
            continue;
        }
        EngineTag tag{assignment.group, assignment.name, *assignment.value, *assignment.value, {}};
        if (existing == tags.end()) {
            tags.push_back(tag);
            result.changed = true;
        } else if (existing->raw != tag.raw || existing->display != tag.display) {
            // Keeps the found tag's group, which an assignment without one would otherwise blank.
            tag.group = existing->group;
            tag.description = existing->description;
            *existing = tag;
            result.changed = true;
        }
    }
    return result;
}

std::string InMemoryEngine::containerSidecar(const std::filesystem::path& file, SidecarType type) {
    std::lock_guard lock(m_mutex);
    checkFailure(file);
    // Content set for a file without an entry is not enough: the file itself must exist.
    if (!m_files.contains(file)) throw EngineError(EngineError::Code::fileNotFound, file);
    const auto found = m_sidecars.find({file, type});
    if (found == m_sidecars.end()) throw EngineError(EngineError::Code::sidecarDataMissing, file);
    return found->second;
}

std::vector<InMemoryEngine::RecordedWrite> InMemoryEngine::writes() const {
    std::lock_guard lock(m_mutex);
    return m_writes;
}

size_t InMemoryEngine::readCount() const {
    std::lock_guard lock(m_mutex);
    return m_readCount;
}

} // namespace ledgerine
