/*
 * Implements the state, click handling, sizing and drawing of push buttons, check boxes and radio
 * buttons in one class, with the button type choosing the branch. Programmatic changes go through
 * setState, while a click changes the state in clickReaction. A matching key press goes through
 * performClick, just as a direct call does. The sizing methods repeat the insets that draw uses,
 * so a change to one has to be carried over to the other.
 */
#include <appkit/Button.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>
#include <appkit/Window.h>

#include <foundation/ActionTable.h>

#include <graphics/GraphicsContext.h>

#include <cmath>

namespace appkit {

void Button::registerProperties(PropertyTable& table) {
    table.add("title", &Button::setTitle);
    table.add("alternateTitle", &Button::setAlternateTitle);
    table.add("buttonType", &Button::setButtonType);
    table.add("bezelStyle", &Button::setBezelStyle);
    table.add("state", &Button::setState);
    table.add("allowsMixedState", &Button::setAllowsMixedState);
    table.add("imagePosition", &Button::setImagePosition);
    table.add("bordered", &Button::setBordered);
    table.add("transparent", &Button::setTransparent);
    table.add("keyEquivalent", &Button::setKeyEquivalent);
    table.add("keyEquivalentModifierMask", &Button::setKeyEquivalentModifierMask);
    // Needs a conversion of its own because the value is a name, not an image: it is looked up
    // among the system symbols, and an unknown name is reported through the context.
    table.add("imageName", ValueKind::string,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  auto name = interfaceValue<std::string>(value);
                  auto image = graphics::Image::systemSymbol(name);
                  if (!image) context.fail("no system symbol named \"" + name + "\"");
                  static_cast<Button&>(object).setImage(image);
              });
}

Ref<Button> Button::withTitle(std::string title, const Ref<foundation::Object>& target,
                              foundation::Selector action) {
    auto button = foundation::make<Button>();
    button->setTitle(std::move(title));
    button->setTarget(target);
    button->setAction(action);
    return button;
}

Ref<Button> Button::checkbox(std::string title, const Ref<foundation::Object>& target,
                             foundation::Selector action) {
    auto button = withTitle(std::move(title), target, action);
    button->setButtonType(ButtonType::switchButton);
    return button;
}

Ref<Button> Button::radio(std::string title, const Ref<foundation::Object>& target,
                          foundation::Selector action) {
    auto button = withTitle(std::move(title), target, action);
    button->setButtonType(ButtonType::radio);
    return button;
}

Ref<Button> Button::withImage(const graphics::Image& image, const Ref<foundation::Object>& target,
                              foundation::Selector action) {
    // The empty title replaces the default text "Button", which a new button would otherwise keep.
    auto button = withTitle({}, target, action);
    button->setImage(image);
    button->setImagePosition(ImagePosition::imageOnly);
    return button;
}

// The styled title counts only while its text equals the plain title. After a styled "Open",
// setTitle("Save") makes this return "Save" in the control's font, with no need for setTitle to
// clear the styled copy.
graphics::AttributedString Button::attributedTitle() const {
    if (m_attributedTitle && m_attributedTitle->string() == m_title) return *m_attributedTitle;
    graphics::TextAttributes attributes;
    attributes.font = font();
    return graphics::AttributedString(m_title, attributes);
}

void Button::setAttributedTitle(const graphics::AttributedString& title) {
    m_title = title.string();
    m_attributedTitle = title;
}

// Mixed falls back to on when it is not allowed, so allow mixed state before setting it. Observers
// of the object value are told on every call, even when the state stays the same.
void Button::setState(ControlStateValue state) {
    if (state == ControlStateValue::mixed && !m_allowsMixed) state = ControlStateValue::on;
    m_state = state;
    setNeedsDisplay();
    didChangeValue(objectValueKeyPath);
}

std::any Button::objectValue() const {
    return static_cast<std::int64_t>(m_state);
}

// Only the sign of the number counts: 0.5 and 3 turn the button on, 0 turns it off, and -1 asks
// for mixed, which setState turns into on where mixed is not allowed.
void Button::setObjectValue(std::any value) {
    Control::setObjectValue(value);
    auto number = Control::doubleValue();
    setState(number < 0   ? ControlStateValue::mixed
             : number > 0 ? ControlStateValue::on
                          : ControlStateValue::off);
}

void Button::clickReaction() {
    switch (m_type) {
    case ButtonType::switchButton:
    case ButtonType::pushOnPushOff:
    case ButtonType::toggle:
    case ButtonType::onOff:
        // The platform's cycle: on, off, mixed (when allowed), on.
        if (m_state == ControlStateValue::on)
            m_state = ControlStateValue::off;
        else if (m_state == ControlStateValue::off)
            m_state = m_allowsMixed ? ControlStateValue::mixed : ControlStateValue::on;
        else
            m_state = ControlStateValue::on;
        break;
    // A group is made of the direct subviews of one superview that are radio buttons with the same
    // action; targets are not compared. Two groups in one superview therefore need different
    // actions. Clicking a radio button that is already on leaves it on.
    case ButtonType::radio:
        m_state = ControlStateValue::on;
        if (auto parent = superview()) {
            for (auto& sibling : parent->subviews()) {
                auto radio = std::dynamic_pointer_cast<Button>(sibling);
                if (radio && radio.get() != this && radio->buttonType() == ButtonType::radio &&
                    radio->action() == action())
                    radio->m_state = ControlStateValue::off;
            }
        }
        break;
    // Momentary types keep no state from a click.
    case ButtonType::momentaryLight:
    case ButtonType::momentaryChange:
    case ButtonType::momentaryPushIn:
        break;
    }
    setNeedsDisplay();
}

