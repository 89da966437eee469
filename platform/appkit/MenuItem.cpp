/*
 * Connects menu items to interface files and maintains the link between a submenu and the menu
 * above it. The registered properties mostly go through the ordinary setters; those that need
 * conversion, lookup or a nested build have their own functions. Separators come either from
 * separatorItem() or from a file's separator property, and both set the same flag.
 */
#include <appkit/MenuItem.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/Menu.h>
#include <appkit/OutletTable.h>
#include <appkit/PropertyTable.h>

namespace appkit {

void MenuItem::registerProperties(PropertyTable& table) {
    table.add("title", &MenuItem::setTitle);
    table.add("action", &MenuItem::setAction);
    table.add("tag", &MenuItem::setTag);
    table.add("state", &MenuItem::setState);
    table.add("enabled", &MenuItem::setEnabled);
    table.add("hidden", &MenuItem::setHidden);
    table.add("keyEquivalent", &MenuItem::setKeyEquivalent);
    table.add("keyEquivalentModifierMask", &MenuItem::setKeyEquivalentModifierMask);
    table.add("toolTip", &MenuItem::setToolTip);
    table.add("indentationLevel", &MenuItem::setIndentationLevel);
    table.add("identifier", &MenuItem::setIdentifier);
    // The name is looked up as a system symbol, and an unknown one is reported through the
    // context. Name and image are stored together here, while the plain setters change one without
    // the other.
    table.add("imageName", ValueKind::string,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  auto& item = static_cast<MenuItem&>(object);
                  auto name = interfaceValue<std::string>(value);
                  auto image = graphics::Image::systemSymbol(name);
                  if (!image) context.fail("no system symbol named \"" + name + "\"");
                  item.setImageName(name);
                  item.setImage(image);
              });
    table.add("separator", ValueKind::boolean,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext&) {
                  static_cast<MenuItem&>(object).m_separator = interfaceValue<bool>(value);
              });
    // Integers are tested before numbers in general, as an integer is also a number: 3 is stored
    // as std::int64_t and 3.5 as double. Readers must cast the std::any to exactly that type.
    // Other kinds, such as null or lists, leave the object unchanged.
    table.add("representedObject", ValueKind::any,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext&) {
                  auto& item = static_cast<MenuItem&>(object);
                  if (value.is_string())
                      item.setRepresentedObject(value.get<std::string>());
                  else if (value.is_number_integer())
                      item.setRepresentedObject(value.get<std::int64_t>());
                  else if (value.is_number())
                      item.setRepresentedObject(value.get<double>());
                  else if (value.is_boolean())
                      item.setRepresentedObject(value.get<bool>());
              });
    table.add("submenu", ValueKind::object,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  static_cast<MenuItem&>(object).setSubmenu(context.buildAs<Menu>(value, "submenu"));
              });
}

void MenuItem::registerOutlets(OutletTable& table) {
    table.addSetter<MenuItem>(
        "target", [](MenuItem& item, const Ref<foundation::Object>& target) { item.setTarget(target); });
}

Ref<MenuItem> MenuItem::separatorItem() {
    auto item = foundation::make<MenuItem>();
    item->m_separator = true;
    item->m_enabled = false;
    return item;
}

// The old submenu is unlinked before it is replaced. An item not yet in a menu passes on an empty
// link, which Menu::insertItem fills in later. Null removes the submenu.
void MenuItem::setSubmenu(const Ref<Menu>& submenu) {
    if (m_submenu) m_submenu->m_supermenu.reset();
    m_submenu = submenu;
    if (submenu) submenu->m_supermenu = m_menu;
}

} // namespace appkit
