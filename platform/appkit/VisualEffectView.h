/*
 * Holds the appearance settings of a background view: a material, a blending mode, an activity
 * state and an emphasis flag. The setters only store what they are given and the getters return
 * it, so a change here triggers no redraw. A new view has the windowBackground material, blends
 * behind the window and follows the window's active state.
 */
#pragma once

#include <appkit/View.h>

namespace appkit {

// The numbers are explicit and have gaps, so a new entry needs its own value and reordering the
// list changes nothing.
enum class VisualEffectMaterial : int {
    titlebar = 3,
    selection = 4,
    menu = 5,
    popover = 6,
    sidebar = 7,
    headerView = 10,
    sheet = 11,
    windowBackground = 12,
    hudWindow = 13,
    fullScreenUI = 15,
    toolTip = 17,
    contentBackground = 18,
    underWindowBackground = 21,
    underPageBackground = 22
};
enum class VisualEffectBlendingMode : int { behindWindow = 0, withinWindow = 1 };
enum class VisualEffectState : int { followsWindowActiveState = 0, active = 1, inactive = 2 };

// A background material: stored state only.
class VisualEffectView : public View {
    VL_OBJECT(VisualEffectView, View)
public:
    static void registerProperties(PropertyTable& table);

    VisualEffectMaterial material() const { return m_material; }
    void setMaterial(VisualEffectMaterial material) { m_material = material; }
    VisualEffectBlendingMode blendingMode() const { return m_blending; }
    void setBlendingMode(VisualEffectBlendingMode mode) { m_blending = mode; }
    VisualEffectState state() const { return m_state; }
    void setState(VisualEffectState state) { m_state = state; }
    bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool flag) { m_emphasized = flag; }

protected:
    VisualEffectView() = default;

private:
    VisualEffectMaterial m_material{VisualEffectMaterial::windowBackground};
    VisualEffectBlendingMode m_blending{VisualEffectBlendingMode::behindWindow};
    VisualEffectState m_state{VisualEffectState::followsWindowActiveState};
    bool m_emphasized{false};
};

} // namespace appkit
