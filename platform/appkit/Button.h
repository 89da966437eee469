#pragma once

#include <appkit/Control.h>
#include <appkit/MenuItem.h>

#include <graphics/AttributedString.h>
#include <graphics/Color.h>
#include <graphics/Image.h>

#include <optional>
#include <string>

namespace appkit {

enum class ButtonType : int {
    momentaryLight = 0,
    pushOnPushOff = 1,
    toggle = 2,
    switchButton = 3, // check box
    radio = 4,
    momentaryChange = 5,
    onOff = 6,
    momentaryPushIn = 7,
};

enum class BezelStyle : int {
    rounded = 1,
    regularSquare = 2,
    disclosure = 5,
    shadowlessSquare = 6,
    circular = 7,
    texturedSquare = 8,
    helpButton = 9,
    smallSquare = 10,
    texturedRounded = 11,
    roundRect = 12,
    recessed = 13,
    roundedDisclosure = 14,
    inline_ = 15,
};

enum class ImagePosition : int {
    noImage = 0,
    imageOnly = 1,
    imageLeft = 2,
    imageRight = 3,
    imageBelow = 4,
    imageAbove = 5,
    imageOverlaps = 6,
    imageLeading = 7,
    imageTrailing = 8
};

// Push buttons, check boxes and radio buttons. A click on a check box toggles it (mixed goes on when
// mixed is allowed, else off/on), a radio button turns on and turns off the radio buttons that share
// its superview and action; then the action goes out when the send mask allows it.
class Button : public Control {
    VL_OBJECT(Button, Control)
public:
    static void registerProperties(PropertyTable& table);

    static Ref<Button> withTitle(std::string title, const Ref<foundation::Object>& target,
                                 foundation::Selector action);
    static Ref<Button> checkbox(std::string title, const Ref<foundation::Object>& target,
                                foundation::Selector action);
    static Ref<Button> radio(std::string title, const Ref<foundation::Object>& target,
                             foundation::Selector action);
    static Ref<Button> withImage(const graphics::Image& image, const Ref<foundation::Object>& target,
                                 foundation::Selector action);

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) {
        m_title = std::move(title);
        setNeedsDisplay();
    }
    graphics::AttributedString attributedTitle() const;
    void setAttributedTitle(const graphics::AttributedString& title);
    const std::string& alternateTitle() const { return m_alternateTitle; }
    void setAlternateTitle(std::string title) {
        m_alternateTitle = std::move(title);
        setNeedsDisplay();
    }
    ButtonType buttonType() const { return m_type; }
    void setButtonType(ButtonType type) {
        m_type = type;
        setNeedsDisplay();
    }
    BezelStyle bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(BezelStyle style) {
        m_bezelStyle = style;
        setNeedsDisplay();
    }
    ControlStateValue state() const { return m_state; }
    // On; a mixed box is not.
    bool isOn() const { return m_state == ControlStateValue::on; }
    void setState(ControlStateValue state);
    bool allowsMixedState() const { return m_allowsMixed; }
    void setAllowsMixedState(bool flag) { m_allowsMixed = flag; }
    const std::optional<graphics::Image>& image() const { return m_image; }
    void setImage(std::optional<graphics::Image> image) {
        m_image = std::move(image);
        setNeedsDisplay();
    }
    ImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(ImagePosition position) {
        m_imagePosition = position;
        setNeedsDisplay();
    }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool flag) {
        m_bordered = flag;
        setNeedsDisplay();
    }
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool flag) {
        m_transparent = flag;
        setNeedsDisplay();
    }
    const std::optional<graphics::Color>& bezelColor() const { return m_bezelColor; }
    void setBezelColor(std::optional<graphics::Color> color) {
        m_bezelColor = std::move(color);
        setNeedsDisplay();
    }
    const std::optional<graphics::Color>& contentTintColor() const { return m_tintColor; }
    void setContentTintColor(std::optional<graphics::Color> color) {
        m_tintColor = std::move(color);
        setNeedsDisplay();
    }
    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::string key) { m_keyEquivalent = std::move(key); }
    ModifierFlags keyEquivalentModifierMask() const { return m_keyModifiers; }
    void setKeyEquivalentModifierMask(ModifierFlags mask) { m_keyModifiers = mask; }
    // True when the key press is this button's key equivalent; the button is then clicked.
    bool performKeyEquivalent(const Event& event);

    // Text being typed counts for whatever the button does: the window ends its editing first, as
    // leaving the field would (the field commits and, when it sends on end editing, sends its action),
    // so that an Apply or OK reads what the person typed.
    void performClick(const Ref<foundation::Object>& sender = nullptr) override;

    // The state is the value: 1 on, 0 off, -1 mixed.
    std::any objectValue() const override;
    void setObjectValue(std::any value) override;

    graphics::Size intrinsicContentSize() const override;
    graphics::Size wholeTitleSize() const override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;

    // Tab stops at a button that can be pressed, and Space presses it (performClick:); a click presses
    // it without taking the focus from where the person types.
    bool acceptsFirstResponder() const override { return isEnabled(); }
    bool focusesOnClick() const override { return false; }

protected:
    static void registerActions(foundation::ActionTable& table);
    Button() = default;
    explicit Button(const graphics::Rect& frame) : Control(frame) {}
    void clickReaction() override;

private:
    std::string m_title{"Button"};
    std::optional<graphics::AttributedString> m_attributedTitle;
    std::string m_alternateTitle;
    ButtonType m_type{ButtonType::momentaryPushIn};
    BezelStyle m_bezelStyle{BezelStyle::rounded};
    ControlStateValue m_state{ControlStateValue::off};
    bool m_allowsMixed{false};
    std::optional<graphics::Image> m_image;
    ImagePosition m_imagePosition{ImagePosition::noImage};
    bool m_bordered{true};
    bool m_transparent{false};
    std::optional<graphics::Color> m_bezelColor;
    std::optional<graphics::Color> m_tintColor;
    std::string m_keyEquivalent;
    ModifierFlags m_keyModifiers{0};
};

} // namespace appkit
