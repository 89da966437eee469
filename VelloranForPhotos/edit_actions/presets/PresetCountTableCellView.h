/*
 * Declares the table cell that counts a preset's entries. The cell's object value is either a
 * group or a preset, and the typed accessors, the reload and the notice handlers all work from
 * that one value, so nothing about the row is stored twice.
 */
#pragma once

#include <VelloranForPhotos/kit/FileTextTableCellView.h>

#include <ledgerine/Forward.h>

#include <quillet/Forward.h>

namespace velloran {

// How many entries a preset has; a group's row stays empty. It follows its own preset's entries.
class PresetCountTableCellView : public FileTextTableCellView {
    VL_OBJECT(PresetCountTableCellView, FileTextTableCellView)
public:
    static std::string columnIdentifier() { return "PresetCountTableColumn"; }
    static std::string defaultIdentifier() { return "PresetCountTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    // Read from the object value at each call; null when the row holds something else, so a
    // preset's row has no group here.
    virtual foundation::Ref<ledgerine::PresetGroup> presetGroup() const;
    virtual foundation::Ref<ledgerine::PresetItem> presetItem() const;
    // Creates the subscriber on the first call and returns the same one afterwards; it hears
    // nothing until startObservations() starts it.
    virtual const foundation::Ref<quillet::NoteSubscriber>& presetGroupDidChangePresetsSubscriber();
    virtual const foundation::Ref<quillet::NoteSubscriber>& presetItemDidChangeEntriesSubcriber();

    void reloadComponentValue() override;
    void startObservations() override;
    void stopObservations() override;

protected:
    PresetCountTableCellView() = default;
    explicit PresetCountTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}
    void deinit() override;

private:
    // Null until first asked for, which stopObservations() has to allow for.
    foundation::Ref<quillet::NoteSubscriber> m_presetGroupDidChangePresetsSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_presetItemDidChangeEntriesSubcriber;
};

} // namespace velloran
