#include <appkit/Alert.h>

#include <appkit/Application.h>
#include <appkit/Button.h>
#include <appkit/Panel.h>
#include <appkit/ScrollView.h>
#include <appkit/Scroller.h>
#include <appkit/TextField.h>
#include <appkit/View.h>
#include <appkit/Window.h>

#include <foundation/NotificationCenter.h>
#include <foundation/RunLoop.h>

#include <graphics/AttributedString.h>
#include <graphics/Font.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace appkit {

using graphics::Rect;

namespace {

std::vector<Weak<Alert>>& liveAlerts() {
    static std::vector<Weak<Alert>> alerts;
    return alerts;
}

} // namespace

void Alert::didInit() {
    foundation::Object::didInit();
    auto& alerts = liveAlerts();
    std::erase_if(alerts, [](auto& weak) { return weak.expired(); });
    alerts.push_back(weakSelf<Alert>());
}

void Alert::registerActions(foundation::ActionTable& table) {
    table.add<Alert>("buttonPressed:", &Alert::buttonPressed);
}

Ref<Alert> Alert::forWindow(const Ref<Window>& window) {
    for (auto& weak : liveAlerts()) {
        auto alert = weak.lock();
        if (alert && alert->m_window && alert->m_window == window) return alert;
    }
    return nullptr;
}

Ref<Button> Alert::addButton(std::string title) {
    auto button = Button::withTitle(std::move(title), selfRef(), "buttonPressed:");
    button->setTag(alertFirstButtonReturn + static_cast<long>(m_buttons.size()));
    // The first button answers Return, a button titled "Cancel" answers Escape, as on the platform.
    if (m_buttons.empty())
        button->setKeyEquivalent("\r");
    else if (button->title() == "Cancel")
        button->setKeyEquivalent("\x1b");
    m_buttons.push_back(button);
    return button;
}

Ref<Button> Alert::suppressionButton() {
    if (!m_suppressionButton)
        m_suppressionButton = Button::checkbox("Do not show this message again", nullptr, {});
    return m_suppressionButton;
}

Ref<Window> Alert::window() {
    if (!m_window) {
        m_window = foundation::make<Panel>(Rect(0, 0, 420, 160), windowStyle::titled);
        m_window->setDelegate(selfRef());
    }
    return m_window;
}

bool Alert::windowShouldClose(Window&) {
    // Escape with no Cancel button, or the close button: the only button answers; of several, none
    // does, and the alert stays. Only a button ends an alert.
    if (m_buttons.size() == 1) m_buttons.front()->performClick(nullptr);
    return false;
}

namespace {

constexpr double alertWidth = 420;
constexpr double alertMargin = 20;
// As the platform's alert buttons, none narrower, so that a short title is not a small target.
constexpr double minimumButtonWidth = 82;
// The most the informative text takes before it scrolls, so that an alert of many lines still fits a
// small screen with its buttons in sight.
constexpr double informativeHeightLimit = 280;

// The height the label's text takes, wrapped at the label's width, with the label's own inset.
double wrappedHeight(const TextField& label, double width) {
    if (label.stringValue().empty()) return 0;
    const auto text = label.attributedStringValue();
    const auto rect = text.boundingRect({width - 4, 1e6}, graphics::DrawingOptions::usesLineFragmentOrigin);
    return std::ceil(rect.height()) + 2;
}

} // namespace

