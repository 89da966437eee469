#pragma once

#include "../../../platform/ledgerine/KeywordTestSupport.h"

#include <VelloranForPhotos/editors/keywords/KeywordEditItemWindowController.h>
#include <VelloranForPhotos/editors/keywords/KeywordManagerRegistration.h>
#include <VelloranForPhotos/editors/keywords/KeywordManagerWindowController.h>
#include <VelloranForPhotos/editors/keywords/KeywordOutlineViewController.h>
#include <VelloranForPhotos/kit/KitRegistration.h>

#include <ledgerine/keywords/KeywordManager.h>

#include <testkit/UITest.h>

#include <appkit/OutlineView.h>
#include <appkit/Registration.h>
#include <appkit/Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keywords_test {

using foundation::make;
using foundation::Ref;
using ledgerine::KeywordItem;
using ledgerine::KeywordManager;
using Items = std::vector<Ref<KeywordItem>>;

using ledgerine::testing::describe;
using ledgerine::testing::keyword;

inline KeywordManager& keywords() {
    return *KeywordManager::shared();
}

// The shared keyword manager, emptied from this test's fresh data folder, and a keyword manager window of
// the test's own, shown in front.
class KeywordWindowTest : public testkit::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        appkit::registerClasses();
        velloran::registerKitClasses();
        velloran::registerKeywordManagerClasses();
        keywords().load();
    }
    void TearDown() override {
        // The next test starts from its own folder; nothing of this one may stay selected or listed.
        if (controller && controller->isWindowLoaded()) controller->window()->orderOut();
        controller = nullptr;
        settle();
        keywords().setSelectedItem(nullptr);
        if (!keywords().items().empty())
            keywords().removeItems(foundation::IndexSet(foundation::Range{0, keywords().items().size()}));
        UITest::TearDown();
    }

    // Places(France(Paris),Spain) People(Ada)
    void fillTree() {
        ASSERT_TRUE(keywords().insertItems(
            {keyword("Places", {keyword("France", {keyword("Paris")}), keyword("Spain")}),
             keyword("People", {keyword("Ada")})},
            0));
    }
    Ref<KeywordItem> at(std::initializer_list<std::size_t> path) const {
        Ref<KeywordItem> item;
        for (auto index : path)
            item = item ? item->children().at(index) : keywords().items().at(index);
        return item;
    }

    void open() {
        controller = make<velloran::KeywordManagerWindowController>();
        window = controller->window();
        window->makeKeyAndOrderFront();
        settle();
        outline = controller->outlineViewController()->outlineView();
        ASSERT_TRUE(outline);
    }
    // The names of the outline's rows, indented by two spaces a level.
    std::vector<std::string> rows() const {
        std::vector<std::string> names;
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            auto item = foundation::dynamicCast<KeywordItem>(outline->itemAtRow(row));
            names.push_back(std::string(2 * static_cast<std::size_t>(outline->levelForRow(row)), ' ') +
                            (item ? item->name() : "?"));
        }
        return names;
    }
    int rowOf(const Ref<KeywordItem>& item) const { return outline->rowForItem(item); }
    // The sheet the window shows now, once the run loop has shown it.
    Ref<velloran::KeywordEditItemWindowController> editSheet() {
        settle();
        return controller->editItemWindowController();
    }

    Ref<velloran::KeywordManagerWindowController> controller;
    Ref<appkit::Window> window;
    Ref<appkit::OutlineView> outline;
};

} // namespace keywords_test
