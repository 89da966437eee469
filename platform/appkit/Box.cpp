/*
 * Keeps a box's content view placed inside the box's margins. Replacing the view, changing the
 * margins or resizing the box all end in the same placement step, so these can happen in any
 * order, also while properties are loaded from an interface description.
 */
#include <appkit/Box.h>

#include <appkit/InterfaceLoader.h>
#include <appkit/PropertyTable.h>

namespace appkit {

void Box::registerProperties(PropertyTable& table) {
    table.add("title", &Box::setTitle);
    table.add("boxType", &Box::setBoxType);
    table.add("titlePosition", &Box::setTitlePosition);
    table.add("transparent", &Box::setTransparent);
    table.add("cornerRadius", &Box::setCornerRadius);
    table.add("contentViewMargins", &Box::setContentViewMargins);
    table.add("contentView", ValueKind::object,
              [](foundation::Object& object, const InterfaceJSON& value, InterfaceContext& context) {
                  static_cast<Box&>(object).setContentView(context.buildAs<View>(value, "contentView"));
              });
}

void Box::setContentViewMargins(graphics::Size margins) {
    m_margins = margins;
    placeContent();
}

// The old view leaves the hierarchy before its reference is overwritten. Null just empties the
// box, and placeContent then does nothing.
void Box::setContentView(const Ref<View>& view) {
    if (m_contentView) m_contentView->removeFromSuperview();
    m_contentView = view;
    if (view) addSubview(view);
    placeContent();
}

// The base class runs first, so the margins decide the content view's final frame.
void Box::frameDidChange(graphics::Size oldSize) {
    View::frameDidChange(oldSize);
    placeContent();
}

void Box::placeContent() {
    if (!m_contentView) return;
    auto b = bounds();
    m_contentView->setFrame(b.insetBy(m_margins.width, m_margins.height));
}

} // namespace appkit
