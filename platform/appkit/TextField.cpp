#include <appkit/TextField.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>
#include <appkit/StylePainter.h>
#include <appkit/TextView.h>
#include <appkit/Window.h>

#include <foundation/NotificationCenter.h>
#include <foundation/NumberFormatter.h>
#include <foundation/Text.h>

#include <graphics/GraphicsContext.h>

#include <algorithm>
#include <cmath>

namespace appkit {

void TextField::registerProperties(PropertyTable& table) {
    table.add("editable", &TextField::setEditable);
    table.add("selectable", &TextField::setSelectable);
    table.add("bordered", &TextField::setBordered);
    table.add("bezeled", &TextField::setBezeled);
    table.add("drawsBackground", &TextField::setDrawsBackground);
    table.add("placeholderString", &TextField::setPlaceholderString);
    table.add("placeholder", &TextField::setPlaceholderString);
    table.add("maximumNumberOfLines", &TextField::setMaximumNumberOfLines);
    table.add("preferredMaxLayoutWidth", &TextField::setPreferredMaxLayoutWidth);
    table.add("usesSingleLineMode", &TextField::setUsesSingleLineMode);
    table.add("sendsActionOnEndEditing", &TextField::setSendsActionOnEndEditing);
    table.add("textColorName", ValueKind::string,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  auto name = interfaceValue<std::string>(value);
                  auto color = graphics::Color::named(name);
                  if (!color) context.fail("no colour named \"" + name + "\"");
                  static_cast<TextField&>(object).setTextColor(color);
              });
}

void TextField::registerOutlets(OutletTable& table) {
    table.addSetter<TextField>(
        "delegate", [](TextField& field, const Ref<foundation::Object>& d) { field.setDelegate(d); });
}

Ref<TextField> TextField::labelWithString(std::string text) {
    auto field = foundation::make<TextField>();
    field->setEditable(false);
    field->setSelectable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    field->setStringValue(text);
    return field;
}

Ref<TextField> TextField::textFieldWithString(std::string text) {
    auto field = foundation::make<TextField>();
    field->setBordered(true);
    field->setStringValue(text);
    return field;
}

bool TextField::keepsToOneLine() const {
    if (m_singleLine || m_maximumLines == 1) return true;
    auto mode = lineBreakMode();
    return mode != LineBreakMode::byWordWrapping && mode != LineBreakMode::byCharWrapping;
}

graphics::Size TextField::intrinsicContentSize() const {
    if (!keepsToOneLine()) return Control::intrinsicContentSize();
    // The text's inset of one point at the top and bottom, and the bezel's room around it.
    const double padding = drawsBezel() ? 3 : 1;
    return {noIntrinsicMetric, std::ceil(font().lineHeight()) + 2 * padding};
}

graphics::Size TextField::wholeTitleSize() const {
    const auto text = stringValue();
    if (m_editable || text.empty()) return {};
    const auto mode = lineBreakMode();
    if (mode == LineBreakMode::byTruncatingHead || mode == LineBreakMode::byTruncatingMiddle ||
        mode == LineBreakMode::byTruncatingTail)
        return {};
    // The text's inset, as editingLayout() leaves it, and the bezel's padding where one is drawn.
    const double padding = drawsBezel() ? 3 : 1;
    const auto value = attributedStringValue();
    const double oneLine = std::ceil(value.size().width) + 4;
    if (keepsToOneLine()) return {oneLine, std::ceil(font().lineHeight()) + 2 * padding};
    const auto wrapped =
        value.boundingRect({frame().width() - 4, 1e6}, graphics::DrawingOptions::usesLineFragmentOrigin);
    return {std::min(oneLine, frame().width()), std::ceil(wrapped.height()) + 2 * padding};
}

TextFieldDelegate* TextField::textDelegate() const {
    return dynamic_cast<TextFieldDelegate*>(m_delegate.lock().get());
}

graphics::AttributedString TextField::attributedStringValue() const {
    auto text = stringValue();
    if (m_attributedValue && m_attributedValue->string() == text) return *m_attributedValue;
    graphics::TextAttributes attributes;
    attributes.font = font();
    attributes.foregroundColor = m_textColor;
    // The field's alignment travels with its text, as the platform's attributed value carries it.
    if (alignment() != TextAlignment::natural) {
        graphics::ParagraphStyle style;
        style.alignment = alignment();
        attributes.paragraphStyle = style;
    }
    return graphics::AttributedString(text, attributes);
}

