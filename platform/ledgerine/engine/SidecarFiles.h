#pragma once

#include "EngineTag.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ledgerine {

// Text forms of the csv and json sidecars, and the one way every sidecar reaches its folder.
namespace SidecarFiles {

using Row = std::pair<std::string, std::string>; // tag name, value

// A csv field as the engine's command writes it: quoted when it holds a quote, a comma or a line break,
// or starts or ends with white space.
std::string csvField(std::string_view field);

// The engine command's own csv form: a header of "SourceFile" and the tag names, then the file's row;
// a field is quoted when it holds a quote, a comma, a line break or surrounding white space.
std::string engineCSVText(std::string_view sourceFile, const std::vector<Row>& rows);

// The engine command's own json form: a list of one object, "SourceFile" first, then each tag; a list
// value is an array, and a value that reads as a JSON number or as true or false is written bare.
std::string engineJSONText(std::string_view sourceFile,
                           const std::vector<std::pair<std::string, EngineValue>>& tags);

// Writes `content` into `folder` as "<baseName>.<extension>", or "<baseName>-2.<extension>" and so on
// when that name is taken, through a temporary file that only appears under its final name once it is
// complete; a base name too long for the folder (a photo's name of 255 bytes) is shortened, between
// characters, so that the counter and the extension stay whole. Never replaces an existing file. Returns
// the path written; throws EngineError.
std::filesystem::path install(std::string_view content, const std::filesystem::path& folder,
                              const std::string& baseName, std::string_view extension);

} // namespace SidecarFiles

} // namespace ledgerine
