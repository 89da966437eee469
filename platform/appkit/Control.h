#pragma once

#include <appkit/View.h>

#include <foundation/Selector.h>

#include <graphics/Font.h>
#include <graphics/ParagraphStyle.h>

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace appkit {

// How a view's content should look against the background behind it, with the platform's values: a
// selected, emphasized row asks its cells for the emphasized style.
enum class BackgroundStyle : int { normal = 0, emphasized = 1, raised = 2, lowered = 3 };

// The platform's control sizes, alignments and line-break modes, in its order, are graphics' own.
using ControlSize = graphics::ControlSize;
using TextAlignment = graphics::TextAlignment;
using LineBreakMode = graphics::LineBreakMode;

// Base of the controls: a weak target and an action sent through the application, so that a null
// target travels the responder chain; a value held as an object value (std::any: std::string, double,
// std::int64_t, bool, foundation::Date or a Ref<foundation::Object>) and read as a string, integer or
// double, through a NumberFormatter or DateFormatter when one is set.
class Control : public View {
    VL_OBJECT(Control, View)
public:
    static void registerProperties(PropertyTable& table);
    static void registerOutlets(OutletTable& table);

    Ref<foundation::Object> target() const { return m_target.lock(); }
    void setTarget(const Ref<foundation::Object>& target) { m_target = target; }
    foundation::Selector action() const { return m_action; }
    void setAction(foundation::Selector action) { m_action = action; }
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    long tag() const override { return m_tag; }
    void setTag(long tag) override { m_tag = tag; }
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    // Values
    virtual std::any objectValue() const { return m_objectValue; }
    virtual void setObjectValue(std::any value);
    virtual std::string stringValue() const;
    virtual void setStringValue(const std::string& value);
    virtual double doubleValue() const;
    virtual void setDoubleValue(double value);
    std::int64_t integerValue() const;
    void setIntegerValue(std::int64_t value);
    int intValue() const { return static_cast<int>(integerValue()); }
    bool boolValue() const { return integerValue() != 0; }
    // A foundation NumberFormatter or DateFormatter; other objects are ignored.
    Ref<foundation::Object> formatter() const { return m_formatter; }
    void setFormatter(const Ref<foundation::Object>& formatter) { m_formatter = formatter; }

    // Sending. The mask says on which events the control sends; an empty mask never sends.
    EventMask sendActionOn(EventMask mask);
    EventMask sendActionMask() const { return m_sendActionMask; }
    // Sends the action to the target (or the chain); false when nothing handled it.
    bool sendAction(foundation::Selector action, const Ref<foundation::Object>& target);
    // What a click does: nothing when disabled; otherwise the control's own reaction, then its action
    // when the mask allows.
    virtual void performClick(const Ref<foundation::Object>& sender = nullptr);
    void mouseDown(const Event& event) override;

    // Bindings. bind() makes the binding ("value" or "enabled") of this control follow the key path
    // ("objectValue" or "isEnabled") of the other control: at once, and on every later change there.
    // A value the user changes here goes back to the other control (pushValueToBinding). Two controls
    // bound to each other both ways thus always show the same. The bound control is held weakly.
    static inline const std::string valueBinding{"value"};
    static inline const std::string enabledBinding{"enabled"};
    static inline const std::string objectValueKeyPath{"objectValue"};
    static inline const std::string isEnabledKeyPath{"isEnabled"};
    // An unknown binding or key path stops the program (a programming error).
    void bind(const std::string& binding, const Ref<Control>& object, const std::string& keyPath);
    void unbind(const std::string& binding);
    // Writes this control's side of the binding to the bound control's key path; nothing when unbound.
    void pushValueToBinding(const std::string& binding);

    // Appearance
    ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(ControlSize size) {
        m_controlSize = size;
        setNeedsDisplay();
    }
    // The system font of the control size unless one was set.
    graphics::Font font() const { return m_font ? *m_font : graphics::Font::systemFont(m_controlSize); }
    void setFont(const graphics::Font& font) {
        m_font = font;
        setNeedsDisplay();
    }
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment) {
        m_alignment = alignment;
        setNeedsDisplay();
    }
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode) {
        m_lineBreakMode = mode;
        setNeedsDisplay();
    }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool flag) {
        m_highlighted = flag;
        setNeedsDisplay();
    }
    // What the control draws on: a selected row of a table in a key window is emphasized, and there the
    // label colours and template images turn light, as the desktop draws them, so they stay readable.
    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(BackgroundStyle style);
    // The colour to draw in, a label colour (or none, the default) turned light on an emphasized background.
    std::optional<graphics::Color> colorOnBackground(const std::optional<graphics::Color>& color) const;

protected:
    Control() = default;
    explicit Control(const graphics::Rect& frame) : View(frame) {}
    // The reaction of a click before the action goes out (a check box toggles).
    virtual void clickReaction() {}
    // Sends the action when the mask allows a click to send it.
    void sendActionForClick();
    // Subclasses that keep their value apart from the object value call this after it changes, so that
    // controls bound to it follow.
    void didChangeValue(const std::string& keyPath);
    // A value as its text, through the formatter when one is set.
    std::string stringForValue(const std::any& value) const;

private:
    struct Binding {
        std::string name;
        Weak<Control> object;
        std::string keyPath;
    };
    void applyBinding(const Binding& binding);
    void removeObserver(const Control& observer, const std::string& binding);

    Weak<foundation::Object> m_target;
    foundation::Selector m_action;
    bool m_enabled{true};
    long m_tag{0};
    bool m_continuous{false};
    std::any m_objectValue;
    Ref<foundation::Object> m_formatter;
    EventMask m_sendActionMask{eventMaskFor(EventType::leftMouseUp)};
    ControlSize m_controlSize{ControlSize::regular};
    std::optional<graphics::Font> m_font;
    TextAlignment m_alignment{TextAlignment::natural};
    LineBreakMode m_lineBreakMode{LineBreakMode::byWordWrapping};
    bool m_highlighted{false};
    BackgroundStyle m_backgroundStyle{BackgroundStyle::normal};
    std::vector<Binding> m_bindings;
    // Controls whose bindings follow this one.
    std::vector<std::pair<Weak<Control>, std::string>> m_observers;
    bool m_notifying{false};
};

} // namespace appkit
