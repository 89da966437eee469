#pragma once

#include <appkit/Forward.h>
#include <appkit/Outlet.h>
#include <appkit/ViewController.h>

#include <string>

namespace velloran {

// A time offset as hours, minutes and seconds, in three integer fields, opened at the local zone's
// current offset from GMT. The host reads it as hhmmssValue(); the fields are neither validated nor
// normalised.
class GeotagsSyncViewController : public appkit::ViewController {
    VL_OBJECT(GeotagsSyncViewController, appkit::ViewController)
public:
    static constexpr const char* defaultNibName = "GeotagsSyncView";
    static void registerOutlets(appkit::OutletTable& table);

    // Fills the fields from the offset the current zone has now, summer time included.
    virtual void resetToLocalTimeOffset();
    // "%02li:%02li:%02li" of the three fields' integer values: 05:30:00, -3:-30:00.
    virtual std::string hhmmssValue() const;

protected:
    GeotagsSyncViewController() : GeotagsSyncViewController(defaultNibName) {}
    explicit GeotagsSyncViewController(std::string nibName) : appkit::ViewController(std::move(nibName)) {}
    void viewDidLoad() override;

private:
    appkit::Outlet<appkit::TextField> m_hhTextField;
    appkit::Outlet<appkit::TextField> m_mmTextField;
    appkit::Outlet<appkit::TextField> m_ssTextField;
};

} // namespace velloran
