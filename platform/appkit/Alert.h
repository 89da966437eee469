#pragma once

#include <appkit/Forward.h>
#include <appkit/Window.h>

#include <foundation/Object.h>

#include <functional>
#include <string>
#include <vector>

namespace appkit {

enum class AlertStyle : int { warning = 0, informational = 1, critical = 2 };

// A message with buttons, shown as a sheet (beginSheetModal) or application-modally (runModal). The
// buttons answer 1000, 1001, … in the order added; an alert with none gets "OK". The alert's window is
// a panel holding the texts, the accessory view and the buttons, so the driver answers an alert by
// clicking one of its buttons (or through Alert::respond). Closed by the desktop's close button, the alert
// answers as Escape does: with its button titled "Cancel", else with its only button; one of several
// buttons none of which is Cancel is the person's to choose, and the close is ignored. An informative text
// taller than a small screen allows scrolls in the alert, the buttons below it in sight.
class Alert : public foundation::Object, public WindowDelegate {
    VL_OBJECT(Alert, foundation::Object)
public:
    using Completion = std::function<void(ModalResponse)>;

    // The alert a window belongs to, while the alert lives.
    static Ref<Alert> forWindow(const Ref<Window>& window);

    const std::string& messageText() const { return m_messageText; }
    void setMessageText(std::string text) { m_messageText = std::move(text); }
    const std::string& informativeText() const { return m_informativeText; }
    void setInformativeText(std::string text) { m_informativeText = std::move(text); }
    AlertStyle alertStyle() const { return m_style; }
    void setAlertStyle(AlertStyle style) { m_style = style; }
    Ref<View> accessoryView() const { return m_accessoryView; }
    void setAccessoryView(const Ref<View>& view) { m_accessoryView = view; }
    bool showsSuppressionButton() const { return m_showsSuppression; }
    void setShowsSuppressionButton(bool flag) { m_showsSuppression = flag; }
    Ref<Button> suppressionButton();

    Ref<Button> addButton(std::string title);
    const std::vector<Ref<Button>>& buttons() const { return m_buttons; }
    // The panel the alert shows in; made on first use.
    Ref<Window> window();
    // Lays the panel out from the texts, accessory view and buttons; showing does it too.
    void layout();

    // A window that shows a sheet already keeps the alert waiting behind it, until that sheet ends.
    void beginSheetModal(const Ref<Window>& window, Completion completion = {});
    ModalResponse runModal();
    bool isShown() const { return m_shown; }

    // Ends the alert with a response, as a click of the button with that response does.
    void respond(ModalResponse response);
    void buttonPressed(const Ref<foundation::Object>& sender);

    bool windowShouldClose(Window& window) override;

protected:
    Alert() = default;
    void didInit() override;
    static void registerActions(foundation::ActionTable& table);

private:
    // The answerer hears of the alert as a person sees it: once it hangs from the window.
    void offerOnceShown(const Ref<Window>& parent);
    void stopWaitingToShow();

    std::string m_messageText;
    std::string m_informativeText;
    AlertStyle m_style{AlertStyle::warning};
    Ref<View> m_accessoryView;
    bool m_showsSuppression{false};
    Ref<Button> m_suppressionButton;
    std::vector<Ref<Button>> m_buttons;
    Ref<Window> m_window;
    bool m_shown{false};
    bool m_modal{false};
    Ref<foundation::ObserverToken> m_waitingToShow;
};

} // namespace appkit
