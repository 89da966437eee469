#pragma once

#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <ledgerine/Forward.h>

#include <quillet/Forward.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/Window.h>

namespace velloran {

// Base of the sheets that edit one property of a preset group or preset. The sheet shows the value of
// its item, follows changes of it made elsewhere while it is open, and writes the value into the item
// only on OK; saving the presets is its opener's business.
class PresetEditPropertyWindowController : public TouchBarWindowController, public appkit::WindowDelegate {
    VL_OBJECT(PresetEditPropertyWindowController, TouchBarWindowController)
public:
    static void registerOutlets(appkit::OutletTable& table);

    const foundation::Ref<appkit::Button>& cancelButton() const { return m_cancelButton.ifConnected(); }
    const foundation::Ref<appkit::Button>& validateButton() const { return m_validateButton.ifConnected(); }
    const foundation::Ref<foundation::Object>& item() const { return m_item; }
    void setItem(foundation::Ref<foundation::Object> item);
    foundation::Ref<ledgerine::PresetGroup> group() const;
    foundation::Ref<ledgerine::PresetItem> preset() const;

    virtual void setupComponents();
    virtual void setupTouchBar();
    virtual void reloadEditionComponents();
    virtual void reloadProfileComponents();
    virtual void reloadPropertyValue() {}
    virtual void savePropertyValue() {}
    virtual void groupDidChangeInfo(const foundation::Notification& note);
    virtual void presetDidChangeInfo(const foundation::Notification& note);
    virtual const foundation::Ref<quillet::NoteSubscriber>& groupDidChangeInfoSubscriber();
    virtual const foundation::Ref<quillet::NoteSubscriber>& presetDidChangeInfoSubscriber();
    virtual void startObservations();
    virtual void stopObservations();

    bool canCancelEdition() const { return true; }
    bool cancValidateEdition() const { return true; }
    void cancelEdition(const foundation::Ref<foundation::Object>& sender);
    void validateEdition(const foundation::Ref<foundation::Object>& sender);

protected:
    explicit PresetEditPropertyWindowController(const char* nibName) : TouchBarWindowController(nibName) {}
    // For the interface registry's description of the class only: the base has no interface file.
    PresetEditPropertyWindowController();
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;
    void deinit() override;
    void windowDidLoad() override;

private:
    appkit::Outlet<appkit::Button> m_cancelButton;
    appkit::Outlet<appkit::Button> m_validateButton;
    foundation::Ref<foundation::Object> m_item;
    foundation::Ref<quillet::NoteSubscriber> m_groupDidChangeInfoSubscriber;
    foundation::Ref<quillet::NoteSubscriber> m_presetDidChangeInfoSubscriber;
};

} // namespace velloran
