/*
 * Implements the value, action and binding behaviour that controls share. The typed setters end in
 * setObjectValue, which stores the value, asks for a redraw and tells bound controls; the typed
 * getters convert from objectValue on demand. Each binding is recorded on both sides, as an entry
 * in the follower and a weak observer in the control it follows, and m_notifying stops a change
 * from circling between them. A click runs the control's own reaction first and then sends the
 * action through the application.
 */
#include <appkit/Control.h>

#include <appkit/Application.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>

#include <graphics/Color.h>

#include <foundation/Date.h>
#include <foundation/DateFormatter.h>
#include <foundation/Fatal.h>
#include <foundation/NumberFormatter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace appkit {

void Control::registerProperties(PropertyTable& table) {
    table.add("action", &Control::setAction);
    table.add("enabled", &Control::setEnabled);
    table.add("tag", &Control::setTag);
    table.add("continuous", &Control::setContinuous);
    table.add("stringValue", &Control::setStringValue);
    table.add("doubleValue", &Control::setDoubleValue);
    table.add("integerValue", &Control::setIntegerValue);
    table.add("controlSize", &Control::setControlSize);
    table.add("alignment", &Control::setAlignment);
    table.add("lineBreakMode", &Control::setLineBreakMode);
    // Size and weight each start from the current font, so they combine in either order. The first
    // one applied stores a font, and from then on a change of control size no longer alters what
    // font() returns.
    table.add("fontSize", ValueKind::number,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext&) {
                  auto& control = static_cast<Control&>(object);
                  control.setFont(control.font().withSize(interfaceValue<double>(value)));
              });
    table.add("fontWeight", ValueKind::number,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext&) {
                  auto& control = static_cast<Control&>(object);
                  control.setFont(control.font().withWeight(interfaceValue<graphics::FontWeight>(value)));
              });
    // Send-action mask as a list of event type numbers; [] never sends.
    table.add("sendActionOn", ValueKind::any,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  if (!value.is_array()) context.fail("sendActionOn must be a list of event types");
                  // The listed types are merged into one mask, which replaces the default of left
                  // mouse up rather than adding to it.
                  EventMask mask = 0;
                  for (auto& type : value)
                      mask |= eventMaskFor(static_cast<EventType>(interfaceValue<int>(type)));
                  static_cast<Control&>(object).sendActionOn(mask);
              });
    table.add("formatter", ValueKind::object,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  static_cast<Control&>(object).setFormatter(context.build(value));
              });
}

// The target is held weakly, so something else has to keep it alive, while the formatter is owned
// by the control.
void Control::registerOutlets(OutletTable& table) {
    table.addSetter<Control>(
        "target", [](Control& control, const Ref<foundation::Object>& target) { control.setTarget(target); });
    table.addSetter<Control>("formatter", [](Control& control, const Ref<foundation::Object>& formatter) {
        control.setFormatter(formatter);
    });
}

void Control::setEnabled(bool enabled) {
    // Setting the same state again neither redraws nor notifies the followers.
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    setNeedsDisplay();
    didChangeValue(isEnabledKeyPath);
}

// Every call notifies, even with an equal value, because std::any offers no comparison. What ends
// a cycle of bound controls is m_notifying, not a check for change.
void Control::setObjectValue(std::any value) {
    m_objectValue = std::move(value);
    setNeedsDisplay();
    didChangeValue(objectValueKeyPath);
}

// MARK: Bindings

namespace {

bool isBinding(const std::string& name) {
    return name == Control::valueBinding || name == Control::enabledBinding;
}

bool isKeyPath(const std::string& keyPath) {
    return keyPath == Control::objectValueKeyPath || keyPath == Control::isEnabledKeyPath;
}

// Turns a value into an enabled state. No value is false, numbers are true unless zero, and any
// other type counts as true by being there, so even the string "0" enables.
bool truthValue(const std::any& value) {
    if (auto b = std::any_cast<bool>(&value)) return *b;
    if (auto i = std::any_cast<std::int64_t>(&value)) return *i != 0;
    if (auto d = std::any_cast<double>(&value)) return *d != 0;
    return value.has_value();
}

// Returns the enabled state as a bool, so a value binding that follows isEnabled receives true or
// false as its object value.
std::any readKeyPath(const Control& control, const std::string& keyPath) {
    if (keyPath == Control::isEnabledKeyPath) return control.isEnabled();
    return control.objectValue();
}

// An empty value is treated differently on each path: it disables through isEnabled, but leaves
// the object value as it was.
void writeKeyPath(Control& control, const std::string& keyPath, const std::any& value) {
    if (keyPath == Control::isEnabledKeyPath)
        control.setEnabled(truthValue(value));
    else if (value.has_value())
        control.setObjectValue(value);
}

} // namespace

