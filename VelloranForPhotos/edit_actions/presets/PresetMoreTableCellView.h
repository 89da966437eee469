#pragma once

#include <VelloranForPhotos/kit/FileMoreTableCellView.h>

#include <ledgerine/Forward.h>

namespace velloran {

class PresetManagerInterfaceController;

// The ellipsis button of a group's or preset's row. The outline's menu entries reach this cell first
// through the responder chain, so they act on the row's own group or preset rather than on the selection.
class PresetMoreTableCellView : public FileMoreTableCellView {
    VL_OBJECT(PresetMoreTableCellView, FileMoreTableCellView)
public:
    static std::string columnIdentifier() { return "PresetMoreTableColumn"; }
    static std::string defaultIdentifier() { return "PresetMoreTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    // The preset manager window the cell is in; none in any other window.
    virtual foundation::Ref<PresetManagerInterfaceController> windowController() const;
    virtual foundation::Ref<ledgerine::PresetGroup> presetGroup() const;
    virtual foundation::Ref<ledgerine::PresetItem> presetItem() const;
    virtual bool canCreatePreset() const;
    virtual bool canDuplicateItem() const;
    virtual bool canDeleteItem() const;
    virtual void createPreset(const foundation::Ref<foundation::Object>& sender);
    virtual void duplicateItem(const foundation::Ref<foundation::Object>& sender);
    virtual void deleteItem(const foundation::Ref<foundation::Object>& sender);

protected:
    PresetMoreTableCellView() = default;
    explicit PresetMoreTableCellView(const graphics::Rect& frame) : FileMoreTableCellView(frame) {}
    static void registerActions(foundation::ActionTable& table);

private:
    foundation::Ref<foundation::Object> item() const;
};

} // namespace velloran
