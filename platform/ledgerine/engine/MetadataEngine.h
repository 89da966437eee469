#pragma once

#include "EngineError.h"
#include "EngineTag.h"
#include "FileMetadata.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ledgerine {

struct ReadOptions {
    bool includeComposite{false}; // tags the engine derives from others, stored nowhere in the file
    bool includeUnknown{false};   // tags the engine has no name for
    bool includeBinary{true};     // binary values as "base64:" text instead of a placeholder
};

// One change to a file: a new value for a tag, or none to delete it. A list value writes every item.
// The value is read as displayed text unless `form` says it is the stored (raw) value.
struct TagAssignment {
    enum class Form { display, raw };

    std::string group; // the engine group (family 1); empty lets the engine choose its preferred one
    std::string name;
    std::optional<EngineValue> value;
    Form form{Form::display};

    static TagAssignment set(std::string group, std::string name, std::string value,
                             Form form = Form::display);
    static TagAssignment setList(std::string group, std::string name, std::vector<std::string> items,
                                 Form form = Form::display);
    static TagAssignment remove(std::string group, std::string name);

    friend bool operator==(const TagAssignment&, const TagAssignment&) = default;
};

struct WriteResult {
    bool changed{false}; // false when the engine found nothing to change
    std::vector<std::string> warnings;
    // The file as the write left it, which the next write of it gives (see FileMetadata::identity).
    std::string identity{};
};

// The changes to one file among several written together, and the file's identity as it was last read or
// written (none: written whatever it has become).
struct FileAssignments {
    std::filesystem::path file;
    std::vector<TagAssignment> assignments;
    std::string identity{};
};

// What writing one file among several gave: its result, or its own error.
struct WriteOutcome {
    std::optional<WriteResult> result;
    std::optional<EngineError> error;
};

// What reading one file among several gave: its metadata, or its own error.
struct ReadOutcome {
    std::optional<FileMetadata> metadata;
    std::optional<EngineError> error;
};

enum class SidecarType { exif, mie, exv, icc, vrd, csv, json };

// The seven types in menu order, their file extensions, and back.
const std::vector<SidecarType>& allSidecarTypes();
std::string_view fileExtension(SidecarType type);
std::optional<SidecarType> sidecarType(std::string_view fileExtension);

// Reads, writes and exports the metadata of files. Every operation throws EngineError when it fails; an
// implementation is safe to call from several threads at once.
class MetadataEngine {
public:
    virtual ~MetadataEngine() = default;

    // A hint that about this many requests will soon run at the same time: an engine that takes a while
    // to get ready may start now, in the background. Never waits and never fails; a problem shows at
    // the first request.
    virtual void prepare(size_t requests) {}
    // How many requests the engine serves at the same time.
    virtual size_t concurrency() const { return 1; }

    virtual FileMetadata read(const std::filesystem::path& file, const ReadOptions& options = {}) = 0;
    // Reads several files, one outcome each in the same order; one file's failure is that file's alone.
    // An engine may serve them in fewer requests than files.
    virtual std::vector<ReadOutcome> readFiles(const std::vector<std::filesystem::path>& files,
                                               const ReadOptions& options = {});
    // One file read on its own, its failure kept as its outcome.
    ReadOutcome readOutcome(const std::filesystem::path& file, const ReadOptions& options = {});
    // Writes the file, which must still be the file with that identity (as it was read, or as the last
    // write left it): a path that names another file by now, or a file another program saved since, is
    // refused as a failed write and left as it is. Without an identity the file is written as it is.
    virtual WriteResult write(const std::filesystem::path& file,
                              const std::vector<TagAssignment>& assignments, const std::string& identity) = 0;
    WriteResult write(const std::filesystem::path& file, const std::vector<TagAssignment>& assignments) {
        return write(file, assignments, {});
    }
    // Writes several files, one outcome each in the same order, each file as write() writes it; one
    // file's failure is that file's alone. An engine may write them in fewer requests than files, and
    // set the values that several files share once for all of them.
    virtual std::vector<WriteOutcome> writeFiles(const std::vector<FileAssignments>& writes);

    // The content of a sidecar of one of the engine's own container types (exif, mie, exv, icc, vrd) made
    // from the file. Throws sidecarDataMissing when the file holds nothing that type carries.
    virtual std::string containerSidecar(const std::filesystem::path& file, SidecarType type) = 0;

    // The file's tags as the engine's own command lists them for a csv or json export (-G1 -a -b), each
    // keyed by the place it was read from and its name ("IFD1:XResolution"), with its printed value, in
    // the command's order: every place's copy, derived tags, the engine's own notes (its version and a
    // warning), binary data as "base64:" text, and a name held twice in one place once.
    virtual std::vector<std::pair<std::string, EngineValue>> exportedTags(const std::filesystem::path& file);

    // Writes a sidecar of any type for the file into the folder, named after the file, and returns its
    // path. An existing file is never replaced: the name gets a counter. csv and json take the shape the
    // engine's own command gives them: a SourceFile column or key, then the exported tags.
    std::filesystem::path exportSidecar(const std::filesystem::path& file, SidecarType type,
                                        const std::filesystem::path& folder);
};

} // namespace ledgerine
