/*
 * Fakes for the two controllers that a settings page talks to, and a fixture that runs edits on
 * real files. The fakes keep their state in public fields, which a test sets before a page is set
 * up and reads afterwards. The fixture makes one engine per test, uses it directly to tag and read
 * files, and installs it as the shared engine. A file test goes from photo() through import() and
 * valueSet() to a page, whose save queues a task; runTasks() carries that out, and stored() reads
 * the result.
 */
#pragma once

#include <platform/ledgerine/Fixtures.h>

#include <VelloranForPhotos/SystemRegistration.h>
#include <VelloranForPhotos/edit_actions/EditorEditValuesInterfaceController.h>
#include <VelloranForPhotos/edit_actions/PresetEditEditionInterfaceController.h>

#include <testkit/UITest.h>

#include <ledgerine/engine/ExifToolEngine.h>
#include <ledgerine/engine/SharedEngine.h>
#include <ledgerine/model/EditionManager.h>
#include <ledgerine/model/TagEditor.h>
#include <ledgerine/model/TagStorage.h>
#include <ledgerine/tables/ValueSet.h>
#include <ledgerine/tasks/ImportTagEditorsTask.h>
#include <ledgerine/tasks/TaskManager.h>

#include <tagwright/TagItem.h>

#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/Locale.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace edit_actions_test {

using foundation::make;
using foundation::Ref;
using ledgerine::TagAssignment;

// An unknown name records a failure but does not stop the test: the caller goes on with a null
// pointer.
inline const tagwright::TagItem* item(std::string_view rawName) {
    const auto* found = tagwright::TagItem::item(rawName);
    if (!found) ADD_FAILURE() << rawName << " is not in the catalogue";
    return found;
}

// The preset wizard as the settings pages see it, over a cache of its own; it counts its saves.
class FakePresetWizard : public foundation::Object, public velloran::PresetEditEditionInterfaceController {
    VL_OBJECT(FakePresetWizard, foundation::Object)
public:
    using CopySettings = ledgerine::PresetEdition::CopyTagValueSettings;
    using ValueSettings = ledgerine::PresetEdition::UseCustomValueSettings;
    using SearchSettings = ledgerine::PresetEdition::SearchAndReplaceSettings;

    const tagwright::TagItem* tagItem{nullptr};
    // These three start empty. The getters return copies, so a page can change them only through
    // the setters.
    std::optional<CopySettings> copySettings;
    std::optional<ValueSettings> valueSettings;
    std::optional<SearchSettings> searchSettings;
    // Raised by saveCacheEdition() and not by the setters, so a test can tell storing settings
    // from saving the edition.
    int saves{0};

    const tagwright::TagItem* cacheTagItem() const override { return tagItem; }
    std::optional<CopySettings> cacheCopyTagValueSettings() const override { return copySettings; }
    void setCacheCopyTagValueSettings(const CopySettings& settings) override { copySettings = settings; }
    std::optional<ValueSettings> cacheCustomValueSettings() const override { return valueSettings; }
    void setCacheCustomValueSettings(const ValueSettings& settings) override { valueSettings = settings; }
    std::optional<SearchSettings> cacheSearchAndReplaceSettings() const override { return searchSettings; }
    void setCacheSearchAndReplaceSettings(const SearchSettings& settings) override {
        searchSettings = settings;
    }
    void saveCacheEdition() override { ++saves; }

protected:
    // Protected, so a test cannot put the fake on the stack and gets it through make instead.
    FakePresetWizard() = default;
};

// The edit-values sheet as its pages see it: a cache and nothing else.
class FakeValuesSheet : public foundation::Object, public velloran::EditorEditValuesInterfaceController {
    VL_OBJECT(FakeValuesSheet, foundation::Object)
public:
    // Handed out by reference from cache(): what a page writes there shows here, and a test may
    // change it between two set-ups of a page.
    velloran::EditorEditionCache editionCache;
    bool shrinks{false};

