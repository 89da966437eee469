// The table on files read by the real engine: every tag the engine reports with a value shows, each
// copy of a tag held in several places in a row of its own after the tag's row.
#include "Fixtures.h"
#include "LedgerineTestSupport.h"

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/tables/TagValueTable.h>
#include <ledgerine/tables/TagValueTableBuilder.h>
#include <ledgerine/tagsets/TagSetManager.h>
#include <ledgerine/values/ValueConverters.h>

#include <foundation/Data.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tag_value_table_copies_integration_tests {

using namespace ledgerine;
using namespace ledgerine::testing;
namespace fs = std::filesystem;

namespace {

std::string storedForm(const EngineValue& value) {
    return value.isList ? ListValueConverter::joinedString(value.items) : value.text;
}

class TagValueTableCopiesIntegration : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        m_folder = fixtures::freshFolder("table-copies");
        // A listed tag that a thumbnail holds and the main image does not.
        TagSetManager::shared()->setTagSet(TagSetManager::Domain::files,
                                           makeTagSet({"§Image", "EXIF:Compression", "IPTC:City"}));
    }

    fs::path file(const std::string& name, std::string_view bytes) {
        const fs::path path = m_folder / name;
        fixtures::writeFile(path, bytes);
        return path;
    }

    fs::path taggedJPEG(const std::string& name) {
        const fs::path path = file(name, fixtures::bytes(fixtures::jpeg8x8));
        const foundation::Data thumbnail = foundation::dataFromString(fixtures::bytes(fixtures::jpeg8x8));
        EXPECT_TRUE(engine()
                        .write(path, {TagAssignment::set("IFD0", "Make", "Velloran Camera"),
                                      TagAssignment::set("IFD0", "XResolution", "300"),
                                      TagAssignment::set("IFD1", "XResolution", "72"),
                                      TagAssignment::set("IFD1", "ThumbnailImage",
                                                         "base64:" + foundation::base64Encoded(thumbnail)),
                                      TagAssignment::set("IPTC", "City", "Paris"),
                                      TagAssignment::setList("IPTC", "Keywords", {"tower", "iron"})})
                        .changed);
        return path;
    }

    static ExifToolEngine& engine() {
        static ExifToolEngine* const shared = new ExifToolEngine();
        return *shared;
    }

    fs::path m_folder;
};

} // namespace

TEST_F(TagValueTableCopiesIntegration, showsEveryTagWithAValueThatTheEngineReports) {
    const fs::path thumbnailed = taggedJPEG("thumbnail.jpg");
    const struct {
        const char* label;
        fs::path path;
        // Rows the case is about: title as the row is known by ("Raw name@place"), and the value.
        std::vector<std::pair<std::string, std::string>> copies;
    } cases[] = {
        {"a JPEG with a thumbnail",
         thumbnailed,
         {{"EXIF:Compression@IFD1", "6"}, {"EXIF:XResolution@IFD1", "72"}}},
        {"a JPEG with two IPTC blocks",
         file("two-blocks.jpg",
              fixtures::withSecondIPTCBlock(fixtures::readFile(thumbnailed), "Paris", "Lyons")),
         {{"IPTC:City@IPTC2", "Lyons"}, {"IPTC:Keywords@IPTC2", "tower, iron"}}},
        {"a movie with two tracks",
         file("two-tracks.mov", fixtures::movieWithTwoTracks()),
         {{"Track1:HandlerType@Track2", "Audio Track"}, {"Track1:HandlerDescription@Track2", "Sound"}}},
        {"the bundled sample",
         fs::path(VL_SOURCE_DIR) / "VelloranForPhotos" / "resources" / "Sample.jpg",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const FileMetadata metadata = engine().read(c.path);
        ASSERT_TRUE(metadata.errors.empty());
        auto editor =
            foundation::make<TagEditor>(TagStorageSource(c.path), TagStorage::fromMetadata(metadata));
        TagValueTable::Request request(TagSetManager::Domain::files);
        request.editors = {editor};
        auto table = foundation::make<TagValueTable>(request);

        // Each tag's engine name and value as the rows show them: each tag the engine reports must be
        // there, in its stored form or (outside the catalogue) its printed one, and nothing else.
        std::multiset<std::string> shown;
        std::map<std::string, std::string> rows;
        for (const auto& entry : table->content().entries) {
            const auto* row = entry.rowValue();
            if (!row || !row->value().oneValue()) continue;
            shown.insert(std::string(row->tagName.keyText()) + "=" + *row->value().oneValue());
            rows[detail::TagValueTableBuilder::rowKey(*row)] = *row->value().oneValue();
            EXPECT_EQ(row->isEditable, !row->isCopy() && row->tagItem->isWritable())
                << row->tagName.rawValue();
        }
        for (const EngineTag& tag : metadata.tags) {
            auto found = shown.find(tag.name + "=" + storedForm(tag.raw));
            if (found == shown.end()) found = shown.find(tag.name + "=" + storedForm(tag.display));
            if (found == shown.end())
                ADD_FAILURE() << "not shown: " << tag.location << ":" << tag.name << "="
                              << storedForm(tag.raw);
            else
                shown.erase(found);
        }
        EXPECT_TRUE(shown.empty()) << "shown but not reported: " << *shown.begin();
        for (const auto& [key, value] : c.copies)
            EXPECT_EQ(rows[key], value) << key;
    }
}

} // namespace tag_value_table_copies_integration_tests
