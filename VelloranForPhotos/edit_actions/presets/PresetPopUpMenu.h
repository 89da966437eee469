#pragma once

#include <ledgerine/Forward.h>

#include <quillet/Forward.h>

#include <appkit/Menu.h>

#include <foundation/Selector.h>

#include <functional>
#include <optional>
#include <vector>

namespace velloran {

// A menu of every preset of the shared preset manager, in one submenu per group or in one list as the
// user's setting says, between fixed items of its host. A chosen preset's item sends the host's action
// to its target; its tag finds the preset (presetItem(tag:)) until the next rebuild. The menu rebuilds
// itself on every change of a group or preset and of that setting; the host rebuilds it after changing
// its items, target or action.
class PresetPopUpMenu : public appkit::Menu {
    VL_OBJECT(PresetPopUpMenu, appkit::Menu)
public:
    const std::vector<foundation::Ref<ledgerine::PresetItem>>& presetItems() const { return m_presetItems; }
    const std::optional<std::vector<foundation::Ref<appkit::MenuItem>>>& topItems() const {
        return m_topItems;
    }
    void setTopItems(std::optional<std::vector<foundation::Ref<appkit::MenuItem>>> items) {
        m_topItems = std::move(items);
    }
    const std::optional<std::vector<foundation::Ref<appkit::MenuItem>>>& bottomItems() const {
        return m_bottomItems;
    }
    void setBottomItems(std::optional<std::vector<foundation::Ref<appkit::MenuItem>>> items) {
        m_bottomItems = std::move(items);
    }
    foundation::Ref<foundation::Object> applyPresetTarget() const { return m_applyPresetTarget.lock(); }
    void setApplyPresetTarget(const foundation::Ref<foundation::Object>& target) {
        m_applyPresetTarget = target;
    }
    const std::optional<foundation::Selector>& applyPresetAction() const { return m_applyPresetAction; }
    void setApplyPresetAction(std::optional<foundation::Selector> action) {
        m_applyPresetAction = std::move(action);
    }
    const std::function<void()>& reloadCompletion() const { return m_reloadCompletion; }
    void setReloadCompletion(std::function<void()> completion) { m_reloadCompletion = std::move(completion); }

    virtual void addSeparatorIfNeeded();
    virtual void addPresetMenuItems();
    // None for a tag no preset item has.
    virtual foundation::Ref<ledgerine::PresetItem> presetItem(long tag) const;
    virtual void reloadPresetItems();
    virtual const foundation::Ref<quillet::MultiNoteSubscriber>& presetDidChangeDataSubscriber();
    virtual const foundation::Ref<quillet::NoteSubscriber>& userSettingsDidSetKeySubscriber();

protected:
    PresetPopUpMenu() = default;
    explicit PresetPopUpMenu(std::string title) : appkit::Menu(std::move(title)) {}
    void didInit() override;
    void deinit() override;

private:
    std::vector<foundation::Ref<ledgerine::PresetItem>> m_presetItems;
    std::optional<std::vector<foundation::Ref<appkit::MenuItem>>> m_topItems;
    std::optional<std::vector<foundation::Ref<appkit::MenuItem>>> m_bottomItems;
    foundation::Weak<foundation::Object> m_applyPresetTarget;
    std::optional<foundation::Selector> m_applyPresetAction;
    std::function<void()> m_reloadCompletion;
    foundation::Ref<quillet::MultiNoteSubscriber> m_presetDidChangeDataSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_userSettingsDidSetKeySubscriber;
};

} // namespace velloran
