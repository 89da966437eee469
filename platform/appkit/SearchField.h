#pragma once

#include <appkit/TextField.h>

#include <string>
#include <vector>

namespace appkit {

// Tags of the search menu template's items, as the platform reads them: the title shown above the
// recent searches, the place of the recent searches, the clear item, the item shown when there are none.
namespace searchFieldMenuTag {
inline constexpr long recentsTitle = 1000;
inline constexpr long recents = 1001;
inline constexpr long clearRecents = 1002;
inline constexpr long noRecents = 1003;
} // namespace searchFieldMenuTag

// A text field for searching. It searches as the person types: each change of the text sends the
// action, unless the field sends only whole search strings, which Return sends (Return sends it
// always). With a recents autosave name, every search sent by Return is remembered in the standard
// user defaults under that name, newest first, and the search menu built from the template shows them.
class SearchField : public TextField {
    VL_OBJECT(SearchField, TextField)
public:
    static void registerProperties(PropertyTable& table);

    const std::string& recentsAutosaveName() const { return m_autosaveName; }
    // Reads the recents stored under the name.
    void setRecentsAutosaveName(std::string name);
    const std::vector<std::string>& recentSearches() const { return m_recents; }
    void setRecentSearches(std::vector<std::string> searches);
    int maximumRecents() const { return m_maximumRecents; }
    void setMaximumRecents(int count) { m_maximumRecents = count; }
    Ref<Menu> searchMenuTemplate() const { return m_menuTemplate; }
    void setSearchMenuTemplate(const Ref<Menu>& menu) { m_menuTemplate = menu; }
    // The menu the user sees: the template with the recents filled in where its tags say.
    Ref<Menu> searchMenu();
    bool sendsSearchStringImmediately() const { return m_sendsImmediately; }
    void setSendsSearchStringImmediately(bool flag) { m_sendsImmediately = flag; }
    bool sendsWholeSearchString() const { return m_sendsWhole; }
    void setSendsWholeSearchString(bool flag) { m_sendsWhole = flag; }

    // The cancel button: clears the text and sends the action.
    void cancelSearch();
    void clearRecents(const Ref<foundation::Object>& sender = nullptr);
    void selectRecentSearch(const Ref<foundation::Object>& sender);

    void fieldEditorDidCancel() override;
    void fieldEditorTextDidChange() override;
    void draw(graphics::GraphicsContext& context, const graphics::Rect& dirtyRect) override;
    // One line, in the middle of the room beside the magnifier.
    TextView::Layout editingLayout() const override;

protected:
    SearchField() = default;
    explicit SearchField(const graphics::Rect& frame) : TextField(frame) {}
    static void registerActions(foundation::ActionTable& table);
    void didCommitByReturn() override;

private:
    void rememberSearch(const std::string& text);
    void saveRecents();

    std::string m_autosaveName;
    std::vector<std::string> m_recents;
    int m_maximumRecents{10};
    Ref<Menu> m_menuTemplate;
    bool m_sendsImmediately{false};
    bool m_sendsWhole{false};
};

} // namespace appkit
