/*
 * Checks how TopoJSONReader decodes a topology: arcs become lists of positions, and geometries
 * refer to arcs by index, with positionsOf joining them into lines and rings. One square serves as
 * the expected shape for the quantized and the plain form, walked forwards and backwards. A table
 * of damaged texts then checks that each is refused with corruptData and a telling reason, and a
 * last test covers a file that does not exist.
 */
#include <mapkit/TopoJSONReader.h>

#include <foundation/Error.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::Error;
using mapkit::TopoJSONReader;
using mapkit::Topology;

namespace {

using Positions = std::vector<Topology::Position>;

// A square of 2 by 2 degrees walked from its south-west corner, as a quantized topology stores it: the
// first position and then each step, in units of the transform's scale.
const char* const quantizedSquare = R"({
  "objects": {
    "land": {"type": "GeometryCollection", "geometries": [
      {"type": "Polygon", "arcs": [[0]], "id": 250, "properties": {"name": "\u00cele \"Carr\u00e9e\"", "pop": [1, {"a": null}]}},
      {"arcs": [[-1]], "type": "MultiLineString", "properties": null},
      {"type": "Point", "coordinates": [2, 4]},
      {"type": null}
    ]}
  },
  "arcs": [[[0, 0], [4, 0], [0, 8], [-4, 0], [0, -8]]],
  "bbox": [-10, 40, -8, 42],
  "transform": {"translate": [-10, 40], "scale": [0.5, 0.25]},
  "type": "Topology"
})";

// Worked from the arc above: [0,0] gives the translation -10, 40. The step [4,0] adds 4 * 0.5 = 2
// degrees of longitude, giving -8, 40, and [0,8] adds 8 * 0.25 = 2 degrees of latitude, giving -8,
// 42. These values are exact in binary floating point, so the tests can compare with equality.
const Positions squareCorners{{-10, 40}, {-8, 40}, {-8, 42}, {-10, 42}, {-10, 40}};

} // namespace

TEST(TopoJSONReader, decodesAQuantizedTopologyExactlyWhateverTheOrderOfItsMembers) {
    // The text lists objects before arcs, arcs before the transform, and the type last. The reader
    // therefore meets arc references and quantized steps before it knows what they resolve to.
    auto topology = TopoJSONReader::read(quantizedSquare);
    ASSERT_EQ(topology.arcCount(), 1u);
    auto arc = topology.arc(0);
    EXPECT_EQ(Positions(arc.begin(), arc.end()), squareCorners);

    const auto* land = topology.object("land");
    // Fatal, because land is dereferenced from here on. An object name that is not in the topology
    // gives a null pointer, as the next line shows.
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(topology.object("sea"), nullptr);
    ASSERT_EQ(land->type, Topology::GeometryType::geometryCollection);
    ASSERT_EQ(land->geometries.size(), 4u);
    const auto& square = land->geometries[0];
    EXPECT_EQ(square.type, Topology::GeometryType::polygon);
    // The id is the number 250 in the text and is kept as a string.
    EXPECT_EQ(square.id, "250");
    EXPECT_EQ(square.name, "\u00cele \"Carr\u00e9e\"");
    ASSERT_EQ(square.polygons.size(), 1u);
    // The first index picks the polygon, the second its ring.
    EXPECT_EQ(topology.positionsOf(square.polygons[0][0]), squareCorners);

    // -1 (~0) walks the same arc backwards; a point is quantized but not delta-encoded.
    const auto& backwards = land->geometries[1];
    EXPECT_EQ(backwards.type, Topology::GeometryType::multiLineString);
    ASSERT_EQ(backwards.lines.size(), 1u);
    EXPECT_EQ(topology.positionsOf(backwards.lines[0]),
              Positions(squareCorners.rbegin(), squareCorners.rend()));
    // [2, 4] is scaled and translated once: -10 + 2 * 0.5 = -9 and 40 + 4 * 0.25 = 41.
    EXPECT_EQ(land->geometries[2].points, (Positions{{-9, 41}}));
    EXPECT_EQ(land->geometries[3].type, Topology::GeometryType::null);
}

TEST(TopoJSONReader, readsAnUnquantizedTopologyAsWrittenAndJoinsArcsAtTheirSharedEnds) {
    // Two arcs of one ring: the position where the first ends and the second begins is taken once.
    auto topology = TopoJSONReader::read(R"({"type":"Topology","arcs":[
        [[-10,40],[-8,40],[-8,42]], [[-8,42],[-10,42],[-10,40]]],
        "objects":{"a":{"type":"MultiPolygon","arcs":[[[0,1]],[[-2,-1]]]}}})");
    const auto& polygons = topology.objects.at(0).second.polygons;
    ASSERT_EQ(polygons.size(), 2u);
    // Each arc has three positions, six in all, but -8, 42 ends the first and begins the second,
    // so the ring has five.
    EXPECT_EQ(topology.positionsOf(polygons[0][0]), squareCorners);
    // [-2, -1] is arc 1 reversed and then arc 0 reversed, since ~1 is -2 and ~0 is -1. A ring
    // walked backwards needs its arcs in the opposite order as well.
    EXPECT_EQ(topology.positionsOf(polygons[1][0]), Positions(squareCorners.rbegin(), squareCorners.rend()));
}

