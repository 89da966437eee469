/*
 * Connects four property names with the setters of VisualEffectView, through which a property
 * table can set the view's stored state.
 */
#include <appkit/VisualEffectView.h>

#include <appkit/PropertyTable.h>

namespace appkit {

void VisualEffectView::registerProperties(PropertyTable& table) {
    table.add("material", &VisualEffectView::setMaterial);
    table.add("blendingMode", &VisualEffectView::setBlendingMode);
    table.add("state", &VisualEffectView::setState);
    table.add("emphasized", &VisualEffectView::setEmphasized);
}

} // namespace appkit
