/*
 * Checks how tagged cases, fields and raw values go to and from JSON, and that malformed input
 * ends in an Error. Constraint is a sample type whose encode and decode mirror each other, and
 * kModes plays the same part for raw string values. The tests pin the exact text written, read it
 * back, then feed in wrong shapes, types and ranges.
 */
#include <foundation/JSONCoding.h>

#include <gtest/gtest.h>

#include <array>
#include <utility>

using json = foundation::JSONCoding;
using foundation::Error;

namespace {

// A filter constraint of the kind the system stores: contains(text), matches(text) or none.
struct Constraint {
    enum class Kind { contains, matches, none } kind{Kind::none};
    std::string text;

    bool operator==(const Constraint&) const = default;

    json::Value encode() const {
        switch (kind) {
        case Kind::contains:
            return json::encodeCase("contains", text);
        case Kind::matches:
            return json::encodeCase("matches", text);
        case Kind::none:
            break;
        }
        return json::encodeCase("none");
    }

    // Splits the value into a case name and its payload, then reads field 0 for the two cases that
    // carry text. An unknown name throws corruptData, so a new Kind needs a branch here as well as
    // in encode.
    static Constraint decode(const json::Value& value) {
        auto [name, payload] = json::decodeCase(value);
        if (name == "contains") return {Kind::contains, json::caseValue<std::string>(payload, 0)};
        if (name == "matches") return {Kind::matches, json::caseValue<std::string>(payload, 0)};
        if (name == "none") return {};
        throw Error(Error::Code::corruptData, "unknown case " + name);
    }
};

enum class Mode { edited, unedited };
// Pairs each raw string with its enum value; decodeRawValue looks names up here and throws for one
// that is not listed, such as "other".
constexpr std::array<std::pair<const char*, Mode>, 2> kModes{
    {{"edited", Mode::edited}, {"unedited", Mode::unedited}}};

} // namespace

TEST(JSONCoding, CasesWithValuesUseOneKeyAndPositionalFields) {
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((Constraint{Constraint::Kind::contains, "abc"}.encode().dump()),
              R"({"contains":{"_0":"abc"}})");
    EXPECT_EQ(Constraint{}.encode().dump(), R"({"none":{}})");
    for (const Constraint& c : {Constraint{Constraint::Kind::matches, "^a"}, Constraint{}})
        EXPECT_EQ(Constraint::decode(c.encode()), c);
}

TEST(JSONCoding, MalformedValuesThrowCorruptData) {
    // Each text is well-formed JSON, so the refusal has to come from decoding: no key, two keys, a
    // payload that is not an object, a missing or wrongly typed "_0", an unknown name.
    const char* cases[] = {
        R"("contains")",
        R"({})",
        R"({"contains":{"_0":"a"},"none":{}})",
        R"({"contains":"a"})",
        R"({"contains":{}})",
        R"({"contains":{"_0":5}})",
        R"({"other":{}})",
    };
    for (const char* text : cases) {
        try {
            Constraint::decode(json::Value::parse(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), Error::Code::corruptData) << text;
        }
    }
}

TEST(JSONCoding, FieldsRawValuesAndOptionals) {
    auto object = json::Value::parse(R"({"name":"a","count":3,"mode":"edited","note":null})");
    EXPECT_EQ(json::decodeField<std::string>(object, "name"), "a");
    EXPECT_EQ(json::decodeField<int>(object, "count"), 3);
    EXPECT_EQ(json::decodeRawValue<Mode>(object["mode"], kModes, "mode"), Mode::edited);
    // Null and absent both read as nullopt, but a present value of the wrong type still throws, as
    // "name" read as an int does below.
    EXPECT_EQ(json::decodeOptionalField<std::string>(object, "note"), std::nullopt);
    EXPECT_EQ(json::decodeOptionalField<std::string>(object, "absent"), std::nullopt);
    EXPECT_THROW(json::decodeField<std::string>(object, "absent"), Error);
    EXPECT_THROW(json::decodeField<std::string>(object, "count"), Error);
    EXPECT_THROW(json::decodeValue<int>(json::Value(2.5), "n"), Error);       // no silent truncation
    EXPECT_THROW(json::decodeValue<int>(json::Value(1LL << 40), "n"), Error); // out of range
    EXPECT_THROW(json::decodeValue<std::uint8_t>(json::Value(-1), "n"), Error);
    EXPECT_EQ(json::decodeValue<double>(json::Value(2), "n"), 2.0);
    EXPECT_THROW(json::decodeOptionalField<int>(object, "name"), Error);
    EXPECT_THROW(json::decodeRawValue<Mode>(json::Value("other"), kModes, "mode"), Error);

    json::Value out = json::Value::object();
    json::encodeOptionalField(out, "a", std::optional<int>(1));
    // An empty optional leaves its key out altogether instead of writing null.
    json::encodeOptionalField(out, "b", std::optional<int>());
    EXPECT_EQ(out.dump(), R"({"a":1})");
}