TEST(TopoJSONReader, refusesDamagedTopologiesWithTheirReason) {
    struct Row {
        std::string name;
        std::string text;
        std::string reason;
    };
    // A single arc, so the valid indices are 0 and -1. The rows naming 1 and -2 are each just one
    // past the end in their direction.
    const std::string arcs = R"("arcs":[[[0,0],[1,1]]])";
    // Ends in a comma, unlike the arcs fragment, so it has to be followed by another member.
    const std::string quantized = R"("transform":{"scale":[1,1],"translate":[0,0]},)";
    // Wraps a point in the given number of collections: nested(0) is the bare point, nested(2) a
    // collection holding a collection holding the point.
    auto nested = [](int depth) {
        std::string text = R"({"type":"Point","coordinates":[0,0]})";
        for (int k = 0; k < depth; ++k)
            text = R"({"type":"GeometryCollection","geometries":[)" + text + "]}";
        return R"({"type":"Topology","arcs":[],"objects":{"a":)" + text + "}}";
    };
    // Each text is meant to hold one fault, so that its reason is the first thing the reader
    // stumbles on. In the range row the steps add up to 4294967294, past what 32 signed bits hold.
    // In the UTF-8 row, C3 opens a two-byte character that 28 cannot complete.
    const Row rows[] = {
        {"not JSON", "Topology", "expected '{'"},
        {"cut off", R"({"type":"Topology","arcs":[[[0,0],)", "expected '['"},
        {"another type", R"({"type":"FeatureCollection","arcs":[],"objects":{}})", "not \"Topology\""},
        {"no arcs", R"({"type":"Topology","objects":{}})", "it has no arcs"},
        {"no objects", R"({"type":"Topology",)" + arcs + "}", "it has no objects"},
        {"two arc lists", R"({"type":"Topology",)" + arcs + "," + arcs + R"(,"objects":{}})",
         "two arc lists"},
        {"an arc of one position", R"({"type":"Topology","arcs":[[[0,0]]],"objects":{}})", "two positions"},
        {"a position of one number", R"({"type":"Topology","arcs":[[[0],[1,1]]],"objects":{}})",
         "two numbers"},
        {"an arc index past the arcs",
         R"({"type":"Topology",)" + arcs + R"(,"objects":{"a":{"type":"LineString","arcs":[1]}}})",
         "names arc 1 of 1"},
        {"a reversed index past the arcs",
         R"({"type":"Topology",)" + arcs + R"(,"objects":{"a":{"type":"Polygon","arcs":[[-2]]}}})",
         "names arc -2 of 1"},
        {"a fractional arc index",
         R"({"type":"Topology",)" + arcs + R"(,"objects":{"a":{"type":"LineString","arcs":[0.5]}}})",
         "arc index"},
        {"a polygon without arcs",
         R"({"type":"Topology",)" + arcs + R"(,"objects":{"a":{"type":"Polygon"}}})", "has no arcs"},
        {"an unknown geometry", R"({"type":"Topology",)" + arcs + R"(,"objects":{"a":{"type":"Circle"}}})",
         "unknown type"},
        {"a fractional quantized position",
         R"({"type":"Topology",)" + quantized + R"("arcs":[[[0,0],[1.5,1]]],"objects":{}})",
         "not a whole number"},
        {"quantized steps that run out of range",
         R"({"type":"Topology",)" + quantized + R"("arcs":[[[2147483647,0],[2147483647,0]]],"objects":{}})",
         "runs out of range"},
        {"a zero scale",
         R"({"type":"Topology","transform":{"scale":[0,1],"translate":[0,0]},)" + arcs + R"(,"objects":{}})",
         "scale is zero"},
        {"a number too large", R"({"type":"Topology","arcs":[[[1e999,0],[1,1]]],"objects":{}})",
         "out of range"},
        {"a lone surrogate", R"({"type":"Topology","arcs":[],"objects":{"\ud800":{"type":null}}})",
         "surrogate"},
        {"text that is not UTF-8",
         "{\"type\":\"Topology\",\"arcs\":[],\"objects\":{\"\xC3\x28\":{\"type\":null}}}", "not UTF-8"},
        {"collections nested too deep", nested(TopoJSONReader::maximumDepth), "nest too deep"},
        {"text after the topology", R"({"type":"Topology","arcs":[],"objects":{}} {})", "goes on after"},
    };
    for (const auto& row : rows) {
        try {
            TopoJSONReader::read(row.text, "test.json");
            ADD_FAILURE() << row.name << ": read without an error";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), Error::Code::corruptData) << row.name;
            // The label passed as the second argument must turn up in the message, so that a user
            // can see which source was refused.
            EXPECT_NE(error.description().find("test.json: "), std::string::npos) << row.name;
            EXPECT_NE(error.description().find(row.reason), std::string::npos)
                << row.name << ": " << error.description();
        }
    }
    // One level less than the limit still reads.
    EXPECT_NO_THROW(TopoJSONReader::read(nested(TopoJSONReader::maximumDepth - 1)));
}

TEST(TopoJSONReader, aMissingFileIsAFileError) {
    try {
        // The folder is absent as well as the file. This must be reported as fileNotFound, apart
        // from the corruptData that damaged text gives.
        TopoJSONReader::readFile(VL_TEST_TMP "/no-such-folder/countries-110m.json");
        ADD_FAILURE() << "read a file that is not there";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Error::Code::fileNotFound);
    }
}
