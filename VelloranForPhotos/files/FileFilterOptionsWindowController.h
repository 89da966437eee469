#pragma once

#include <VelloranForPhotos/kit/MetadataFileFilter.h>
#include <VelloranForPhotos/kit/TouchBarWindowController.h>

#include <appkit/Forward.h>
#include <appkit/Outlet.h>

namespace velloran {

// The sheet that edits the file filter: a text and a match kind for the file name and for the tag
// values, and a choice of three for file edition, file media, GPS edition and GPS value. The host seeds
// it with setFileFilter(), shows it as a sheet and reads fileFilter() after response 1. The controls are
// read only when the user validates.
class FileFilterOptionsWindowController : public TouchBarWindowController {
    VL_OBJECT(FileFilterOptionsWindowController, TouchBarWindowController)
public:
    static constexpr const char* defaultNibName = "FileFilterOptionsWindow";
    static void registerOutlets(appkit::OutletTable& table);

    const MetadataFileFilter& fileFilter() const { return m_fileFilter; }
    // An equal filter changes nothing, so edits in the controls stay.
    void setFileFilter(const MetadataFileFilter& filter);

    virtual bool canResetFilter() const { return true; }
    virtual bool canCancelSheet() const { return true; }
    virtual bool canValidateSheet() const { return true; }
    // Only when the filter is not the default one already; the sheet stays open.
    void resetFilter(const foundation::Ref<foundation::Object>& sender);
    void cancelSheet(const foundation::Ref<foundation::Object>& sender);
    void validateSheet(const foundation::Ref<foundation::Object>& sender);

protected:
    FileFilterOptionsWindowController();
    static void registerActions(foundation::ActionTable& table);
    void windowDidLoad() override;

    virtual void setupComponents();
    virtual void setupTouchBar();
    // Filter to controls.
    virtual void reloadComponents();
    // Controls to filter.
    virtual void reloadFileFilter();
    virtual void startObservations() {}
    virtual void stopObservations() {}

private:
    appkit::Outlet<appkit::TextField> m_filenameTextField;
    appkit::Outlet<appkit::PopUpButton> m_filenameMatchPopUp;
    appkit::Outlet<appkit::SegmentedControl> m_fileEditionSegmentControl;
    appkit::Outlet<appkit::SegmentedControl> m_fileMediaSegmentControl;
    appkit::Outlet<appkit::TextField> m_tagValueTextField;
    appkit::Outlet<appkit::PopUpButton> m_tagValueMatchPopUp;
    appkit::Outlet<appkit::SegmentedControl> m_gpsEditionSegmentControl;
    appkit::Outlet<appkit::SegmentedControl> m_gpsValueSegmentControl;
    MetadataFileFilter m_fileFilter;
};

} // namespace velloran
