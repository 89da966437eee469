#pragma once

#include <foundation/Data.h>

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace photos {

// What an editor records of an edit so that it can take it up again: whose format, which version of
// it, and the editor's own bytes.
struct AdjustmentData {
    std::string formatIdentifier;
    std::string formatVersion;
    foundation::Data data;

    bool operator==(const AdjustmentData&) const = default;
};

// {"formatIdentifier": .., "formatVersion": .., "data": "<base64>"}
void to_json(nlohmann::json& json, const AdjustmentData& adjustment);
void from_json(const nlohmann::json& json, AdjustmentData& adjustment);

} // namespace photos
