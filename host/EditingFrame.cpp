/*
 * Builds the bar and its two buttons around the extension's view and turns a press, a key or a
 * window close into one ending. done and cancel are the two ways in; windowShouldClose goes
 * through cancel, and cancel may go through askToDiscard first. They share m_ending and m_asking:
 * once an ending is set or while the question is open, further presses do nothing. The extension
 * is told first, then end records the result and closes the window.
 */
#include "host/EditingFrame.h"

#include "host/SheetParentWindow.h"

#include <VelloranForPhotos/viewer/PhotoEditingViewController.h>

#include <appkit/Alert.h>
#include <appkit/Button.h>
#include <appkit/TextField.h>
#include <appkit/View.h>

#include <graphics/Color.h>
#include <graphics/Font.h>
#include <graphics/GraphicsContext.h>

namespace host {

using foundation::make;
using foundation::Ref;

namespace {

constexpr double buttonWidth = 90;
constexpr double buttonHeight = 28;
constexpr double frameMargin = 12;

// The bar's fill, a shade under the window's, with a line where it meets the extension's view.
class FrameBarView : public appkit::View {
    VL_OBJECT(FrameBarView, appkit::View)
public:
    void draw(graphics::GraphicsContext& context, const graphics::Rect&) override {
        context.saveGState();
        context.setFillColor(graphics::Color::underPageBackgroundColor());
        context.fill(bounds());
        context.setFillColor(graphics::Color::separatorColor());
        context.fill({0, 0, bounds().width(), 1});
        context.restoreGState();
    }

protected:
    explicit FrameBarView(const graphics::Rect& frame) : appkit::View(frame) {}
};

} // namespace

// The title is moved into m_title first, so setTitle has to read the member: the parameter is
// already emptied by then.
EditingFrame::EditingFrame(Ref<velloran::PhotoEditingViewController> extension, std::string title)
    : m_extension(std::move(extension)), m_title(std::move(title)) {
    setTitle(m_title);
}

// These names must match the strings given to the buttons in loadView, which is how a press finds
// its method.
void EditingFrame::registerActions(foundation::ActionTable& table) {
    table.add<EditingFrame>("done:", &EditingFrame::done);
    table.add<EditingFrame>("cancel:", &EditingFrame::cancel);
}

Ref<appkit::Window> EditingFrame::makeWindow(const Ref<EditingFrame>& frame) {
    auto window = appkit::Window::withContentViewController(frame);
    window->setTitle(frame->m_title);
    // As delegate the frame gets windowShouldClose, which is what makes closing the window count
    // as Cancel.
    window->setDelegate(frame);
    return window;
}

void EditingFrame::loadView() {
    auto content = m_extension->view();
    // The extension's own size sets the frame's: a view 600 high gives a frame of 600 + 44 = 644,
    // with the bar starting at y = 600.
    const auto size = content->frame().size;
    auto view = make<appkit::View>(graphics::Rect(0, 0, size.width, size.height + barHeight));
    content->setFrame({0, 0, size.width, size.height});
    content->setAutoresizingMask(appkit::autoresizing::widthSizable | appkit::autoresizing::heightSizable);
    view->addSubview(content);
    addChild(m_extension);

    auto bar = make<FrameBarView>(graphics::Rect(0, size.height, size.width, barHeight));
    // The bar widens with the window but keeps its height; the flexible margin below it holds it
    // at the top while the content takes the extra height.
    bar->setAutoresizingMask(appkit::autoresizing::widthSizable | appkit::autoresizing::minYMargin);
    const double buttonY = (barHeight - buttonHeight) / 2;
    auto name = appkit::TextField::labelWithString(m_title);
    name->setFont(graphics::Font::systemFont(13, graphics::FontWeight::semibold));
    name->setFrame({frameMargin, (barHeight - 18) / 2, 240, 18});
    name->setIdentifier("extensionName");
    bar->addSubview(name);

    auto self = selfRef();
    m_doneButton = appkit::Button::withTitle("Done", self, "done:");
    m_doneButton->setIdentifier("done");
    // Return presses Done, as in the library's own editing.
    m_doneButton->setKeyEquivalent("\r");
    // Both buttons are placed from the right edge: Done starts at width - 102 and Cancel at width
    // - 198, so Cancel ends at width - 108 and a gap of 6 is left between them.
    m_doneButton->setFrame({size.width - frameMargin - buttonWidth, buttonY, buttonWidth, buttonHeight});
    m_cancelButton = appkit::Button::withTitle("Cancel", self, "cancel:");
    m_cancelButton->setIdentifier("cancel");
    // Escape presses Cancel, which asks before discarding edits as its click does.
    m_cancelButton->setKeyEquivalent("\x1b");
    m_cancelButton->setFrame(
        {size.width - 2 * (frameMargin + buttonWidth) + frameMargin / 2, buttonY, buttonWidth, buttonHeight});
    for (const auto& button : {m_doneButton, m_cancelButton}) {
        button->setBezelStyle(appkit::BezelStyle::rounded);
        button->setAutoresizingMask(appkit::autoresizing::minXMargin);
        bar->addSubview(button);
    }
    view->addSubview(bar);
    setView(view);
}

void EditingFrame::done(const Ref<foundation::Object>&) {
    // A second press, or one made while the discard question is open, must not end the editing
    // again.
    if (m_ending != Ending::none || m_asking) return;
    // The output is ignored here; the frame only needs the extension to finish.
    m_extension->finishContentEditing([](const Ref<photos::ContentEditingOutput>&) {});
    end(Ending::finished);
}

void EditingFrame::cancel(const Ref<foundation::Object>&) {
    if (m_ending != Ending::none || m_asking) return;
    // With nothing to lose the editing is cancelled at once; otherwise the sheet's answer decides,
    // and this call returns with the editing still going.
    if (m_extension->shouldShowCancelConfirmation()) {
        askToDiscard();
        return;
    }
    m_extension->cancelContentEditing();
    end(Ending::cancelled);
}

void EditingFrame::askToDiscard() {
    auto window = view()->window();
    // A sheet needs a window to hang on. Without one nothing is asked, m_asking stays false and
    // the editing goes on.
    if (!window) return;
    auto alert = make<appkit::Alert>();
    alert->setMessageText("Discard your changes?");
    alert->setInformativeText("The tags you changed in " + m_title + " are not kept.");
    alert->addButton("Discard Changes");
    alert->addButton("Cancel");
    m_asking = true;
    // The answer comes later, when the frame may be gone, so the handler holds it weakly and does
    // nothing if it has been destroyed.
    foundation::Weak<EditingFrame> weak = weakSelf<EditingFrame>();
    alert->beginSheetModal(window, [weak](appkit::ModalResponse response) {
        auto self = weak.lock();
        if (!self) return;
        self->m_asking = false;
        // The first button added is Discard Changes, so the order of the addButton calls matters.
        // Any other response keeps the editing open, and m_asking is already cleared so that
        // Cancel can ask again.
        if (response != appkit::alertFirstButtonReturn) return;
        self->m_extension->cancelContentEditing();
        self->end(Ending::cancelled);
    });
}

bool EditingFrame::windowShouldClose(appkit::Window& window) {
    // The question about the changes stays until it is answered.
    if (m_asking) return false;
    // Sheets still attached are ended before cancel, which may put up a sheet of its own on the
    // same window.
    endAttachedSheets(window);
    cancel(nullptr);
    // The frame closes its window itself once the editing has ended.
    return false;
}

void EditingFrame::end(Ending ending) {
    // The ending is set before the window closes, so whatever runs during the close already sees
    // the editing as ended.
    m_ending = ending;
    if (auto window = view()->window(); window && window->isVisible()) window->close();
}

} // namespace host
