#include <foundation/Error.h>
#include <foundation/JSONValue.h>

#include <gtest/gtest.h>

using foundation::Error;
using foundation::JSONValue;

TEST(JSONValue, ParsesOneCompleteValue) {
    auto value = JSONValue::parse(std::string_view(R"({"a":[1,2.5,"é",true,null],"b":{}})"));
    EXPECT_EQ(value["a"][2], "é");
    EXPECT_EQ(value["a"][1], 2.5);
    EXPECT_TRUE(value["b"].is_object());
}

TEST(JSONValue, RejectsBadAndHostileInput) {
    JSONValue::Limits limits;
    limits.maxDepth = 64;
    limits.maxBytes = 4096;
    const std::string cases[] = {
        "",
        "{",
        "[1,2",
        "{\"a\":1} trailing",
        "{\"a\":1}{}",
        "\"\xC3\x28\"", // invalid UTF-8
        "[1e999]",      // does not fit a double
        "/* comment */ 1",
        std::string(65, '[') + std::string(65, ']'), // one level too deep
        "[\"" + std::string(5000, 'x') + "\"]",      // over the size limit
    };
    for (const auto& text : cases) {
        try {
            JSONValue::parse(text, limits);
            ADD_FAILURE() << "accepted: " << text.substr(0, 40);
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), Error::Code::corruptData) << text.substr(0, 40);
        }
    }
    EXPECT_NO_THROW(JSONValue::parse(std::string(64, '[') + std::string(64, ']'), limits));
}

TEST(JSONValue, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    EXPECT_THROW(JSONValue::parse(deep), Error);
    std::string deepObjects;
    for (int i = 0; i < 100'000; ++i)
        deepObjects += "{\"a\":";
    EXPECT_THROW(JSONValue::parse(deepObjects), Error);
}

TEST(JSONValue, SerializeReplacesInvalidUTF8InsteadOfThrowing) {
    nlohmann::json value = std::string("a\xFF"
                                       "b");
    EXPECT_EQ(JSONValue::serialize(value), "\"a\xEF\xBF\xBD"
                                           "b\"");
}

// Regression: the depth guard once ran inside the library's parse callback, whose bookkeeping made a list
// of many small objects take time growing with the square of its length (tens of seconds at 30,000).
TEST(JSONValue, ReadsALongListOfSmallObjects) {
    std::string text = "[";
    for (int i = 0; i < 30000; ++i)
        text += i ? ",{}" : "{}";
    text += "]";
    EXPECT_EQ(foundation::JSONValue::parse(text).size(), 30000u);
}
