#pragma once

#include <VelloranForPhotos/editors/keywords/KeywordManagerInterfaceController.h>
#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <ledgerine/Forward.h>

#include <quillet/Forward.h>

#include <veilcraft/Forward.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/Window.h>

#include <foundation/Forward.h>

#include <functional>
#include <string>
#include <vector>

namespace velloran {

class KeywordEditItemWindowController;
class KeywordOutlineViewController;

// The window that manages the keyword hierarchy of the shared keyword manager: the keyword outline,
// keywords made, edited and deleted through the keyword sheet, and keyword text files imported and
// exported on a background queue behind a progress overlay. One window serves the process (shared()).
//
// Changes made here are saved once, when the window closes or stops being key or main; a save that
// fails leaves them marked, so the next occasion tries again. Files are read and written off the main
// thread, but the keywords never are: an export writes a copy of the tree made on the main thread, and
// an import hands over keywords that are complete before any observer can see them.
class KeywordManagerWindowController : public TouchBarWindowController,
                                       public appkit::WindowDelegate,
                                       public KeywordManagerInterfaceController {
    VL_OBJECT(KeywordManagerWindowController, TouchBarWindowController)
public:
    static constexpr const char* defaultNibName = "KeywordManagerWindow";
    static constexpr double placeholderAnimationDuration = 0.3;
    static void registerOutlets(appkit::OutletTable& table);

    static const foundation::Ref<KeywordManagerWindowController>& shared();

    virtual const foundation::Ref<KeywordOutlineViewController>& outlineViewController();
    virtual const foundation::Ref<veilcraft::ProgressOverlay>& progressOverlay();
    const foundation::Ref<KeywordEditItemWindowController>& editItemWindowController() const {
        return m_editItemWindowController;
    }
    bool isEditingKeywordItem() const override { return m_editItemWindowController != nullptr; }
    const foundation::Ref<quillet::DynamicToolbar>& dynamicToolbar() const { return m_dynamicToolbar; }
    bool itemsShouldBeSaved() const { return m_itemsShouldBeSaved; }

    virtual void setupWindowComponents();
    virtual void setupToolbarItems();
    virtual void reloadComponents();
    virtual void beginKeywordImport(const foundation::URL& url);
    virtual void beginKeywordExport(const foundation::URL& url);
    virtual bool canPerformEditKeywordItem(const foundation::Ref<ledgerine::KeywordItem>& item) const;
    virtual bool canPerformCreateKeywordItem(const foundation::Ref<ledgerine::KeywordItem>& parent) const;
    virtual bool canPerformDeleteKeywordItem(const foundation::Ref<ledgerine::KeywordItem>& item) const;
    void performEditKeywordItem(const foundation::Ref<ledgerine::KeywordItem>& item) override;
    // Opens the sheet on a new keyword; validated, it becomes the parent's last child (none: the last
    // top-level keyword).
    void performCreateKeywordItem(const foundation::Ref<ledgerine::KeywordItem>& parent) override;
    void performDeleteKeywordItem(const foundation::Ref<ledgerine::KeywordItem>& item) override;
    virtual const foundation::Ref<quillet::NoteSubscriber>& managerDidChangeItemsSubscriber();
    virtual void startObservations();
    virtual void stopObservations();

    bool canCreateKeyword() const { return true; }
    bool canEditKeyword() const;
    bool canDeleteKeywords() const;
    bool canImportKeywords() const { return true; }
    bool canExportKeywords() const;
    void createKeyword(const foundation::Ref<foundation::Object>& sender);
    void editKeyword(const foundation::Ref<foundation::Object>& sender);
    void deleteKeywords(const foundation::Ref<foundation::Object>& sender) override;
    void importKeywords(const foundation::Ref<foundation::Object>& sender);
    void exportKeywords(const foundation::Ref<foundation::Object>& sender);

    void windowWillClose(appkit::Window& window) override;
    void windowDidResignMain(appkit::Window& window) override;
    void windowDidResignKey(appkit::Window& window) override;

protected:
    KeywordManagerWindowController() : TouchBarWindowController(defaultNibName) {}
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;
    void deinit() override;
    void windowDidLoad() override;

private:
    struct AlertKeys {
        const char* messageText;
        const char* informativeText;
        const char* okButton;
    };
    static void readKeywordFile(const foundation::URL& url,
                                const foundation::Weak<KeywordManagerWindowController>& controller,
                                const foundation::Ref<ledgerine::KeywordManager>& manager);
    static void writeKeywordFile(const foundation::URL& url,
                                 const foundation::Ref<ledgerine::KeywordItem>& item,
                                 const foundation::Weak<KeywordManagerWindowController>& controller);
    void appendImportedKeywords(const foundation::Ref<ledgerine::KeywordManager>& manager,
                                const std::vector<foundation::Ref<ledgerine::KeywordItem>>& items);
    void showKeywordFileError(const AlertKeys& keys, const foundation::Error& error);
    // Opens the sheet on the keyword; the completion gets the sheet's response.
    void beginEditSheet(const foundation::Ref<ledgerine::KeywordItem>& item,
                        std::function<void(appkit::ModalResponse)> completion);
    void saveItemsIfNeeded();

    appkit::Outlet<appkit::Menu> m_toolbarItemFileMenu;
    appkit::Outlet<appkit::View> m_placeholderView;
    appkit::Outlet<appkit::View> m_mainContainerView;
    foundation::Ref<KeywordOutlineViewController> m_outlineViewController;
    foundation::Ref<veilcraft::ProgressOverlay> m_progressOverlay;
    foundation::Ref<KeywordEditItemWindowController> m_editItemWindowController;
    foundation::Ref<quillet::DynamicToolbar> m_dynamicToolbar;
    bool m_itemsShouldBeSaved{false};
    foundation::Ref<quillet::NoteSubscriber> m_managerDidChangeItemsSubscriber;
};

} // namespace velloran
