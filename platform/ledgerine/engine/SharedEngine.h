#pragma once

#include <memory>

namespace ledgerine {

class MetadataEngine;

// The engine the model reads and writes through: the ExifTool engine, made on first use, unless a test
// or the host set another one.
std::shared_ptr<MetadataEngine> sharedEngine();
void setSharedEngine(std::shared_ptr<MetadataEngine> engine);

} // namespace ledgerine