    velloran::EditorEditionCache& cache() override { return editionCache; }
    bool shouldShrinkContent() const override { return shrinks; }
    // The reload and navigation calls do nothing, so the cache stays as the page left it for the
    // test to look at.
    void reloadEditionComponents() override {}
    void reloadEditContent(velloran::EditorEditionCache::Step, bool) override {}
    void goBackEdition(const Ref<foundation::Object>&) override {}
    void continueEdition(const Ref<foundation::Object>&) override {}

protected:
    FakeValuesSheet() = default;
};

// Real photos in the test's folder, tagged and read back through the real engine, and edits run through
// the task manager as the system runs them.
class PhotoEditingTest : public testkit::UITest {
protected:
    void SetUp() override {
        testkit::UITest::SetUp();
        velloran::registerSystemClasses();
        // Tests compare English titles and type amounts such as "1.5", so the locale must not
        // depend on the machine.
        foundation::Locale::setCurrent(foundation::Locale("en_US"));
        ledgerine::ExifToolEngine::Options options;
        options.poolSize = 2;
        m_engine = std::make_shared<ledgerine::ExifToolEngine>(options);
        ledgerine::setSharedEngine(m_engine);
        // The manager is shared by the tests of one process, so the flag is set here rather than
        // assumed.
        ledgerine::EditionManager::shared().setWritesDisabled(false);
    }
    void TearDown() override {
        window = nullptr;
        // Runs what the test left queued while the shared engine is still installed; otherwise
        // those tasks would stay in the shared manager for the next test.
        ledgerine::TaskManager::shared().runNow();
        ledgerine::setSharedEngine(nullptr);
        testkit::UITest::TearDown();
    }

    // Returns the path as a string for import() and stored(). With no tags, the engine is not
    // asked to write and the file keeps the plain fixture bytes.
    std::string photo(const std::string& name, const std::vector<TagAssignment>& tags) {
        const auto path = testFolder() / "photos" / name;
        std::filesystem::create_directories(path.parent_path());
        ledgerine::fixtures::writeFile(path, ledgerine::fixtures::bytes(ledgerine::fixtures::jpeg8x8));
        if (!tags.empty()) m_engine->write(path, tags);
        return path.string();
    }

    std::vector<Ref<ledgerine::TagEditor>> import(const std::vector<std::string>& paths) {
        std::vector<ledgerine::TagStorageSource> sources;
        for (const auto& path : paths)
            sources.emplace_back(std::filesystem::path(path));
        auto task = make<ledgerine::ImportTagEditorsTask>(ledgerine::ImportTagEditorsTask::Settings(sources));
        ledgerine::TaskManager::shared().add(task);
        // The task manager is shared, so this also runs whatever else is queued; the task's errors
        // and result are read only after it.
        ledgerine::TaskManager::shared().runNow();
        EXPECT_TRUE(task->errors().empty());
        return task->result();
    }

    static ledgerine::ValueSet valueSet(const std::vector<Ref<ledgerine::TagEditor>>& editors,
                                        std::vector<const tagwright::TagItem*> items) {
        // A vector of editor references does not convert to a vector of the base type by itself,
        // so a new one is built from the iterators.
        return ledgerine::ValueSet(
            std::vector<Ref<ledgerine::TagValueSource>>(editors.begin(), editors.end()), std::move(items));
    }

    // What the file holds for the tag, read afresh from the file.
    std::optional<std::string> stored(const std::string& path, std::string_view tagName) {
        // The tag name must be one that fromRawValue knows, since its result is dereferenced at
        // once.
        return ledgerine::TagStorage::fromMetadata(m_engine->read(path))
            .currentValue(*tagwright::TagName::fromRawValue(tagName));
    }

    // Call this between a page's save and stored(): the save only queues the edit.
    static void runTasks() { ledgerine::TaskManager::shared().runNow(); }

    // The page's view in a window of its own, as a host shows it.
    void show(const Ref<appkit::View>& view) {
        window = make<appkit::Window>(graphics::Rect{0, 0, 520, 420}, appkit::windowStyle::standard);
        window->setContentView(view);
        window->makeKeyAndOrderFront();
    }

    std::shared_ptr<ledgerine::ExifToolEngine> m_engine;
    // Set by show() and replaced by its next call; null in a test that shows no view.
    Ref<appkit::Window> window;
};

} // namespace edit_actions_test
