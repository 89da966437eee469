#include <avkit/Player.h>
#include <avkit/PlayerItem.h>
#include <avkit/PlayerView.h>
#include <avkit/Registration.h>

#include <appkit/InterfaceRegistry.h>

#include <graphics/RecordingContext.h>

#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using avkit::Player;
using avkit::PlayerItem;
using avkit::PlayerView;
using foundation::make;

namespace {
const foundation::URL movieURL = foundation::URL::fileURL("/videos/Holiday clip.mov", false);
}

TEST(Player, keepsItsItemRateAndPlaceWithoutDecoding) {
    foundation::RunLoop::main().resetWithVirtualClock();
    auto player = make<Player>(movieURL);
    std::vector<double> rates;
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto token =
        center.addObserver(Player::rateDidChangeNotification, player, nullptr,
                           [&](const foundation::Notification&) { rates.push_back(player->rate()); });

    ASSERT_TRUE(player->currentItem());
    EXPECT_EQ(player->currentItemURL(), movieURL);
    EXPECT_EQ(player->timeControlStatus(), avkit::TimeControlStatus::paused);
    player->play();
    player->play();
    EXPECT_EQ(player->timeControlStatus(), avkit::TimeControlStatus::playing);
    player->seek(12.5);
    EXPECT_EQ(player->currentTime(), 12.5);
    player->seek(-3);
    EXPECT_EQ(player->currentTime(), 0);
    player->pause();
    player->setVolume(4);
    EXPECT_EQ(player->volume(), 1);

    // Taking the item away stops the player.
    player->play();
    player->replaceCurrentItem(nullptr);
    EXPECT_FALSE(player->currentItemURL());
    EXPECT_EQ(player->rate(), 0);
    center.removeObserver(token);
    EXPECT_EQ(rates, (std::vector<double>{1, 0, 1, 0}));
}

TEST(PlayerItem, postsItsEndWithItselfAsObject) {
    foundation::RunLoop::main().resetWithVirtualClock();
    auto item = make<PlayerItem>(movieURL);
    foundation::Ref<foundation::Object> seen;
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto token = center.addObserver(PlayerItem::didPlayToEndTimeNotification, nullptr, nullptr,
                                    [&](const foundation::Notification& note) { seen = note.object; });
    item->playToEnd();
    center.removeObserver(token);
    EXPECT_EQ(seen, item);
}

TEST(PlayerView, drawsADarkFrameWithAPlaySignAndTheFileName) {
    avkit::registerClasses();
    auto view = std::dynamic_pointer_cast<PlayerView>(foundation::ClassRegistry::create("PlayerView"));
    ASSERT_TRUE(view);
    view->setFrame({0, 0, 320, 180});
    {
        graphics::RecordingContext context;
        view->displayHierarchy(context);
        auto items = context.drawingItems("PlayerView");
        ASSERT_EQ(items.size(), 1u) << "without a player only the frame";
        EXPECT_EQ(items[0].rect, view->bounds());
    }

    view->setPlayer(make<Player>(movieURL));
    graphics::RecordingContext paused;
    view->displayHierarchy(paused);
    auto items = paused.drawingItems("PlayerView");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].kind, graphics::DisplayItem::Kind::fill);
    EXPECT_EQ(items[1].path.elements().size(), 4u) << "a triangle";
    EXPECT_EQ(paused.texts(), (std::vector<std::string>{"Holiday clip.mov"}));

    view->player()->play();
    graphics::RecordingContext playing;
    view->displayHierarchy(playing);
    auto fills = playing.items(graphics::DisplayItem::Kind::fill);
    ASSERT_EQ(fills.size(), 3u) << "frame and two pause bars";
    EXPECT_EQ(fills[1].shapeKind(), graphics::Path::ShapeKind::rect);
    EXPECT_TRUE(appkit::InterfaceRegistry::findProperty("PlayerView", "controlsStyle"));
}
