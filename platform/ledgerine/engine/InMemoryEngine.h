#pragma once

#include "EngineError.h"
#include "MetadataEngine.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ledgerine {

// An engine kept in memory, for unit tests: files are entries of a map, writes change the entries and are
// recorded, and any operation can be told to fail with a given error.
class InMemoryEngine final : public MetadataEngine {
public:
    struct RecordedWrite {
        std::filesystem::path file;
        std::vector<TagAssignment> assignments;
    };

    void setFile(const std::filesystem::path& file, FileMetadata metadata);
    void setTags(const std::filesystem::path& file, std::vector<EngineTag> tags);
    void removeFile(const std::filesystem::path& file);
    // Content for a container sidecar type; a type without content fails as data missing.
    void setContainerSidecar(const std::filesystem::path& file, SidecarType type, std::string content);

    // Every later operation on `file` (or on any file when `file` is empty) throws this code.
    void failWith(EngineError::Code code, const std::filesystem::path& file = {});
    void stopFailing();

    FileMetadata read(const std::filesystem::path& file, const ReadOptions& options = {}) override;
    using MetadataEngine::write;
    // Files kept in memory have no identity: the one given is not checked.
    WriteResult write(const std::filesystem::path& file, const std::vector<TagAssignment>& assignments,
                      const std::string& identity) override;
    std::string containerSidecar(const std::filesystem::path& file, SidecarType type) override;

    std::vector<RecordedWrite> writes() const;
    size_t readCount() const;

private:
    void checkFailure(const std::filesystem::path& file) const;

    mutable std::mutex m_mutex;
    std::map<std::filesystem::path, FileMetadata> m_files;
    std::map<std::pair<std::filesystem::path, SidecarType>, std::string> m_sidecars;
    std::vector<RecordedWrite> m_writes;
    std::optional<std::pair<EngineError::Code, std::filesystem::path>> m_failure;
    size_t m_readCount{0};
};

} // namespace ledgerine
