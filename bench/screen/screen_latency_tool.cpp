// Times what a person waits for on the screen, from the X side.
//   velloran-screen-latency scroll [EVENTS]   wheel notches over a table of 5,000 rows: from the XTest
//                                             wheel event to the end of the repaint it causes
//   velloran-screen-latency type [EVENTS]     keys typed into a text field: from the XTest key press to
//                                             the window's first damage event
// The window is the platform's own, shown through the display backend (libvelloran-screen.so, loaded
// from beside this tool as the program loads it). The process forks: the child is the program, the
// parent acts on it through its own X connection. A repaint ends with the last damage event of the
// burst that follows the input, once no more damage comes for a while (XSync after each event, so that
// the burst's end is the server's). DISPLAY names the X server; nothing else may map windows on it.
// Prints the median, the 95th percentile and the largest time.
#include <appkit/Application.h>
#include <appkit/Registration.h>
#include <appkit/ScreenModule.h>
#include <appkit/ScrollView.h>
#include <appkit/TableCellView.h>
#include <appkit/TableColumn.h>
#include <appkit/TableView.h>
#include <appkit/TableViewDataSource.h>
#include <appkit/TableViewDelegate.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <foundation/RunLoop.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using foundation::make;
using foundation::Ref;

constexpr int rowCount = 5000;
// No more damage for this long: the repaint is over.
constexpr double quietMilliseconds = 40;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The program's side: 5,000 rows of three columns, view-based as the extension's tables are, and a
// text field below them.
class Rows : public foundation::Object, public appkit::TableViewDataSource, public appkit::TableViewDelegate {
    VL_OBJECT(Rows, foundation::Object)
public:
    int numberOfRows(appkit::TableView&) override { return rowCount; }
    Ref<appkit::View> viewFor(appkit::TableView& table, const Ref<appkit::TableColumn>& column,
                              int row) override {
        auto cell = foundation::dynamicCast<appkit::TableCellView>(table.makeView("Cell", selfRef()));
        if (!cell) return nullptr;
        const std::string& id = column->identifier();
        std::string text = id == "name"    ? "Tag number " + std::to_string(row)
                           : id == "group" ? "Group " + std::to_string(row % 17)
                                           : "A value of row " + std::to_string(row) + ", with some words";
        cell->textField()->setStringValue(text);
        return cell;
    }
    double heightOfRow(appkit::TableView&, int) override { return 20; }

protected:
    Rows() = default;
};

int runProgram(int targetsPipe, const std::string& mode) {
    appkit::registerClasses();
    foundation::RunLoop::main().bindToCurrentThread();
    std::string error;
    if (!appkit::ScreenModule::load(error)) {
        std::fprintf(stderr, "velloran-screen-latency: %s\n", error.c_str());
        return 2;
    }
    auto window = make<appkit::Window>(graphics::Rect{0, 0, 900, 600}, appkit::windowStyle::standard);
    window->setTitle("Latency");
    auto content = window->contentView();
    auto scroll = make<appkit::ScrollView>(graphics::Rect{0, 50, 900, 550});
    scroll->setAutoresizingMask(appkit::autoresizing::widthSizable | appkit::autoresizing::heightSizable);
    auto table = make<appkit::TableView>(graphics::Rect{0, 0, 900, 0});
    for (auto [id, width] : {std::pair{"name", 220.0}, {"group", 140.0}, {"value", 500.0}}) {
        auto column = make<appkit::TableColumn>(id);
        column->setWidth(width);
        table->addTableColumn(column);
    }
    table->registerViewFactory("Cell", [](const Ref<foundation::Object>&) {
        auto cell = make<appkit::TableCellView>(graphics::Rect{0, 0, 100, 20});
        auto label = appkit::TextField::labelWithString("");
        label->setFrame({2, 2, 96, 17});
        label->setAutoresizingMask(appkit::autoresizing::widthSizable);
        cell->addSubview(label);
        cell->setTextField(label);
        return Ref<appkit::View>(cell);
    });
    auto rows = make<Rows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    scroll->setDocumentView(table);
    content->addSubview(scroll);
    auto field = appkit::TextField::textFieldWithString("Typed: ");
    field->setFrame({20, 12, 860, 24});
    content->addSubview(field);
    table->reloadData();
    window->makeKeyAndOrderFront();
    if (mode == "type") window->makeFirstResponder(field);

    // Where to aim, in the drawn area's points from its top-left corner.
    auto size = window->displaySize();
    auto aim = [&](const Ref<appkit::View>& view) {
        auto rect = view->convertRectTo(view->bounds(), nullptr);
        return std::pair{rect.midX(), size.height - rect.midY()};
    };
    auto [tx, ty] = aim(scroll);
    auto [fx, fy] = aim(field);
    const std::string targets = std::to_string(tx) + " " + std::to_string(ty) + " " + std::to_string(fx) +
                                " " + std::to_string(fy) + "\n";
    if (::write(targetsPipe, targets.data(), targets.size()) < 0) return 2;
    ::close(targetsPipe);
    foundation::RunLoop::main().run();
    return 0;
}

// The acting side.
class Observer {
public:
    Observer(Display* display, int damageEvent) : m_display(display), m_damageEvent(damageEvent) {}

