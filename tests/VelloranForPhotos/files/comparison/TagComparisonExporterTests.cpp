/*
 * Checks the export of a comparison to text, rich text and CSV by writing real files and reading
 * them back. exported() does one such round trip and returns the file's content, which is compared
 * with a golden file or a literal. The two exporters cover the layouts that differ: several value
 * columns under a header, and a single file. Tests that need files call outputFolder() once at
 * their start, because each call empties the folder.
 */
#include <VelloranForPhotos/files/comparison/TagComparisonExporter.h>

#include "ComparisonFixtures.h"

#include <foundation/Error.h>
#include <foundation/FileManager.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using velloran::TagComparisonExporter;
using velloran::fixtures::column;
using velloran::fixtures::comparison;
using Format = TagComparisonExporter::Format;

namespace {

fs::path outputFolder() {
    // Naming the folder after the running test keeps the tests apart. This works only inside a
    // test, because current_test_info() is null outside one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path folder = fs::path(VL_TEST_TMP) / "TagComparisonExporter" / info->name();
    // Removes what an earlier run left behind, so a file found later was written by this run.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string golden(const std::string& name) {
    // The expected files are read from the source tree, so an intended change to the output needs
    // a matching change there.
    return foundation::stringFromData(foundation::FileManager::contents(
        (fs::path(VL_SOURCE_DIR) / "tests/VelloranForPhotos/files/comparison/golden" / name).string()));
}

std::string exported(const TagComparisonExporter& exporter, Format format, const fs::path& folder,
                     const std::string& stem) {
    // pathExtension() returns the extension without its dot, so the dot is added here.
    const fs::path path = folder / (stem + "." + TagComparisonExporter::pathExtension(format));
    exporter.exportAs(format, foundation::URL::fileURL(path.string()));
    return foundation::stringFromData(foundation::FileManager::contents(path.string()));
}

// Two groups; a removed value, a label longer than the label column, a value over two lines, and the
// characters rich text must escape.
TagComparisonExporter twoFiles() {
    // In first.jpg, Model is edited and has no value, which makes it the removed one. second.jpg
    // has no entry for the long label, so that row has a gap too.
    return TagComparisonExporter(comparison({
        column("first.jpg", {{"EXIF:Make", "Canon"},
                             {"EXIF:Model", std::nullopt, true},
                             {"EXIF:AVeryLongTagNameThatRunsPastTheLabelColumn", "x"},
                             {"XMP-dc:Description", "a{b}\\c \u00e9\U0001F600"}}),
        column("second.jpg",
               {{"EXIF:Make", "Nikon"}, {"EXIF:Model", "Z6"}, {"XMP-dc:Description", "line one\nline two"}}),
    }));
}

TagComparisonExporter oneFile() {
    return TagComparisonExporter(comparison(
        {column("only.jpg", {{"EXIF:Make", "Canon"}, {"EXIF:Model", "R5"}, {"IPTC:City", "Paris"}})}));
}

} // namespace

TEST(TagComparisonExporter, formatsAreTxtRtfAndCsv) {
    EXPECT_EQ(TagComparisonExporter::allFormats, (std::array{Format::txt, Format::rtf, Format::csv}));
    EXPECT_EQ(TagComparisonExporter::formatFromRawValue("rtf"), Format::rtf);
    // Raw values are matched exactly, so capitals aren't accepted.
    EXPECT_EQ(TagComparisonExporter::formatFromRawValue("RTF"), std::nullopt);
    EXPECT_EQ(TagComparisonExporter::formatFromRawValue("pdf"), std::nullopt);
    EXPECT_EQ(TagComparisonExporter::pathExtension(Format::csv), "csv");
}

TEST(TagComparisonExporter, writesEachFormatAsTheGoldenFilesShow) {
    // What a person opens: padded columns, rich text in the monospaced faces, "; "-separated values.
    const fs::path folder = outputFolder();
    struct Row {
        const char* stem;
        TagComparisonExporter exporter;
    };
    const Row rows[] = {{"one-file", oneFile()}, {"two-files", twoFiles()}};
    for (const auto& row : rows) {
        // One const exporter writes all three formats in turn, so an export must not alter what
        // the next one writes.
        for (Format format : TagComparisonExporter::allFormats) {
            // The stem and extension name both the output and its golden file, for example
            // "two-files.csv".
            const std::string name =
                std::string(row.stem) + "." + TagComparisonExporter::pathExtension(format);
            EXPECT_EQ(exported(row.exporter, format, folder, row.stem), golden(name)) << name;
        }
    }
}

TEST(TagComparisonExporter, aTableWithoutGroupsWritesAtMostItsHeader) {
    const fs::path folder = outputFolder();
    auto nothing = [](const TagComparisonExporter& exporter) {
        // A filter that refuses everything removes the groups but keeps the titles, which is what
        // the headers below rely on.
        return TagComparisonExporter(exporter.tagsTable()->filter([](std::string_view) { return false; }));
    };
    const auto two = nothing(twoFiles());
    // The spaces show the column widths: "Tags" is 4 + 36 = 40 characters, "first.jpg" is 9 + 71 =
    // 80 and "second.jpg" is 10 + 70 = 80.
    EXPECT_EQ(exported(two, Format::txt, folder, "two"), "Tags" + std::string(36, ' ') + " : first.jpg" +
                                                             std::string(71, ' ') + "; second.jpg" +
                                                             std::string(70, ' ') + "\n\n");
    // CSV is neither padded nor ended with a line break.
    EXPECT_EQ(exported(two, Format::csv, folder, "two"), "Tags; first.jpg; second.jpg");
    const std::string rtf = exported(two, Format::rtf, folder, "two");
    EXPECT_NE(rtf.find("Tags "), std::string::npos);
    EXPECT_EQ(rtf.find("EXIF"), std::string::npos);

    const auto one = nothing(oneFile());
    // With one file, text and rich text have no header line, so nothing is left to write in the
    // text file. CSV keeps its header even then.
    EXPECT_EQ(exported(one, Format::txt, folder, "one"), "");
    EXPECT_EQ(exported(one, Format::csv, folder, "one"), "Tags; only.jpg");
    EXPECT_EQ(exported(one, Format::rtf, folder, "one").find("Tags"), std::string::npos);
}

TEST(TagComparisonExporter, aFailedWritePassesItsErrorOut) {
    // The parent folder doesn't exist, so no format can create its file.
    const fs::path missing = outputFolder() / "no-such-folder";
    for (Format format : TagComparisonExporter::allFormats) {
        const auto url = foundation::URL::fileURL((missing / "out").string());
        EXPECT_THROW(oneFile().exportAs(format, url), foundation::Error);
    }
    // The exporter must not create the missing folder on its own.
    EXPECT_FALSE(fs::exists(missing));
}
