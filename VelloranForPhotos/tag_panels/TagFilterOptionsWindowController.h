#pragma once

#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <ledgerine/tables/TagValueTableFilter.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>

namespace velloran {

// The sheet that edits one tag value table filter: a text the tag name must contain or match, the same
// for the value, and the value's edition and state. The host seeds it with setTagFilter(), shows it as a
// sheet and reads tagFilter() after response 1. The controls are read only when the user applies.
class TagFilterOptionsWindowController : public TouchBarWindowController {
    VL_OBJECT(TagFilterOptionsWindowController, TouchBarWindowController)
public:
    static constexpr const char* defaultNibName = "TagFilterOptionsWindow";
    static void registerOutlets(appkit::OutletTable& table);

    const ledgerine::TagValueTableFilter& tagFilter() const { return m_tagFilter; }
    // An equal filter changes nothing.
    void setTagFilter(const ledgerine::TagValueTableFilter& filter);

    bool canResetFilter() const { return true; }
    bool canCancelSheet() const { return true; }
    bool canValidateSheet() const { return true; }
    void resetFilter(const foundation::Ref<foundation::Object>& sender);
    void cancelSheet(const foundation::Ref<foundation::Object>& sender);
    void validateSheet(const foundation::Ref<foundation::Object>& sender);

protected:
    TagFilterOptionsWindowController();
    static void registerActions(foundation::ActionTable& table);
    void windowDidLoad() override;

    virtual void setupComponents();
    virtual void setupTouchBar();
    // Filter to controls.
    virtual void reloadComponents();
    // Controls to filter.
    virtual void saveComponents();
    virtual void startObservations() {}
    virtual void stopObservations() {}

private:
    appkit::Outlet<appkit::TextField> m_tagNameTextField;
    appkit::Outlet<appkit::PopUpButton> m_tagNameMatchPopUp;
    appkit::Outlet<appkit::TextField> m_tagValueTextField;
    appkit::Outlet<appkit::PopUpButton> m_tagValueMatchPopUp;
    appkit::Outlet<appkit::SegmentedControl> m_valueEditionSegmentControl;
    appkit::Outlet<appkit::SegmentedControl> m_valueStateSegmentControl;
    ledgerine::TagValueTableFilter m_tagFilter;
};

} // namespace velloran
