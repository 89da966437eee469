#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ledgerine {

struct FileAssignments;
struct ReadOptions;
struct TagAssignment;

// Writes one request of the engine's server, a JSON object, so that every request escapes its names and
// values alike: each string stands for bytes, and those of 0x80 and above go as \u00XX, which the server
// reads back as the same bytes. Members come out in the order they are added.
class EngineRequest {
public:
    // The bodies of the engine's reads and writes, each file named by its absolute path; a read gives each
    // file its time limit in milliseconds.
    static std::string read(const std::vector<std::filesystem::path>& files, const ReadOptions& options,
                            const std::vector<long long>& limits);
    static std::string write(const std::filesystem::path& file, const std::vector<TagAssignment>& assignments,
                             const std::string& identity);
    // One write of the files of `writes` at the places `files` lists, in that order.
    static std::string write(const std::vector<FileAssignments>& writes, const std::vector<size_t>& files);
    // Throws the error of an assignment the engine would not read as exactly one tag: a group or name
    // that is a wildcard, an option or "All".
    static void requirePlainNames(const std::filesystem::path& file,
                                  const std::vector<TagAssignment>& assignments);

    // A request for the server's operation (its "op").
    explicit EngineRequest(std::string_view operation);

    EngineRequest& flag(std::string_view key, bool value); // 0 or 1
    EngineRequest& text(std::string_view key, std::string_view bytes);
    EngineRequest& texts(std::string_view key, const std::vector<std::string>& items);
    EngineRequest& number(std::string_view key, long long value);
    EngineRequest& numbers(std::string_view key, const std::vector<long long>& values);
    EngineRequest& null(std::string_view key);
    // A list of `count` objects, each filled by `fill(object, index)`.
    template <typename Fill> EngineRequest& objects(std::string_view key, size_t count, Fill fill);

    // The request's body, as it goes into a frame.
    std::string body() const { return m_body + "}"; }

private:
    EngineRequest() = default;
    void name(std::string_view key);

    std::string m_body{"{"};
};

template <typename Fill>
EngineRequest& EngineRequest::objects(std::string_view key, size_t count, Fill fill) {
    name(key);
    m_body += '[';
    for (size_t index = 0; index < count; ++index) {
        if (index > 0) m_body += ',';
        EngineRequest object;
        fill(object, index);
        m_body += object.body();
    }
    m_body += ']';
    return *this;
}

} // namespace ledgerine