void Alert::layout() {
    if (m_buttons.empty()) addButton("OK");
    auto panel = window();
    auto content = foundation::make<View>(Rect(0, 0, alertWidth, 160));
    const double textWidth = alertWidth - 2 * alertMargin;
    double y = 16;
    // Buttons along the bottom, the first at the right, each wide enough for its title.
    double x = alertWidth - alertMargin;
    for (auto& button : m_buttons) {
        auto size = button->intrinsicContentSize();
        size.width = std::max(size.width, minimumButtonWidth);
        x -= size.width;
        button->setFrame(Rect(x, y, size.width, size.height));
        content->addSubview(button);
        x -= 12;
    }
    y += 36;
    if (m_showsSuppression) {
        auto box = suppressionButton();
        box->setFrame(Rect(alertMargin, y, textWidth, 18));
        content->addSubview(box);
        y += 26;
    }
    if (m_accessoryView) {
        auto frame = m_accessoryView->frame();
        m_accessoryView->setFrameOrigin({alertMargin, y});
        content->addSubview(m_accessoryView);
        y += frame.height() + 8;
    }
    // The texts take the lines they wrap to, so that a long one is read to its end; past its limit the
    // informative text scrolls in a view of that height, every line of it kept.
    if (!m_informativeText.empty()) {
        auto informative = TextField::labelWithString(m_informativeText);
        informative->setSelectable(true);
        double informativeHeight = wrappedHeight(*informative, textWidth);
        if (informativeHeight <= informativeHeightLimit) {
            informative->setFrame(Rect(alertMargin, y, textWidth, informativeHeight));
            content->addSubview(informative);
        } else {
            auto scroll =
                foundation::make<ScrollView>(Rect(alertMargin, y, textWidth, informativeHeightLimit));
            scroll->setHasVerticalScroller(true);
            scroll->setDrawsBackground(false);
            scroll->setIdentifier("informativeScroll");
            // A scroller beside the text takes its width from the lines, an overlaid one none.
            const double lineWidth = Scroller::preferredScrollerStyle() == ScrollerStyle::legacy
                                         ? textWidth - Scroller::scrollerWidth()
                                         : textWidth - 8;
            informative->setFrame(Rect(0, 0, lineWidth, wrappedHeight(*informative, lineWidth)));
            scroll->setDocumentView(informative);
            scroll->scrollToTop();
            content->addSubview(scroll);
            informativeHeight = informativeHeightLimit;
        }
        y += informativeHeight + 8;
    }
    auto message = TextField::labelWithString(m_messageText);
    message->setFont(graphics::Font::boldSystemFont(message->font().pointSize));
    const double messageHeight = std::max(20.0, wrappedHeight(*message, textWidth));
    message->setFrame(Rect(alertMargin, y, textWidth, messageHeight));
    content->addSubview(message);
    y += messageHeight + 16;
    panel->setContentView(content);
    panel->setContentSize({alertWidth, y});
    // What the desktop's task bar and frame name it by.
    panel->setTitle(m_messageText);
}

void Alert::beginSheetModal(const Ref<Window>& window, Completion completion) {
    if (!window) return;
    layout();
    m_shown = true;
    m_modal = false;
    auto self = selfRef<Alert>();
    window->beginSheet(this->window(), [self, completion = std::move(completion)](ModalResponse response) {
        self->m_shown = false;
        self->stopWaitingToShow();
        if (completion) completion(response);
    });
    offerOnceShown(window);
}

void Alert::offerOnceShown(const Ref<Window>& parent) {
    auto self = selfRef<Alert>();
    if (m_window->sheetParent() == parent) {
        Application::shared()->offerToAnswerer({ModalRequest::Kind::sheet, m_window, self});
        return;
    }
    stopWaitingToShow();
    // The note comes as a sheet of the parent begins, which is this one once it has been attached.
    Weak<Alert> weak = self;
    Weak<Window> weakParent = parent;
    m_waitingToShow = foundation::NotificationCenter::defaultCenter().addObserver(
        Window::willBeginSheetNotification, parent, nullptr,
        [weak, weakParent](const foundation::Notification&) {
            foundation::RunLoop::main().async([weak, weakParent] {
                auto alert = weak.lock();
                auto shownOn = weakParent.lock();
                if (!alert || !shownOn || !alert->m_shown || alert->m_window->sheetParent() != shownOn)
                    return;
                alert->stopWaitingToShow();
                Application::shared()->offerToAnswerer({ModalRequest::Kind::sheet, alert->m_window, alert});
            });
        });
}

void Alert::stopWaitingToShow() {
    if (!m_waitingToShow) return;
    foundation::NotificationCenter::defaultCenter().removeObserver(m_waitingToShow);
    m_waitingToShow = nullptr;
}

ModalResponse Alert::runModal() {
    layout();
    m_shown = true;
    m_modal = true;
    auto self = selfRef<Alert>();
    auto response = Application::shared()->runModal(window(), self);
    m_shown = false;
    m_modal = false;
    return response;
}

void Alert::respond(ModalResponse response) {
    if (!m_shown || !m_window) return;
    if (m_modal) {
        Application::shared()->stopModal(response);
        return;
    }
    if (auto parent = m_window->sheetParent()) parent->endSheet(m_window, response);
}

void Alert::buttonPressed(const Ref<foundation::Object>& sender) {
    auto button = std::dynamic_pointer_cast<Button>(sender);
    if (!button) return;
    respond(button->tag());
}

} // namespace appkit
