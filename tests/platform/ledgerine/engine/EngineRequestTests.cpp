/*
 * Builds request bodies through chained EngineRequest calls and compares each with its exact JSON
 * text. The constructor's argument becomes the leading "op" member, later calls append theirs, and
 * body() yields the finished string. All bodies are made while the case table is initialised, so
 * the loop only checks strings.
 */
#include <ledgerine/engine/EngineRequest.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace engine_request_tests {

using ledgerine::EngineRequest;

// The server reads what the writer writes: members in the order added, one comma between members and
// between the objects of a list, and every name and value as bytes (0x80 and above as \u00XX).
TEST(EngineRequest, writesEachRequestAsOneObjectTheServerReadsBack) {
    const std::string name = "caf\xC3\xA9 \"1\".jpg";
    struct Case {
        const char* what;
        std::string body;
        std::string expected;
    } cases[] = {
        {"operation alone", EngineRequest("hello").body(), R"({"op":"hello"})"},
        {"flags and a list",
         EngineRequest("read")
             .flag("binary", true)
             .flag("composite", false)
             .texts("files", {name, "b"})
             .body(),
         R"({"op":"read","binary":1,"composite":0,"files":["caf\u00c3\u00a9 \"1\".jpg","b"]})"},
        {"an empty list", EngineRequest("read").texts("files", {}).body(), R"({"op":"read","files":[]})"},
        {"objects in a list",
         EngineRequest("write")
             .text("file", "a.jpg")
             .objects("assignments", 2,
                      [](EngineRequest& object, size_t index) {
                          // Index 0 gives Title with a list, index 1 Rating with null, so the two
                          // objects differ in shape and their order shows.
                          object.text("name", index == 0 ? "Title" : "Rating");
                          if (index == 0)
                              object.texts("values", {"x"});
                          else
                              object.null("values");
                      })
             .body(),
         R"({"op":"write","file":"a.jpg","assignments":[{"name":"Title","values":["x"]},)"
         R"({"name":"Rating","values":null}]})"},
        {"no objects", EngineRequest("write").objects("assignments", 0, [](EngineRequest&, size_t) {}).body(),
         R"({"op":"write","assignments":[]})"},
        {"numbers", EngineRequest("list").number("limit", 20000).numbers("limits", {10000, 0}).body(),
         R"({"op":"list","limit":20000,"limits":[10000,0]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.body, c.expected);
        // Equality alone would pass if the expected text were itself malformed; accept reports bad
        // JSON as false without throwing.
        EXPECT_TRUE(nlohmann::json::accept(c.body));
    }
}

} // namespace engine_request_tests
