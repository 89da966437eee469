/*
 * Turns an editor's adjustment data into JSON and back, with the raw bytes carried as base64 text.
 */
#include <photos/AdjustmentData.h>

#include <foundation/Error.h>

#include <nlohmann/json.hpp>

namespace photos {

void to_json(nlohmann::json& json, const AdjustmentData& adjustment) {
    json = {{"formatIdentifier", adjustment.formatIdentifier},
            {"formatVersion", adjustment.formatVersion},
            {"data", foundation::base64Encoded(adjustment.data)}};
}

void from_json(const nlohmann::json& json, AdjustmentData& adjustment) {
    // A missing key or a value that is not a string throws the JSON library's own exception, not
    // foundation::Error.
    adjustment.formatIdentifier = json.at("formatIdentifier").get<std::string>();
    adjustment.formatVersion = json.at("formatVersion").get<std::string>();
    auto data = foundation::base64Decoded(json.at("data").get<std::string>());
    if (!data) throw foundation::Error(foundation::Error::Code::corruptData, "adjustment data is not base64");
    adjustment.data = std::move(*data);
}

} // namespace photos