void TextField::setAttributedStringValue(const graphics::AttributedString& value) {
    Control::setStringValue(value.string());
    m_attributedValue = value;
}

std::any TextField::objectValue() const {
    // While edited, the text typed so far; a field that is only focused still holds its exact value,
    // not the formatter's text of it read back.
    if (auto editor = currentEditor(); editor && editor->string() != m_sessionText)
        return std::any(editor->string());
    return Control::objectValue();
}

void TextField::setObjectValue(std::any value) {
    // A plain value replaces the attributed one, also when its text is the same.
    m_attributedValue.reset();
    Control::setObjectValue(std::move(value));
    // A value set while the field is edited replaces the text being edited, as on the platform; the
    // stored value's text, not the editor's (which objectValue() answers while editing).
    if (auto editor = currentEditor()) {
        m_sessionText = stringForValue(Control::objectValue());
        editor->setString(m_sessionText);
    }
}

Ref<TextView> TextField::currentEditor() const {
    auto win = window();
    if (!win) return nullptr;
    auto editor = win->fieldEditor(false, nullptr);
    if (editor && editor->fieldEditorClient().get() == this) return editor;
    return nullptr;
}

bool TextField::becomeFirstResponder() {
    auto win = window();
    if (!win) return true;
    auto editor = win->fieldEditor(true, selfRef());
    // Another field still editing commits first, as when the user clicks from one field to the next.
    if (auto other = editor->fieldEditorClient(); other && other.get() != this) other->commitFieldEditor();
    m_sessionText = stringForValue(Control::objectValue());
    editor->beginEditing(selfRef<TextField>(), m_sessionText);
    win->handFirstResponderTo(editor);
    return true;
}

void TextField::selectText(const Ref<foundation::Object>&) {
    if (auto win = window()) win->makeFirstResponder(selfRef<TextField>());
}

void TextField::performClick(const Ref<foundation::Object>& sender) {
    Control::performClick(sender);
}

void TextField::mouseDown(const Event& event) {
    // A label takes no click: it goes on to what holds the label, so that a click on the name in a
    // table's row selects the row, as on the platform.
    auto editor = currentEditor();
    if (!editor) {
        Responder::mouseDown(event);
        return;
    }
    editor->mouseDownAt(convertPointFrom(event.locationInWindow, nullptr), event.clickCount,
                        event.has(modifier::shift));
}

std::optional<Cursor> TextField::cursorAt(graphics::Point) const {
    if (isEditable() && isEnabled()) return Cursor::iBeam;
    return std::nullopt;
}

void TextField::mouseDragged(const Event& event) {
    auto editor = currentEditor();
    if (!editor) {
        Responder::mouseDragged(event);
        return;
    }
    editor->mouseDraggedTo(convertPointFrom(event.locationInWindow, nullptr));
}

void TextField::fieldEditorTextDidBegin() {
    if (auto d = textDelegate()) d->controlTextDidBeginEditing(*this);
    foundation::NotificationCenter::defaultCenter().post(textDidBeginEditingNotification, selfRef());
}

void TextField::fieldEditorTextDidChange() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    if (auto d = textDelegate()) d->controlTextDidChange(*this);
    center.post(textDidChangeNotification, selfRef());
}

void TextField::endSession(TextMovement movement, bool commit) {
    if (m_ending) return;
    auto editor = currentEditor();
    if (!editor) return;
    m_ending = true;
    auto self = selfRef<TextField>();
    std::string text = editor->string();
    editor->endEditingSession();
    if (auto win = window(); win && win->firstResponder() == editor) win->handFirstResponderTo(nullptr);
    if (commit) {
        // Text the number formatter refuses (not a number, or outside its bounds) never becomes the
        // value: the field keeps the one it had, as the platform keeps the user from leaving with it.
        auto* numbers = dynamic_cast<foundation::NumberFormatter*>(formatter().get());
        bool refused = numbers && foundation::Text::nonBlank(text) && !numbers->number(text);
        if (!refused && text != m_sessionText) setStringValue(text);
        if (auto d = textDelegate()) d->controlTextDidEndEditing(*this, movement);
        foundation::NotificationCenter::defaultCenter().post(
            textDidEndEditingNotification, selfRef(), {{"NSTextMovement", static_cast<int>(movement)}});
    }
    m_ending = false;
}

