/*
 * Covers two helpers for controls: one finds the tag the user has picked in a control, the other
 * gives a search field its history menu. The menu is checked as a list of short strings, which
 * lets one comparison cover titles, tags and order.
 */
#include <VelloranForPhotos/kit/ControlHelpers.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <testkit/UITest.h>

#include <appkit/Button.h>
#include <appkit/Menu.h>
#include <appkit/MenuItem.h>
#include <appkit/SearchField.h>
#include <appkit/SegmentedControl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::make;
using foundation::Ref;

namespace {

class ControlHelpersTest : public testkit::UITest {};

// A separator becomes "---" and any other item its title, a space and its tag, such as "Recent
// Search 1001".
std::vector<std::string> describe(const appkit::Menu& menu) {
    std::vector<std::string> lines;
    for (auto& item : menu.items())
        lines.push_back(item->isSeparatorItem() ? "---" : item->title() + " " + std::to_string(item->tag()));
    return lines;
}

} // namespace

TEST_F(ControlHelpersTest, theUserSelectedTagIsTheSelectedSegmentsOrTheControlsOwn) {
    auto segments = make<appkit::SegmentedControl>();
    segments->setSegmentCount(3);
    for (long i = 0; i < 3; ++i)
        segments->setTag(10 + i, i);
    // The control's own tag differs from every segment's tag, so the -1 below proves that it is
    // not used as a fallback when no segment is selected.
    segments->setTag(99);
    EXPECT_EQ(velloran::findUserSelectedTag(*segments), -1) << "no segment selected";
    ASSERT_TRUE(segments->clickSegment(2));
    // Segment 2 carries tag 10 + 2. A control without segments, like the button below, answers
    // with its own tag instead.
    EXPECT_EQ(velloran::findUserSelectedTag(*segments), 12);

    auto button = appkit::Button::withTitle("Go", nullptr, "go:");
    button->setTag(7);
    EXPECT_EQ(velloran::findUserSelectedTag(*button), 7);
}

TEST_F(ControlHelpersTest, theSearchHistoryMenuHasTheFourPlacesAndTheAdditionalItems) {
    auto field = make<appkit::SearchField>();
    velloran::setupSearchHistory(*field, "SearchLocationHistory");
    EXPECT_EQ(field->recentsAutosaveName(), "SearchLocationHistory");
    auto menu = field->searchMenuTemplate();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Recents");
    const std::vector<std::string> places{"Recent Searches 1000", "Recent Search 1001", "---",
                                          "Clear Recent Searches 1002", "No Recent Searches 1003"};
    EXPECT_EQ(describe(*menu), places);
    for (auto& item : menu->items()) {
        // The history items carry neither an action nor a key equivalent; their tags are what
        // tells them apart.
        EXPECT_TRUE(item->action().name().empty());
        EXPECT_TRUE(item->keyEquivalent().empty());
    }

    auto other = make<appkit::SearchField>();
    auto first = make<appkit::MenuItem>("Names only", "searchNames:");
    auto second = make<appkit::MenuItem>("Values too", "searchValues:");
    velloran::setupSearchHistory(*other, "SearchTags", {first, second});
    auto lines = describe(*other->searchMenuTemplate());
    // The three extra lines are a separator and the two given items, which must keep the order
    // they were passed in.
    ASSERT_EQ(lines.size(), places.size() + 3);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), places);
    EXPECT_EQ(lines[5], "---");
    EXPECT_EQ(other->searchMenuTemplate()->items()[6], first);
    EXPECT_EQ(other->searchMenuTemplate()->items()[7], second);
}
