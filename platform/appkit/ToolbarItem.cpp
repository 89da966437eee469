/*
 * Loads a toolbar item from an interface description, keeps its enabled state current and sends
 * its action. Validation and clicks meet in validate(), which asks the application and passes the
 * answer to setEnabled, so that a control shown by the item follows it. A click validates first
 * and sends the action only if the item is then enabled.
 */
#include <appkit/ToolbarItem.h>

#include <appkit/Application.h>
#include <appkit/Control.h>
#include <appkit/InterfaceLoader.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>

namespace appkit {

void ToolbarItem::registerProperties(PropertyTable& table) {
    // Written straight to the field, as the identifier has no setter.
    table.add("itemIdentifier", ValueKind::string,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext&) {
                  static_cast<ToolbarItem&>(object).m_identifier = interfaceValue<std::string>(value);
              });
    table.add("label", &ToolbarItem::setLabel);
    table.add("paletteLabel", &ToolbarItem::setPaletteLabel);
    table.add("toolTip", &ToolbarItem::setToolTip);
    table.add("action", &ToolbarItem::setAction);
    table.add("tag", &ToolbarItem::setTag);
    table.add("enabled", &ToolbarItem::setEnabled);
    table.add("autovalidates", &ToolbarItem::setAutovalidates);
    table.add("bordered", &ToolbarItem::setBordered);
    table.add("imageName", ValueKind::string,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  auto name = interfaceValue<std::string>(value);
                  auto image = graphics::Image::systemSymbol(name);
                  // An unknown symbol name is reported to the loading context with the name in the
                  // message.
                  if (!image) context.fail("no system symbol named \"" + name + "\"");
                  static_cast<ToolbarItem&>(object).setImage(image);
              });
    table.add("view", ValueKind::object,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  static_cast<ToolbarItem&>(object).setView(context.buildAs<View>(value, "view"));
              });
}

void ToolbarItem::registerOutlets(OutletTable& table) {
    table.addSetter<ToolbarItem>(
        "target", [](ToolbarItem& item, const Ref<foundation::Object>& t) { item.setTarget(t); });
}

void ToolbarItem::setEnabled(bool enabled) {
    m_enabled = enabled;
    // Only a view that is a Control takes the state; for another kind of view, or none, just the
    // item's own flag changes.
    if (auto control = std::dynamic_pointer_cast<Control>(m_view)) control->setEnabled(enabled);
}

bool ToolbarItem::isSpace() const {
    return m_identifier == toolbarFlexibleSpaceItemIdentifier || m_identifier == toolbarSpaceItemIdentifier;
}

void ToolbarItem::validate() {
    if (!m_autovalidates || isSpace()) return;
    // An item without an action (one that shows a control, say) keeps the state code gave it.
    if (!m_action) return;
    // Goes through setEnabled, not the field, or the item's control would keep its old state.
    setEnabled(Application::shared()->validate(selfRef<ToolbarItem>()));
}

bool ToolbarItem::performClick() {
    // The state may be out of date since the last window update, so it is settled before the test
    // below. False means that nothing was sent; otherwise the result is that of sendAction.
    validate();
    if (!m_enabled || !m_action) return false;
    return Application::shared()->sendAction(m_action, target(), selfRef());
}

} // namespace appkit
