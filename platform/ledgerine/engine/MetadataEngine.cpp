#include "MetadataEngine.h"

#include "EngineError.h"
#include "SidecarFiles.h"

namespace ledgerine {

TagAssignment TagAssignment::set(std::string group, std::string name, std::string value, Form form) {
    return {std::move(group), std::move(name), EngineValue::single(std::move(value)), form};
}

TagAssignment TagAssignment::setList(std::string group, std::string name, std::vector<std::string> items,
                                     Form form) {
    return {std::move(group), std::move(name), EngineValue::list(std::move(items)), form};
}

TagAssignment TagAssignment::remove(std::string group, std::string name) {
    return {std::move(group), std::move(name), std::nullopt, Form::display};
}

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
    return {};
}

std::optional<SidecarType> sidecarType(std::string_view extension) {
    for (SidecarType type : allSidecarTypes()) {
        if (fileExtension(type) == extension) return type;
    }
    return std::nullopt;
}

std::vector<ReadOutcome> MetadataEngine::readFiles(const std::vector<std::filesystem::path>& files,
                                                   const ReadOptions& options) {
    std::vector<ReadOutcome> outcomes;
    outcomes.reserve(files.size());
    for (const auto& file : files)
        outcomes.push_back(readOutcome(file, options));
    return outcomes;
}

ReadOutcome MetadataEngine::readOutcome(const std::filesystem::path& file, const ReadOptions& options) {
    ReadOutcome outcome;
    try {
        outcome.metadata = read(file, options);
    } catch (const EngineError& error) {
        outcome.error = error;
    }
    return outcome;
}

std::filesystem::path MetadataEngine::exportSidecar(const std::filesystem::path& file, SidecarType type,
                                                    const std::filesystem::path& folder) {
    std::string content;
    if (type == SidecarType::csv || type == SidecarType::json) {
        const FileMetadata metadata = read(file);
        std::vector<SidecarFiles::Row> rows;
        rows.reserve(metadata.tags.size());
        for (const EngineTag& tag : metadata.tags)
            rows.emplace_back(tag.qualifiedName(), tag.display.text);
        content = type == SidecarType::csv ? SidecarFiles::csvText(rows) : SidecarFiles::jsonText(rows);
    } else {
        content = containerSidecar(file, type);
    }
    return SidecarFiles::install(content, folder, file.stem().string(), fileExtension(type));
}

} // namespace ledgerine