void TextField::commitFieldEditor() {
    // Ending by a change of focus or by code ends the editing too: a field that sends on end sends.
    const bool wasEditing = isEditing();
    endSession(TextMovement::other, true);
    if (wasEditing && m_sendsActionOnEndEditing) sendAction(action(), target());
}

void TextField::abortEditing() {
    endSession(TextMovement::cancel, false);
}

void TextField::fieldEditorDidEnd(TextMovement movement) {
    auto self = selfRef<TextField>();
    endSession(movement, true);
    if (movement == TextMovement::returnKey) {
        didCommitByReturn();
        sendAction(action(), target());
        // The field stays first responder after Return, its text selected, as on the platform.
        if (auto win = window(); win && win->firstResponder().get() == win.get())
            win->makeFirstResponder(self);
    } else if (m_sendsActionOnEndEditing) {
        sendAction(action(), target());
    }
    // Tab goes on to the next field, Shift-Tab back, as the desktop's focus chain does.
    if (auto win = window(); win && (movement == TextMovement::tab || movement == TextMovement::backtab)) {
        if (movement == TextMovement::tab)
            win->selectKeyViewFollowingView(self);
        else
            win->selectKeyViewPrecedingView(self);
    }
}

bool TextField::fieldEditorDoCommand(TextView& editor, foundation::Selector selector) {
    auto d = textDelegate();
    return d && d->controlTextViewDoCommand(*this, editor, selector);
}

graphics::TextAttributes TextField::textAttributes() const {
    graphics::TextAttributes attributes;
    attributes.font = font();
    attributes.foregroundColor = m_textColor;
    if (!m_textColor && !isEnabled())
        attributes.foregroundColor =
            graphics::Color::named("disabledControlTextColor").value_or(graphics::Color::grayColor());
    if (alignment() != TextAlignment::natural) {
        graphics::ParagraphStyle style;
        style.alignment = alignment();
        attributes.paragraphStyle = style;
    }
    return attributes;
}

TextView::Layout TextField::editingLayout() const {
    auto inner = bounds().insetBy(2, 1);
    // One line sits in the middle of a bezel taller than it, as the bezel's padding asks.
    if (drawsBezel() && keepsToOneLine()) {
        const double spare = inner.height() - std::ceil(font().lineHeight());
        if (spare > 0) inner = inner.insetBy(0, spare / 2);
    }
    return {inner, isFlipped(), keepsToOneLine(), textAttributes()};
}

graphics::AttributedString TextField::onEmphasizedBackground(const graphics::AttributedString& text) const {
    graphics::AttributedString light = text;
    for (const auto& run : text.runs()) {
        graphics::TextAttributes attributes = run.attributes;
        attributes.foregroundColor = colorOnBackground(attributes.foregroundColor);
        light.setAttributes(attributes, run.range);
    }
    return light;
}

void TextField::draw(graphics::GraphicsContext& context, const graphics::Rect&) {
    auto b = bounds();
    // The field's edge, so that an empty field still shows where to type.
    if (drawsBezel())
        StylePainter::paintFieldFrame(context, b,
                                      backgroundColor().value_or(graphics::Color::textBackgroundColor()));
    auto inner = editingLayout().rect;
    auto editor = currentEditor();
    auto text = stringValue();
    if (text.empty() && !(editor && editor->hasMarkedText())) {
        if (m_placeholderAttributed) {
            context.drawString(*m_placeholderAttributed, inner);
        } else if (!m_placeholder.empty()) {
            graphics::TextAttributes attributes;
            attributes.font = font();
            attributes.foregroundColor = graphics::Color::placeholderTextColor();
            context.drawString(graphics::AttributedString(m_placeholder, attributes), inner);
        }
    }
    // While the field is edited its field editor shows the text, with the selection and the caret.
    if (editor) {
        editor->drawText(context);
        return;
    }
    if (text.empty()) return;
    auto value = attributedStringValue();
    if (!m_textColor && !isEnabled()) value = graphics::AttributedString(text, textAttributes());
    if (backgroundStyle() == BackgroundStyle::emphasized) value = onEmphasizedBackground(value);
    context.drawString(value, inner);
}

} // namespace appkit
