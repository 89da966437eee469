/*
 * Gives the preset window tests their short builders for tags, presets and groups, and a fixture
 * around the shared preset manager. The manager outlives a single test, so the fixture loads it at
 * the start and empties it at the end. A test fills the groups, opens the window if it needs one,
 * and lets pending work settle after a change before it looks at the result.
 */
#pragma once

#include <VelloranForPhotos/edit_actions/presets/PresetManagerWindowController.h>
#include <VelloranForPhotos/edit_actions/presets/PresetsRegistration.h>
#include <VelloranForPhotos/editors/EditorsRegistration.h>
#include <VelloranForPhotos/kit/KitRegistration.h>

#include <ledgerine/presets/PresetManager.h>

#include <testkit/UITest.h>

#include <appkit/Registration.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace presets_test {

using foundation::make;
using foundation::Ref;
using ledgerine::EquatableObject;
using ledgerine::PresetEdition;
using ledgerine::PresetGroup;
using ledgerine::PresetItem;
using ledgerine::PresetManager;
using Presets = std::vector<Ref<PresetItem>>;

// The result is dereferenced without a check, so raw must be a name that fromRawValue knows.
inline tagwright::TagName tagName(const char* raw) {
    return *tagwright::TagName::fromRawValue(raw);
}

inline Ref<PresetItem> preset(std::string name, std::vector<PresetItem::Entry> entries = {}) {
    return make<PresetItem>(std::move(name), std::string(), std::move(entries));
}

inline Ref<PresetGroup> group(std::string name, Presets presets = {}) {
    return make<PresetGroup>(std::move(name), std::string(), std::move(presets));
}

inline PresetManager& presets() {
    return *PresetManager::shared();
}

// The groups in one line: "G(a,b),H()", names as stored.
inline std::string describe() {
    // After fillGroups this gives "Travel(Paris,Rome),Family(Ann)". Even a group without name and
    // presets adds "()", so the test for an empty text is true for the first group only.
    std::string text;
    for (const auto& g : presets().groups()) {
        text += (text.empty() ? "" : ",") + g->name() + "(";
        for (std::size_t n = 0; n < g->presets().size(); ++n)
            text += (n ? "," : "") + g->presets()[n]->name();
        text += ")";
    }
    return text;
}

// The shared preset manager, loaded from this test's fresh data folder, and a preset manager window of
// the test's own, shown in front.
class PresetWindowTest : public testkit::UITest {
public:
    // The base class goes first and the load last, so the manager reads its data once the test's
    // folder and the classes are in place.
    void SetUp() override {
        UITest::SetUp();
        appkit::registerClasses();
        velloran::registerKitClasses();
        velloran::registerEditorClasses();
        velloran::registerPresetClasses();
        presets().load();
    }
    void TearDown() override {
        // The next test starts from its own folder; nothing of this one may stay selected or listed.
        if (controller && controller->isWindowLoaded()) controller->window()->orderOut();
        controller = nullptr;
        settle();
        // The selection is cleared before the groups go, so it does not refer to removed items.
        // With two groups the range {0, 2} covers both; with none the removal is skipped.
        presets().setSelectedItems({});
        if (!presets().groups().empty())
            presets().removeGroups(foundation::IndexSet(foundation::Range{0, presets().groups().size()}));
        UITest::TearDown();
    }

    // Travel(Paris, Rome) Family(Ann)
    void fillGroups() {
        ASSERT_TRUE(presets().insertGroups(
            {group("Travel", {preset("Paris"), preset("Rome")}), group("Family", {preset("Ann")})}, 0));
    }
    // An index out of range throws here, as at() checks it.
    Ref<PresetGroup> groupAt(std::size_t index) const { return presets().groups().at(index); }
    Ref<PresetItem> presetAt(std::size_t groupIndex, std::size_t index) const {
        return groupAt(groupIndex)->presets().at(index);
    }

    void open() {
        controller = make<velloran::PresetManagerWindowController>();
        window = controller->window();
        window->makeKeyAndOrderFront();
        settle();
    }
    void select(std::vector<Ref<EquatableObject>> items) {
        presets().setSelectedItems(std::move(items));
        settle();
    }

    // Null until open is called, which TearDown allows for.
    Ref<velloran::PresetManagerWindowController> controller;
    Ref<appkit::Window> window;
};

} // namespace presets_test