    // Waits (bounded) for the program's window to map and starts watching its damage.
    bool waitForWindow(double seconds) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (Clock::now() < deadline) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == MapNotify && !event.xmap.override_redirect) {
                    m_window = event.xmap.window;
                    m_damage = XDamageCreate(m_display, m_window, XDamageReportNonEmpty);
                    XSync(m_display, False);
                    return true;
                }
            }
            wait(deadline);
        }
        return false;
    }

    // The damage that follows: its first and its last event (none when nothing came within the limit).
    struct Burst {
        std::optional<Clock::time_point> first;
        std::optional<Clock::time_point> last;
    };
    Burst burst(double limitMilliseconds = 2000) {
        Burst seen;
        const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(limitMilliseconds));
        for (;;) {
            bool damaged = false;
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != m_damageEvent + XDamageNotify) continue;
                XDamageSubtract(m_display, m_damage, None, None);
                damaged = true;
            }
            if (damaged) {
                XSync(m_display, False);
                seen.last = Clock::now();
                if (!seen.first) seen.first = seen.last;
                continue;
            }
            const auto now = Clock::now();
            if (seen.last && millisecondsBetween(*seen.last, now) >= quietMilliseconds) return seen;
            if (now >= deadline) return seen;
            auto until =
                seen.last ? *seen.last + std::chrono::microseconds(static_cast<int>(quietMilliseconds * 1000))
                          : deadline;
            wait(std::min(until, deadline));
        }
    }

    // Where a point of the drawn area is on the screen, in pixels.
    std::pair<int, int> onScreen(double x, double y, int scale) const {
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), static_cast<int>(x * scale),
                              static_cast<int>(y * scale), &rootX, &rootY, &child);
        return {rootX, rootY};
    }

private:
    void wait(Clock::time_point until) {
        XFlush(m_display);
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        ::poll(&fd, 1, static_cast<int>(std::max<long long>(0, left) + 1));
    }

    Display* m_display;
    int m_damageEvent;
    Window m_window{0};
    Damage m_damage{0};
};

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

void report(const char* what, const std::vector<double>& times) {
    std::printf("%s: median %.2f ms, p95 %.2f ms, max %.2f ms over %zu events\n", what,
                percentile(times, 0.5), percentile(times, 0.95), percentile(times, 1.0), times.size());
}

int readTargets(int fd, double (&values)[4]) {
    std::string text;
    char buffer[256];
    pollfd in{fd, POLLIN, 0};
    while (text.find('\n') == std::string::npos && ::poll(&in, 1, 60000) > 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return std::sscanf(text.c_str(), "%lf %lf %lf %lf", &values[0], &values[1], &values[2], &values[3]);
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "scroll" && mode != "type") {
        std::fprintf(stderr, "usage: velloran-screen-latency scroll|type [EVENTS]\n");
        return 2;
    }
    const int events = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
    const char* scaleText = std::getenv("GDK_SCALE");
    const int scale = scaleText ? std::max(1, std::atoi(scaleText)) : 1;

    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0;
    int damageError = 0;
    int xtest[4];
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError) ||
        !XTestQueryExtension(display, &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
        std::fprintf(stderr, "no X server with the DAMAGE and XTEST extensions\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return 2;
    const pid_t program = ::fork();
    if (program == 0) {
        ::close(ConnectionNumber(display));
        ::close(pipeEnds[0]);
        std::_Exit(runProgram(pipeEnds[1], mode));
    }
    ::close(pipeEnds[1]);
    auto endProgram = [&] {
        ::kill(program, SIGTERM);
        ::waitpid(program, nullptr, 0);
    };

    Observer observer(display, damageEvent);
    double targets[4];
    if (readTargets(pipeEnds[0], targets) != 4 || !observer.waitForWindow(60)) {
        std::fprintf(stderr, "the program's window did not show\n");
        endProgram();
        return 1;
    }
    // The first frames, then the pointer over what is acted on.
    observer.burst(10000);
    auto [x, y] = mode == "scroll" ? observer.onScreen(targets[0], targets[1], scale)
                                   : observer.onScreen(targets[2], targets[3], scale);
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XSync(display, False);
    observer.burst(500);

    std::vector<double> firstTimes;
    std::vector<double> lastTimes;
    int missed = 0;
    const std::string letters = "thequickbrownfoxjumpsoverthelazydog";
    for (int i = 0; i < events; ++i) {
        const auto start = Clock::now();
        if (mode == "scroll") {
            XTestFakeButtonEvent(display, 5, True, 0);
            XTestFakeButtonEvent(display, 5, False, 0);
        } else {
            const char name[2] = {letters[static_cast<std::size_t>(i) % letters.size()], 0};
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XStringToKeysym(name)), True, 0);
        }
        XFlush(display);
        auto seen = observer.burst();
        if (mode == "type") {
            const char name[2] = {letters[static_cast<std::size_t>(i) % letters.size()], 0};
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XStringToKeysym(name)), False, 0);
            XFlush(display);
            observer.burst(200);
        }
        if (!seen.first) {
            ++missed;
            continue;
        }
        firstTimes.push_back(millisecondsBetween(start, *seen.first));
        lastTimes.push_back(millisecondsBetween(start, *seen.last));
    }
    endProgram();
    if (mode == "scroll") {
        report("wheel to end of repaint", lastTimes);
        report("wheel to first damage", firstTimes);
    } else {
        report("key press to damage", firstTimes);
        report("key press to end of repaint", lastTimes);
    }
    if (missed) std::printf("%d events drew nothing within 2 s\n", missed);
    XCloseDisplay(display);
    return missed ? 1 : 0;
}
