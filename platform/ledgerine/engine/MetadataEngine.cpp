/*
 * Supplies what engines share: building tag assignments, naming sidecar types, and default batch
 * and export operations. The defaults rest on the virtual read, write and containerSidecar, so an
 * engine that has these gets the rest and overrides a default only where it can do better. Batches
 * turn each file's EngineError into that file's outcome, whereas an export lets it through to the
 * caller.
 */
#include "MetadataEngine.h"

#include "EngineError.h"
#include "EngineOutputParser.h"
#include "SidecarFiles.h"

#include <unordered_set>

namespace ledgerine {

TagAssignment TagAssignment::set(std::string group, std::string name, std::string value, Form form) {
    return {std::move(group), std::move(name), EngineValue::single(std::move(value)), form};
}

TagAssignment TagAssignment::setList(std::string group, std::string name, std::vector<std::string> items,
                                     Form form) {
    return {std::move(group), std::move(name), EngineValue::list(std::move(items)), form};
}

TagAssignment TagAssignment::remove(std::string group, std::string name) {
    // The absent value is what marks a removal; an empty string would still be a value to set.
    return {std::move(group), std::move(name), std::nullopt, Form::display};
}

// sidecarType searches this list, so a type left out of it cannot be found by its extension.
const std::vector<SidecarType>& allSidecarTypes() {
    static const std::vector<SidecarType> types{SidecarType::exif, SidecarType::mie, SidecarType::exv,
                                                SidecarType::icc,  SidecarType::vrd, SidecarType::csv,
                                                SidecarType::json};
    return types;
}

std::string_view fileExtension(SidecarType type) {
    switch (type) {
    case SidecarType::exif:
        return "exif";
    case SidecarType::mie:
        return "mie";
    case SidecarType::exv:
        return "exv";
    case SidecarType::icc:
        return "icc";
    case SidecarType::vrd:
        return "vrd";
    case SidecarType::csv:
        return "csv";
    case SidecarType::json:
        return "json";
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return {};
}

// The match is exact, without a dot and in lower case: "json" gives a type, ".json" and "JSON"
// give none.
std::optional<SidecarType> sidecarType(std::string_view extension) {
    for (SidecarType type : allSidecarTypes()) {
        if (fileExtension(type) == extension) return type;
    }
    return std::nullopt;
}

std::vector<WriteOutcome> MetadataEngine::writeFiles(const std::vector<FileAssignments>& writes) {
    // Sized up front so that outcome i belongs to write i, whether it succeeded or failed.
    std::vector<WriteOutcome> outcomes(writes.size());
    for (size_t index = 0; index < writes.size(); ++index) {
        try {
            outcomes[index].result =
                write(writes[index].file, writes[index].assignments, writes[index].identity);
        } catch (const EngineError& error) {
            // Only an EngineError stays with its file and lets the loop go on; another exception
            // ends the batch and loses the outcomes gathered so far.
            outcomes[index].error = error;
        }
    }
    return outcomes;
}

std::vector<ReadOutcome> MetadataEngine::readFiles(const std::vector<std::filesystem::path>& files,
                                                   const ReadOptions& options) {
    std::vector<ReadOutcome> outcomes;
    outcomes.reserve(files.size());
    for (const auto& file : files)
        outcomes.push_back(readOutcome(file, options));
    return outcomes;
}

// Does for one file what readFiles needs: either the metadata or the error is filled in.
ReadOutcome MetadataEngine::readOutcome(const std::filesystem::path& file, const ReadOptions& options) {
    ReadOutcome outcome;
    try {
        outcome.metadata = read(file, options);
    } catch (const EngineError& error) {
        outcome.error = error;
    }
    return outcome;
}

std::vector<std::pair<std::string, EngineValue>>
MetadataEngine::exportedTags(const std::filesystem::path& file) {
    // From one read, for an engine that cannot list: every tag under the place it was read from, derived
    // ones too, binary data as base64; a name held twice in one place once.
    ReadOptions options;
    options.includeComposite = true;
    const FileMetadata metadata = read(file, options);
    std::vector<std::pair<std::string, EngineValue>> tags;
    std::unordered_set<std::string> names;
    for (const EngineTag& tag : metadata.tags) {
        // A tag "Make" of group "EXIF" without a location becomes "EXIF:Make"; with a location,
        // that takes the group's place.
        std::string name = (tag.location.empty() ? tag.group : tag.location) + ":" + tag.name;
        // The set keeps its own copy of the name, so moving it afterwards is fine. The first tag
        // of a name wins and the engine's order is kept.
        if (names.insert(name).second) tags.emplace_back(std::move(name), tag.display);
    }
    return tags;
}

std::filesystem::path MetadataEngine::exportSidecar(const std::filesystem::path& file, SidecarType type,
                                                    const std::filesystem::path& folder) {
    std::string content;
    if (type == SidecarType::csv || type == SidecarType::json) {
        const std::vector<std::pair<std::string, EngineValue>> tags = exportedTags(file);
        // A path may hold bytes that are not UTF-8, which JSON text cannot carry.
        const std::string source = EngineOutputParser::replacingInvalidUTF8(file.native());
        if (type == SidecarType::csv) {
            // CSV rows take only each value's text, while the JSON branch hands over the whole
            // value.
            std::vector<SidecarFiles::Row> rows;
            rows.reserve(tags.size());
            for (const auto& [name, value] : tags)
                rows.emplace_back(name, value.text);
            content = SidecarFiles::engineCSVText(source, rows);
        } else {
            content = SidecarFiles::engineJSONText(source, tags);
        }
    } else {
        content = containerSidecar(file, type);
    }
    // Comes last, so an engine error above leaves nothing installed. For "photo.jpg" and the exif
    // type it passes "photo" and "exif"; "photo.png" would pass the same two.
    return SidecarFiles::install(content, folder, file.stem().string(), fileExtension(type));
}

} // namespace ledgerine
