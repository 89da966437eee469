#pragma once

#include <VelloranForPhotos/kit/FileTextTableCellView.h>

#include <quillet/Forward.h>

#include <appkit/TextField.h>

namespace velloran {

// The editable name of a favourite place. It follows its item's name changes, so a rename in one window
// shows in every window, and stores the edited name when editing ends.
class LocationItemNameTableCellView : public FileTextTableCellView, public appkit::TextFieldDelegate {
    VL_OBJECT(LocationItemNameTableCellView, FileTextTableCellView)
public:
    static std::string columnIdentifier() { return "LocationItemNameTableColumn"; }
    static std::string defaultIdentifier() { return "LocationItemNameTableCellView"; }
    std::string classColumnIdentifier() const override { return columnIdentifier(); }
    std::string classDefaultIdentifier() const override { return defaultIdentifier(); }

    virtual const foundation::Ref<quillet::NoteSubscriber>& itemDidChangeInfoSubscriber();
    virtual void focusTextField();

    void startObservations() override;
    void stopObservations() override;
    void addComponentsToView() override;
    void reloadComponentValue() override;

    void controlTextDidEndEditing(appkit::TextField& field, appkit::TextMovement movement) override;

protected:
    LocationItemNameTableCellView() = default;
    explicit LocationItemNameTableCellView(const graphics::Rect& frame) : FileTextTableCellView(frame) {}
    void deinit() override;

private:
    foundation::Ref<quillet::NoteSubscriber> m_itemDidChangeInfoSubscriber;
};

} // namespace velloran