void Control::bind(const std::string& binding, const Ref<Control>& object, const std::string& keyPath) {
    if (!isBinding(binding)) foundation::fatal("\"" + binding + "\" is not a binding of a control");
    if (!isKeyPath(keyPath))
        foundation::fatal("\"" + keyPath + "\" is not a key path a control can be bound to");
    if (!object || object.get() == this) foundation::fatal("a control is bound to another control");
    // Dropping the earlier binding of the same name keeps at most one entry per name, which the
    // searches by name in unbind and pushValueToBinding count on.
    unbind(binding);
    Binding entry{binding, object, keyPath};
    m_bindings.push_back(entry);
    // The observer entry holds only the binding's name; didChangeValue looks up the key path in
    // the follower's own list.
    object->m_observers.emplace_back(weakSelf<Control>(), binding);
    // Uses the local copy, since the setters this reaches are virtual and a reference into
    // m_bindings would not survive a change to that list.
    applyBinding(entry);
}

void Control::unbind(const std::string& binding) {
    auto found = std::find_if(m_bindings.begin(), m_bindings.end(),
                              [&](const Binding& entry) { return entry.name == binding; });
    if (found == m_bindings.end()) return;
    // The other side is cleaned up first, while the entry still gives access to it. If that
    // control is already gone, its observer list went with it.
    if (auto object = found->object.lock()) object->removeObserver(*this, binding);
    m_bindings.erase(found);
}

void Control::removeObserver(const Control& observer, const std::string& binding) {
    std::erase_if(m_observers, [&](const auto& entry) {
        auto control = entry.first.lock();
        // Entries of controls that no longer exist are dropped along the way, whichever binding is
        // being removed.
        return !control || (control.get() == &observer && entry.second == binding);
    });
}

void Control::applyBinding(const Binding& binding) {
    // The change started here and is coming back round: this control already shows it.
    if (m_notifying) return;
    auto object = binding.object.lock();
    if (!object) return;
    auto value = readKeyPath(*object, binding.keyPath);
    // The binding name picks the property written here, and the key path picked the one read
    // there, so the two may differ.
    writeKeyPath(*this, binding.name == enabledBinding ? isEnabledKeyPath : objectValueKeyPath, value);
}

void Control::didChangeValue(const std::string& keyPath) {
    // A change made while this control is still notifying is not announced again. With A and B
    // bound to each other, A's change sets B, B notifies A, and A's applyBinding returns at once
    // because A is still marked.
    if (m_notifying || m_observers.empty()) return;
    m_notifying = true;
    // Works on a copy, because a follower's setter may bind or unbind and so change m_observers
    // during the loop.
    auto observers = m_observers;
    for (const auto& [weak, name] : observers) {
        auto observer = weak.lock();
        if (!observer) continue;
        for (const auto& binding : observer->m_bindings) {
            // All three tests matter: the follower may have other bindings, the change may concern
            // the other key path, and a copied entry may be out of date if the follower has since
            // been bound elsewhere.
            if (binding.name == name && binding.keyPath == keyPath && binding.object.lock().get() == this)
                observer->applyBinding(binding);
        }
    }
    m_notifying = false;
}

void Control::pushValueToBinding(const std::string& binding) {
    auto found = std::find_if(m_bindings.begin(), m_bindings.end(),
                              [&](const Binding& entry) { return entry.name == binding; });
    if (found == m_bindings.end()) return;
    auto object = found->object.lock();
    if (!object) return;
    // Reads through the virtual objectValue(), so a subclass that keeps its value elsewhere pushes
    // the current one.
    auto value = readKeyPath(*this, binding == enabledBinding ? isEnabledKeyPath : objectValueKeyPath);
    // The bound control's own notices would only come back here.
    m_notifying = true;
    // Other controls that follow the bound control still hear of this write; only the way back to
    // this one is closed.
    writeKeyPath(*object, found->keyPath, value);
    m_notifying = false;
}

