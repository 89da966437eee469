#pragma once

#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>

namespace velloran {

// The editor of Boolean tags: one pop-up whose item 0 is yes (true) and item 1 no (false), as the
// interface file gives them. The tag's converter reads and writes its own spellings of the two values.
class BooleanEditionViewController : public GenericEditionViewController {
    VL_OBJECT(BooleanEditionViewController, GenericEditionViewController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<appkit::PopUpButton>& valuePopUpButton() const {
        return m_valuePopUpButton.ifConnected();
    }
    const tagwright::TagItem* tagItem() const { return m_tagItem; }

    void resetComponents() override;
    void focusComponents() override;

    // 0 for true, 1 for false, -1 for anything else (and without a tag).
    int valueIndexFromString(const std::optional<std::string>& value) const;
    // The converter's text of the item's value; empty without a tag or for no item.
    std::string stringFromValueIndex(long index) const;

    // The pop-up's action: the user chose an item.
    void changeValue(const foundation::Ref<foundation::Object>& sender);

protected:
    explicit BooleanEditionViewController(const EditorClass& editorClass);
    static void registerActions(foundation::ActionTable& table);
    void loadTagValueSet(const ledgerine::ValueSet* valueSet) override;
    void loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) override;
    std::optional<std::string> editedStringValue() const override;

private:
    appkit::Outlet<appkit::PopUpButton> m_valuePopUpButton;
    const tagwright::TagItem* m_tagItem{nullptr};
};

} // namespace velloran
