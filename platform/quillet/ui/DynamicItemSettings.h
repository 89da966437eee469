#pragma once

#include <foundation/Object.h>
#include <foundation/Selector.h>

#include <graphics/Color.h>

#include <optional>
#include <string>

namespace quillet {

// What a touch-bar or toolbar button is made from. The target is held weakly, as a control's is.
struct DynamicButtonSettings {
    std::string title{};
    // A system symbol shown on the button; the title then labels it.
    std::optional<std::string> symbolName{};
    foundation::Weak<foundation::Object> target{};
    foundation::Selector action{};
    std::optional<double> width{};
    std::optional<graphics::Color> bezelColor{};
};

} // namespace quillet