namespace {

// Gives the shortest text that reads back as the same double. Whole numbers below 1e15 in size are
// printed as integers, so 3.0 becomes "3", while 1e15 itself goes to to_chars and becomes "1e+15".
std::string shortest(double value) {
    if (std::isnan(value)) return "nan";
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Reads a leading number as the platform does: leading spaces skipped, trailing text ignored, none is 0.
double leadingNumber(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    // The end pointer tells whether anything was read: "3.5 kg" gives 3.5, and "kg" leaves it at
    // the start and gives 0.
    double value = std::strtod(start, &end);
    return end == start ? 0 : value;
}

} // namespace

std::string Control::stringValue() const {
    return stringForValue(objectValue());
}

// The casts match exact types only, so a plain int or a character pointer in the std::any yields
// an empty string. A value the formatter does not handle falls through to the plain conversions,
// and a date without a DateFormatter has no text.
std::string Control::stringForValue(const std::any& value) const {
    if (!value.has_value()) return {};
    if (auto number = dynamic_cast<foundation::NumberFormatter*>(m_formatter.get())) {
        if (auto d = std::any_cast<double>(&value)) return number->string(*d);
        if (auto i = std::any_cast<std::int64_t>(&value)) return number->string(*i);
    }
    if (auto dates = dynamic_cast<foundation::DateFormatter*>(m_formatter.get())) {
        if (auto date = std::any_cast<foundation::Date>(&value)) return dates->string(*date);
    }
    if (auto s = std::any_cast<std::string>(&value)) return *s;
    if (auto d = std::any_cast<double>(&value)) return shortest(*d);
    if (auto i = std::any_cast<std::int64_t>(&value)) return std::to_string(*i);
    if (auto b = std::any_cast<bool>(&value)) return *b ? "1" : "0";
    return {};
}

// The formatter is consulted only at this moment; setting one later does not convert a string
// already held.
void Control::setStringValue(const std::string& value) {
    // Through a formatter the text becomes the formatter's object, or none when it cannot read it.
    if (auto number = dynamic_cast<foundation::NumberFormatter*>(m_formatter.get())) {
        auto parsed = number->number(value);
        setObjectValue(parsed ? std::any(*parsed) : std::any());
        return;
    }
    if (auto dates = dynamic_cast<foundation::DateFormatter*>(m_formatter.get())) {
        auto parsed = dates->date(value);
        setObjectValue(parsed ? std::any(*parsed) : std::any());
        return;
    }
    setObjectValue(value);
}

double Control::doubleValue() const {
    // The reference keeps the returned temporary alive to the end of the function, so the pointers
    // from the casts below stay valid.
    const std::any& value = objectValue();
    if (auto d = std::any_cast<double>(&value)) return *d;
    if (auto i = std::any_cast<std::int64_t>(&value)) return static_cast<double>(*i);
    if (auto b = std::any_cast<bool>(&value)) return *b ? 1 : 0;
    // A date counts as its seconds since the reference date.
    if (auto date = std::any_cast<foundation::Date>(&value)) return date->timeIntervalSinceReferenceDate;
    if (auto s = std::any_cast<std::string>(&value)) return leadingNumber(*s);
    return 0;
}

void Control::setDoubleValue(double value) {
    setObjectValue(value);
}

std::int64_t Control::integerValue() const {
    double value = doubleValue();
    // Infinity and NaN have no integer form; text such as "inf" can bring one in through strtod.
    if (!std::isfinite(value)) return 0;
    // The fraction is cut off toward zero, so 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int64_t>(value);
}

// The value is stored as a double, so integers are exact up to 2^53 in size. Its text still has no
// decimal point, because shortest() prints whole numbers as integers.
void Control::setIntegerValue(std::int64_t value) {
    setDoubleValue(static_cast<double>(value));
}

// Returns the previous mask so that a caller can put it back afterwards.
EventMask Control::sendActionOn(EventMask mask) {
    EventMask old = m_sendActionMask;
    m_sendActionMask = mask;
    return old;
}

bool Control::sendAction(foundation::Selector action, const Ref<foundation::Object>& target) {
    // Without an action nothing is sent, and the result is the same as when nobody handled it.
    if (!action) return false;
    return Application::shared()->sendAction(action, target, selfRef());
}

void Control::sendActionForClick() {
    // Only an empty mask stops a click here; which event types are set makes no difference.
    if (m_sendActionMask == 0) return;
    sendAction(m_action, target());
}

void Control::performClick(const Ref<foundation::Object>&) {
    if (!m_enabled) return;
    // The reaction comes before the action, so a target that reads the control sees the value
    // after the click.
    clickReaction();
    sendActionForClick();
}

void Control::mouseDown(const Event&) {
    // The click is carried out on the press, without waiting for the button's release. Going
    // through the virtual performClick lets a subclass's override serve the mouse as well as code.
    performClick(nullptr);
}

void Control::setBackgroundStyle(BackgroundStyle style) {
    if (style == m_backgroundStyle) return;
    m_backgroundStyle = style;
    setNeedsDisplay();
}

std::optional<graphics::Color> Control::colorOnBackground(const std::optional<graphics::Color>& color) const {
    // The raised and lowered styles also leave the colour alone, as does normal, and no colour
    // stays no colour.
    if (m_backgroundStyle != BackgroundStyle::emphasized) return color;
    using graphics::Color;
    // A colour the control was given on purpose (a warning's red) keeps its meaning.
    static const Color labelColors[] = {
        Color::labelColor(),
        Color::secondaryLabelColor(),
        Color::tertiaryLabelColor(),
        Color::textColor(),
        Color::controlTextColor(),
        Color::controlAccentColor(),
        Color::systemBlueColor(),
        Color::headerTextColor(),
        Color::disabledControlTextColor(),
        Color::placeholderTextColor(),
    };
    // The list is built once, on the first call that gets this far, and compared by value. A
    // missing colour skips this test and takes the light colour below.
    if (color && std::find(std::begin(labelColors), std::end(labelColors), *color) == std::end(labelColors))
        return color;
    return Color::alternateSelectedControlTextColor();
}

} // namespace appkit
