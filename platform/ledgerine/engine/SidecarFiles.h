#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ledgerine {

// Text forms of the csv and json sidecars, and the one way every sidecar reaches its folder.
namespace SidecarFiles {

using Row = std::pair<std::string, std::string>; // tag name, value

// A header row "Tag,Value", then one row per tag; a field is quoted when it holds a comma, a quote, a
// line break or surrounding spaces; lines end with CRLF.
std::string csvText(const std::vector<Row>& rows);
std::string csvField(std::string_view field);

// An object keyed by tag name, in the rows' order, with string values.
std::string jsonText(const std::vector<Row>& rows);

// Writes `content` into `folder` as "<baseName>.<extension>", or "<baseName>-2.<extension>" and so on
// when that name is taken, through a temporary file that only appears under its final name once it is
// complete; a base name too long for the folder (a photo's name of 255 bytes) is shortened, between
// characters, so that the counter and the extension stay whole. Never replaces an existing file. Returns
// the path written; throws EngineError.
std::filesystem::path install(std::string_view content, const std::filesystem::path& folder,
                              const std::string& baseName, std::string_view extension);

} // namespace SidecarFiles

} // namespace ledgerine
