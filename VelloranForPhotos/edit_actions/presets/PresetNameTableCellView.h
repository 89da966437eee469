/*
 * Declares a text cell that adds a leading symbol button and two change subscribers to the plain
 * file text cell. The row's group or preset is looked up on demand, while the button and
 * subscribers are held by the cell and made when their accessors are first called. The observation
 * overrides switch the subscribers on and off, and deinit() switches them off before the base
 * class tears down.
 */
#pragma once

#include <VelloranForPhotos/kit/FileTextTableCellView.h>

#include <ledgerine/Forward.h>

#include <quillet/Forward.h>

namespace velloran {

// The name of a group or preset in the groups outline, behind a folder or bolt symbol; it follows the
// renames of its own group or preset.
class PresetNameTableCellView : public FileTextTableCellView {
    VL_OBJECT(PresetNameTableCellView, FileTextTableCellView)
public:
    static std::string columnIdentifier() { return "PresetNameTableColumn"; }
    static std::string defaultIdentifier() { return "PresetNameTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    // Works from the current object value; reloadComponentValue() asks for the group first and for
    // the preset if there is no group.
    virtual foundation::Ref<ledgerine::PresetGroup> presetGroup() const;
    virtual foundation::Ref<ledgerine::PresetItem> presetItem() const;
    virtual const foundation::Ref<appkit::Button>& leadingButton();
    virtual const foundation::Ref<quillet::NoteSubscriber>& presetGroupDidChangeInfoSubscriber();
    virtual const foundation::Ref<quillet::NoteSubscriber>& presetItemDidChangeInfoSubcriber();

    void addComponentsToView() override;
    void reloadComponentValue() override;
    void startObservations() override;
    void stopObservations() override;

protected:
    PresetNameTableCellView() = default;
    explicit PresetNameTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}
    void deinit() override;

private:
    // This field and the two below stay null until their accessor is called, so code that reads
    // them directly has to test for null.
    foundation::Ref<appkit::Button> m_leadingButton;
    foundation::Ref<quillet::NoteSubscriber> m_presetGroupDidChangeInfoSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_presetItemDidChangeInfoSubcriber;
};

} // namespace velloran
