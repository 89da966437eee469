#pragma once

#include "ViewAccessible.h"

namespace screen {

// Sliders, steppers (spin buttons), progress bars and scroll bars: the value with its bounds; a person
// sets a slider's or a stepper's value as a click on it does, which sends its action, and a scroll
// bar's as dragging its knob does, which scrolls.
class RangeAccessible : public ViewAccessible {
public:
    RangeAccessible(AccessibleTree& tree, const Ref<appkit::View>& view);

    unsigned interfaces() const override { return accessible::value; }
    AtkRole role() const override;
    void addStates(AccessibleStates& states) const override;
    std::optional<AccessibleRange> range() const override;
    bool setValue(double value) override;
    bool isInteractive() const override;

protected:
    bool takesLabelBeside() const override { return true; }
    // A stepper without a label steps the field beside it, and takes its name.
    std::string fallbackName() const override;
};

} // namespace screen