void Button::registerActions(foundation::ActionTable& table) {
    table.add<Button>("performClick:", &Button::performClick, foundation::ActionTable::Validation::alwaysOff);
}

void Button::performClick(const Ref<foundation::Object>& sender) {
    // Checked before editing ends, so a click on a disabled button leaves the text being typed
    // alone.
    if (!isEnabled()) return;
    if (auto owner = window()) owner->endEditingFor(nullptr);
    Control::performClick(sender);
}

// Returns false for a key press that is not for this button, so the caller can offer it elsewhere.
// Hidden and disabled buttons never match.
bool Button::performKeyEquivalent(const Event& event) {
    if (m_keyEquivalent.empty() || event.type != EventType::keyDown || !isEnabled() ||
        isHiddenOrHasHiddenAncestor())
        return false;
    // Both masks are cut down to the four modifiers that matter, so other flags in the event
    // cannot spoil a match. The rest must be equal: a button that wants command alone does not
    // react to command with shift.
    auto wanted =
        m_keyModifiers & (modifier::shift | modifier::control | modifier::option | modifier::command);
    auto given =
        event.modifierFlags & (modifier::shift | modifier::control | modifier::option | modifier::command);
    // Return and Escape are also recognised by key code, whatever characters the event carries for
    // them.
    bool matches = event.charactersIgnoringModifiers == m_keyEquivalent ||
                   (m_keyEquivalent == "\r" && event.keyCode == keycode::returnKey) ||
                   (m_keyEquivalent == "\x1b" && event.keyCode == keycode::escape);
    if (!matches || wanted != given) return false;
    performClick(nullptr);
    return true;
}

graphics::Size Button::intrinsicContentSize() const {
    double height = controlSize() == ControlSize::regular ? 21
                    : controlSize() == ControlSize::small ? 18
                                                          : 15;
    // An image-only button ignores its title: a 16 point wide image gives a width of 24.
    if (m_image && m_imagePosition == ImagePosition::imageOnly) return {m_image->size().width + 8, height};
    // The title as it is drawn, and the room the drawing leaves around it, so that a button sized to fit
    // shows its whole title.
    double margins = 0;
    if (m_type == ButtonType::switchButton || m_type == ButtonType::radio)
        margins = 22; // the box or circle and its gap
    else if (m_bordered && !m_transparent)
        margins = 2 * 6 + 2 * 8; // the bezel's insets and the breathing room of a push button
    else
        margins = 2 * 4 + 2;
    // Rounded up so that a fraction of a point does not clip the title. A title 40.3 wide becomes
    // 41, plus 28 for a bordered push button, which makes 69.
    return {std::ceil(attributedTitle().size().width) + margins, height};
}

// The least room that shows the title uncut, without the 16 points of breathing room that
// intrinsicContentSize adds for a bezel: a title 40.3 wide needs 41 + 12 = 53 here. The height
// comes from the font, not the control size. With no title to show, the size is empty.
graphics::Size Button::wholeTitleSize() const {
    if (title().empty() || (m_image && m_imagePosition == ImagePosition::imageOnly)) return {};
    // The room the drawing keeps around the title: the box or circle and its gap, a bezel's insets, or
    // a borderless button's inset.
    double margins = 2 * 4;
    if (m_type == ButtonType::switchButton || m_type == ButtonType::radio)
        margins = 22;
    else if (m_bordered && !m_transparent)
        margins = 2 * 6;
    return {std::ceil(attributedTitle().size().width) + margins, std::ceil(font().lineHeight())};
}

void Button::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds();
    const bool enabled = isEnabled();
    // The check box and radio painters return the rectangle left for the title, and both branches
    // return before any bezel or image is drawn.
    if (m_type == ButtonType::switchButton) {
        auto titleRect =
            StylePainter::paintCheckBox(context, b, m_state == ControlStateValue::on, isFlipped());
        if (!m_title.empty()) context.drawString(attributedTitle(), titleRect);
        return;
    }
    if (m_type == ButtonType::radio) {
        auto titleRect = StylePainter::paintRadioButton(context, b, m_state != ControlStateValue::off);
        StylePainter::paintCentredLine(context, m_title, titleRect, font(), StylePainter::textColor(enabled));
        return;
    }
    const bool bezeled = m_bordered && !m_transparent && m_imagePosition != ImagePosition::imageOnly;
    // An enabled bezeled button whose key equivalent is Return is painted as the default one, and
    // its plain title turns white to match.
    const bool isDefault = bezeled && m_keyEquivalent == "\r" && enabled;
    if (bezeled) StylePainter::paintPushButton(context, b, isDefault);
    // Painted after the bezel and before the title, so the title lies on top where they overlap.
    if (m_image)
        context.drawImage(*m_image, graphics::Rect({0, 0}, m_image->size()).centered(b), enabled ? 1 : 0.5,
                          m_image->isTemplate() ? colorOnBackground(m_tintColor) : m_tintColor);
    if (m_title.empty() || m_imagePosition == ImagePosition::imageOnly) return;
    // The inset of 6 on each side is the 12 that wholeTitleSize counts for a bezel; the 4 below is
    // its 8 for a borderless button. A styled title brings its own attributes, so it skips the
    // centred painter and its colours.
    if (bezeled && !m_attributedTitle)
        StylePainter::paintCentredLine(context, m_title, b.insetBy(6, 0), font(),
                                       isDefault ? graphics::Color::whiteColor()
                                                 : StylePainter::textColor(enabled),
                                       graphics::TextAlignment::center);
    else
        context.drawString(attributedTitle(), b.insetBy(4, 2));
}

} // namespace appkit
