#pragma once

#include <appkit/TextField.h>

namespace velloran {

// A text field that acts as a button: the press sends its action at once, and it never takes the
// focus, so its text can be neither edited nor selected.
class ClickTextField : public appkit::TextField {
    VL_OBJECT(ClickTextField, appkit::TextField)
public:
    void mouseDown(const appkit::Event& event) override;
    bool acceptsFirstResponder() const override { return false; }
    bool becomeFirstResponder() override { return false; }

protected:
    ClickTextField() = default;
    explicit ClickTextField(const graphics::Rect& frame) : appkit::TextField(frame) {}
};

} // namespace velloran
