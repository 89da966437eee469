// A whole-process typing run: the model's share of a key's way to the screen.
//   velloran-typing KEYS     types KEYS characters, one key event each, into a field of a window with
//                            a dozen fields, and after each key draws the whole window at scale 2 into
//                            a picture, as the screen redraws a window after a key
// Timed against "velloran-typing 0", the difference over KEYS is what one key costs: the field
// editor's edit, its caret's place, the sideways scroll of a long line and the window's drawing.
#include <appkit/Application.h>
#include <appkit/Event.h>
#include <appkit/Registration.h>
#include <appkit/TextField.h>
#include <appkit/Window.h>

#include <foundation/RunLoop.h>

#include <graphics/CairoContext.h>
#include <graphics/Color.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velloran-typing KEYS\n");
        return 2;
    }
    const int keys = std::atoi(argv[1]);
    appkit::registerClasses();
    foundation::RunLoop::main().bindToCurrentThread();
    auto window =
        foundation::make<appkit::Window>(graphics::Rect{0, 0, 600, 420}, appkit::windowStyle::standard);
    foundation::Ref<appkit::TextField> typed;
    for (int row = 0; row < 12; ++row) {
        auto field =
            appkit::TextField::textFieldWithString("A field with some text in it, " + std::to_string(row));
        field->setFrame({20, 20.0 + row * 32, 560, 24});
        window->contentView()->addSubview(field);
        if (row == 6) typed = field;
    }
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(typed);
    auto context = graphics::CairoContext::createImageSurface(600, 420, 2);
    const std::string letters = "the quick brown fox jumps over the lazy dog ";
    for (int key = 0; key < keys; ++key) {
        auto event =
            appkit::Event::key(0, std::string(1, letters[static_cast<std::size_t>(key) % letters.size()]));
        event.window = window;
        appkit::Application::shared()->sendEvent(event);
        context->clear(graphics::Color::windowBackgroundColor());
        window->display(*context);
    }
    std::printf("%zu characters typed\n", typed->stringValue().size());
    return 0;
}
