#pragma once

#include <VelloranForPhotos/editors/GenericEditionViewController.h>

#include <appkit/Outlet.h>
#include <appkit/TextView.h>

#include <foundation/Forward.h>

namespace velloran {

class PlaceholderTextView;

// The editor of string tags and of tags that hold a sequence of other values: one multi-line text view
// with a placeholder. The tag's converter turns the stored string into the text shown and the text back
// into the string stored. Typing and undoing go to the editor's own undo manager, never to the host
// window's.
class TextEditionViewController : public GenericEditionViewController, public appkit::TextViewDelegate {
    VL_OBJECT(TextEditionViewController, GenericEditionViewController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<PlaceholderTextView>& customValueTextView() const {
        return m_customValueTextView.ifConnected();
    }
    const foundation::Ref<foundation::UndoManager>& localEditionUndoManager() const {
        return m_localEditionUndoManager;
    }
    const tagwright::TagItem* tagItem() const { return m_tagItem; }

    void setupComponents() override;
    void resetComponents() override;
    void focusComponents() override;

    foundation::Ref<foundation::UndoManager> undoManagerForTextView(appkit::TextView& textView) override;
    void textDidChange(appkit::TextView& textView) override;
    // What the tag cannot hold is refused as it comes, with the words a write would refuse it with.
    std::optional<std::string> pasteRefusal(appkit::TextView& textView, foundation::Range range,
                                            const std::string& text) override;

protected:
    explicit TextEditionViewController(const EditorClass& editorClass);
    void loadTagValueSet(const ledgerine::ValueSet* valueSet) override;
    void loadPresetRowValue(const ledgerine::PresetEditionTableRowValue* rowValue) override;
    std::optional<std::string> editedStringValue() const override;

private:
    // The converter's text of a stored string; empty when it gives none.
    std::string shownText(const std::string& value) const;

    appkit::Outlet<PlaceholderTextView> m_customValueTextView;
    foundation::Ref<foundation::UndoManager> m_localEditionUndoManager;
    const tagwright::TagItem* m_tagItem{nullptr};
};

} // namespace velloran
