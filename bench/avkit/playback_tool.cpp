// A whole-process playback run, for measuring whether a player keeps up with a movie.
//   velloran-playback MOVIE [--draw]
// Plays MOVIE once through at its own rate on the real clock, shown by a player view of 960 x 540
// points as the Quick Look panel shows it, and prints the frames shown and dropped (due while playing
// but never shown in their time). With --draw every new frame is also drawn through the view into a
// picture at two pixels a point, as a screen would draw it.
#include <avkit/Player.h>
#include <avkit/PlayerItem.h>
#include <avkit/PlayerView.h>

#include <graphics/CairoContext.h>
#include <graphics/RecordingContext.h>

#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>
#include <foundation/URL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || (argc == 3 && std::string(argv[2]) != "--draw") || argc > 3) {
        std::fprintf(stderr, "usage: velloran-playback MOVIE [--draw]\n");
        return 2;
    }
    const bool draw = argc == 3;
    auto& loop = foundation::RunLoop::main();
    loop.bindToCurrentThread();
    loop.useRealClock();

    auto player = foundation::make<avkit::Player>(foundation::URL::fileURL(argv[1]));
    auto item = player->currentItem();
    auto view = foundation::make<avkit::PlayerView>(graphics::Rect{0, 0, 960, 540});
    view->setPlayer(player);
    auto screen = graphics::CairoContext::createImageSurface(960, 540, 2);

    int shown = 0;
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto frames = center.addObserver(avkit::PlayerItem::videoFrameDidChangeNotification, item, nullptr,
                                     [&](const foundation::Notification&) {
                                         ++shown;
                                         if (draw) view->displayHierarchy(*screen);
                                     });
    auto end = center.addObserver(avkit::PlayerItem::didPlayToEndTimeNotification, item, nullptr,
                                  [&](const foundation::Notification&) { loop.stop(); });

    // The view's first display asks for the movie's frames; playing, the clock waits for the first.
    graphics::RecordingContext first;
    view->displayHierarchy(first);
    const auto started = std::chrono::steady_clock::now();
    player->play();
    double duration = item->duration();
    loop.asyncAfter((std::isfinite(duration) ? duration : 60) + 30, [&] { loop.stop(); });
    loop.run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    center.removeObserver(frames);
    center.removeObserver(end);
    std::printf("movie %.3f s, %.0f x %.0f; played in %.3f s\n", duration, item->presentationSize().width,
                item->presentationSize().height, wall);
    std::printf("frames shown %d, dropped %d\n", shown, item->droppedVideoFrameCount());
    return item->currentVideoFrame() ? 0 : 1;
}
