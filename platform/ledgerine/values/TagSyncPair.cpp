/*
 * Converts a pair of tags to and from a JSON object with the keys "from" and "to"; other keys are
 * ignored on reading.
 */
#include <ledgerine/values/TagSyncPair.h>

ledgerine::TagSyncPair
nlohmann::adl_serializer<ledgerine::TagSyncPair>::from_json(const nlohmann::json& json) {
    if (!json.is_object())
        throw nlohmann::json::type_error::create(302, "a tag sync pair is an object", &json);
    // at() throws on a missing key, so a pair is made whole or not at all.
    return ledgerine::TagSyncPair(json.at("from").get<tagwright::TagName>(),
                                  json.at("to").get<tagwright::TagName>());
}

void nlohmann::adl_serializer<ledgerine::TagSyncPair>::to_json(nlohmann::json& json,
                                                               const ledgerine::TagSyncPair& pair) {
    json = nlohmann::json{{"from", pair.from}, {"to", pair.to}};
}
