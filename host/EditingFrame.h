#pragma once

#include <appkit/Forward.h>
#include <appkit/ViewController.h>
#include <appkit/Window.h>

#include <string>

namespace velloran {
class PhotoEditingViewController;
}

namespace host {

// The photo library's editing frame: the extension's view under a bar with the extension's name, Cancel
// and Done. Done finishes the editing; Cancel cancels it, first asking whether to discard the changes
// when the extension says that there are some to lose. Closing the window is Cancel. The frame ends
// once, and its window then closes.
//
// The frame is its window's content view controller and delegate; the window is the caller's to hold.
class EditingFrame : public appkit::ViewController, public appkit::WindowDelegate {
    VL_OBJECT(EditingFrame, appkit::ViewController)
public:
    enum class Ending { none, finished, cancelled };

    static constexpr double barHeight = 44;

    // A titled window holding the frame, sized to the extension's view and the bar.
    static foundation::Ref<appkit::Window> makeWindow(const foundation::Ref<EditingFrame>& frame);

    Ending ending() const { return m_ending; }
    bool isAskingToDiscard() const { return m_asking; }
    const foundation::Ref<appkit::Button>& doneButton() const { return m_doneButton; }
    const foundation::Ref<appkit::Button>& cancelButton() const { return m_cancelButton; }

    // The buttons' actions.
    void done(const foundation::Ref<foundation::Object>& sender);
    void cancel(const foundation::Ref<foundation::Object>& sender);

    bool windowShouldClose(appkit::Window& window) override;

protected:
    EditingFrame(foundation::Ref<velloran::PhotoEditingViewController> extension, std::string title);
    static void registerActions(foundation::ActionTable& table);
    void loadView() override;

private:
    void askToDiscard();
    void end(Ending ending);

    foundation::Ref<velloran::PhotoEditingViewController> m_extension;
    std::string m_title;
    foundation::Ref<appkit::Button> m_doneButton;
    foundation::Ref<appkit::Button> m_cancelButton;
    Ending m_ending{Ending::none};
    bool m_asking{false};
};

} // namespace host
