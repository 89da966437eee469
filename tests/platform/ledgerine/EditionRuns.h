#pragma once

#include <ledgerine/engine/MetadataEngine.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagStorage.h>
#include <ledgerine/tasks/EditionTask.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <tagwright/TagItem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a test of editing does as a window does it: import through the task manager, run an edition task,
// and read a file back from the engine.
namespace ledgerine::testing {

// Whether one of the errors names the text.
inline bool mentions(const std::vector<std::string>& errors, std::string_view text) {
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string& error) { return error.find(text) != std::string::npos; });
}

// The files' editors, imported as a window imports them; an error fails the test.
template <class Paths> std::vector<foundation::Ref<TagEditor>> importEditors(const Paths& paths) {
    std::vector<TagStorageSource> sources(paths.begin(), paths.end());
    auto task = foundation::make<ImportTagEditorsTask>(ImportTagEditorsTask::Settings(std::move(sources)));
    TaskManager::shared().add(task);
    TaskManager::shared().runNow();
    EXPECT_TRUE(task->errors().empty()) << ::testing::PrintToString(task->errors());
    return task->result();
}

// The edit, run to its end as an edition task.
inline foundation::Ref<EditionTask> runEdition(EditionTask::Edition edition) {
    auto task = foundation::make<EditionTask>(std::nullopt, std::move(edition));
    TaskManager::shared().add(task);
    TaskManager::shared().runNow();
    return task;
}

// What the file holds for the tag ("EXIF:Artist"), as a fresh read gives it.
inline std::optional<std::string> storedValue(MetadataEngine& engine, const std::filesystem::path& path,
                                              std::string_view tag) {
    return TagStorage::fromMetadata(engine.read(path)).currentValue(*tagwright::TagName::fromRawValue(tag));
}

} // namespace ledgerine::testing
