/*
 * Takes a small JPEG through import, reading, editing, re-import and export with the ExifTool
 * engine working on real files in a fresh folder. Work goes through the shared TaskManager: a task
 * is added, runNow drives the queue, and the outcome is then read from the task or from disk. The
 * shared engine is global state, so it is installed before the first task and taken away again at
 * the end.
 */
#include "Fixtures.h"

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/ExportTagValuesTask.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

namespace model_integration_tests {

using namespace ledgerine;
using tagwright::TagName;
namespace fs = std::filesystem;

namespace {

// The task's result and errors can be read only after runNow, and they are handed out here because
// the task does not leave this function. Pass errors when a path is expected to fail; without it,
// a failed import shows only as a shorter result.
std::vector<foundation::Ref<TagEditor>> importFiles(const std::vector<fs::path>& paths,
                                                    std::vector<std::string>* errors = nullptr) {
    std::vector<TagStorageSource> sources;
    for (const fs::path& path : paths)
        sources.emplace_back(path);
    auto task = foundation::make<ImportTagEditorsTask>(ImportTagEditorsTask::Settings(sources));
    TaskManager::shared().add(task);
    TaskManager::shared().runNow();
    if (errors) *errors = task->errors();
    return task->result();
}

} // namespace

TEST(ModelIntegration, importsAPhotoEditsItAndExportsItsSidecars) {
    // The viewer's road on a real file: import, read the place, edit, export.
    foundation::RunLoop::main().resetWithVirtualClock();
    setSharedEngine(std::make_shared<ExifToolEngine>());
    const fs::path folder = fixtures::freshFolder("model-road");
    const fs::path photo = folder / "photo.jpg";
    fixtures::writeFile(photo, fixtures::bytes(fixtures::jpeg8x8));
    // A coordinate is stored as a plain number plus a reference letter, so 2.2945 with W must come
    // back as -2.2945. The raw form lets Orientation be given as the number 8 instead of
    // ExifTool's descriptive text.
    sharedEngine()->write(photo,
                          {TagAssignment::set("GPS", "GPSLatitude", "48.8584", TagAssignment::Form::raw),
                           TagAssignment::set("GPS", "GPSLatitudeRef", "N", TagAssignment::Form::raw),
                           TagAssignment::set("GPS", "GPSLongitude", "2.2945", TagAssignment::Form::raw),
                           TagAssignment::set("GPS", "GPSLongitudeRef", "W", TagAssignment::Form::raw),
                           TagAssignment::set("IPTC", "City", "Paris"),
                           TagAssignment::set("IPTC", "Country-PrimaryLocationName", "France"),
                           TagAssignment::setList("XMP-dc", "Subject", {"tower", "night"}),
                           TagAssignment::set("IFD0", "Orientation", "8", TagAssignment::Form::raw)});

    std::vector<std::string> errors;
    // The second path does not exist: it must cost one error and no editor, without stopping the
    // import of the photo.
    const auto editors = importFiles({photo, folder / "missing.jpg"}, &errors);
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(errors.size(), 1u);
    const auto editor = editors.front();
    ASSERT_TRUE(editor->gpsCoordinate().has_value());
    EXPECT_DOUBLE_EQ(editor->gpsCoordinate()->latitude, 48.8584);
    EXPECT_DOUBLE_EQ(editor->gpsCoordinate()->longitude, -2.2945);
    ASSERT_TRUE(editor->iptcTextLocation().has_value());
    EXPECT_EQ(editor->iptcTextLocation()->shortFormattedAddress(), "Paris, France");
    EXPECT_EQ(editor->exifOrientation(), 8);
    EXPECT_EQ(editor->currentValue(TagName("File", "FileName")), "photo.jpg");

    TaskManager::shared().add(foundation::make<EditionTask>("Edit", [editor] {
        editor->setValue(TagName("XMP-dc", "Subject"), "tower, night, river");
        editor->setValue(TagName("IPTC", "City"), std::nullopt);
    }));
    TaskManager::shared().runNow();
    // A second import builds a new editor from the file, so these checks see what was written and
    // not what the first editor holds in memory.
    const auto reread = importFiles({photo});
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_EQ(reread[0]->currentValue(TagName("XMP-dc", "Subject")), "tower, night, river");
    EXPECT_FALSE(reread[0]->currentValue(TagName("IPTC", "City")).has_value());

    const fs::path out = folder / "out";
    fs::create_directories(out);
    for (const char* type : {"exif", "mie", "exv", "csv", "json", "icc", "vrd"}) {
        ExportTagValuesTask::Settings settings({editor});
        settings.destinationFolder = out;
        settings.fileType = type;
        auto task = foundation::make<ExportTagValuesTask>(settings);
        TaskManager::shared().add(task);
        TaskManager::shared().runNow();
        // The photo has no data for these two types, so they must give one error and leave no file
        // behind, while the other five give a file and no error.
        const bool lacksData = std::string(type) == "icc" || std::string(type) == "vrd";
        EXPECT_EQ(task->errors().size(), lacksData ? 1u : 0u) << type;
        EXPECT_EQ(fs::exists(out / ("photo." + std::string(type))), !lacksData) << type;
    }
    setSharedEngine(nullptr);
}

} // namespace model_integration_tests
