/*
 * Checks the hours, minutes and seconds fields that hold a time offset, and the text the
 * controller builds from them. The fixture pins the current date and saves TZ; a test then sets
 * its zone before the view is made, because the fields are filled from the local offset on
 * opening. After that the fields decide the text, until resetToLocalTimeOffset() fills them again.
 */
#include <VelloranForPhotos/files/GeotagsSyncViewController.h>

#include "FileSheetTestSupport.h"

#include <appkit/TextField.h>

#include <foundation/Date.h>

#include <cstdlib>
#include <optional>

using foundation::make;
using foundation::Ref;
using velloran::GeotagsSyncViewController;

namespace {

// $TZ for the test's length, given back afterwards.
class GeotagsSyncTest : public filesheets_test::FileSheetTest {
protected:
    void SetUp() override {
        FileSheetTest::SetUp();
        if (const char* tz = std::getenv("TZ")) savedTZ = tz;
        // A winter date: no zone of the table is in summer time then.
        foundation::Date::setNowForTesting(
            foundation::Date::fromTimeIntervalSince1970(1767225600)); // 2026-01-01
    }
    void TearDown() override {
        foundation::Date::setNowForTesting(std::nullopt);
        // A TZ that wasn't set is removed again, not left with the zone of the last case. The base
        // fixture goes last, in the reverse order of SetUp().
        if (savedTZ)
            setenv("TZ", savedTZ->c_str(), 1);
        else
            unsetenv("TZ");
        FileSheetTest::TearDown();
    }
    void open() {
        controller = make<GeotagsSyncViewController>();
        sheet = appkit::Window::withContentViewController(controller);
        sheet->makeKeyAndOrderFront();
        fields = {viewIn<appkit::TextField>("hours"), viewIn<appkit::TextField>("minutes"),
                  viewIn<appkit::TextField>("seconds")};
    }

    std::optional<std::string> savedTZ;
    Ref<GeotagsSyncViewController> controller;
    std::array<Ref<appkit::TextField>, 3> fields;
};

TEST_F(GeotagsSyncTest, theViewOpensAtTheLocalOffset) {
    struct Case {
        const char* tz;
        std::array<long, 3> fields;
        const char* value;
    };
    const Case cases[] = {
        {"Asia/Kolkata", {5, 30, 0}, "05:30:00"},
        // West of GMT every non-zero field is negative.
        {"GMT-03:30", {-3, -30, 0}, "-3:-30:00"},
        {"UTC", {0, 0, 0}, "00:00:00"},
        {"Pacific/Kiritimati", {14, 0, 0}, "14:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        open();
        for (std::size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(fields[i]->integerValue(), c.fields[i]) << i;
        // Each part is padded to two characters with the sign counted: 5 gives "05", but -3 gives
        // "-3".
        EXPECT_EQ(controller->hhmmssValue(), c.value);
    }
}

TEST_F(GeotagsSyncTest, typedValuesPassAsTheyAre) {
    setenv("TZ", "UTC", 1);
    open();
    struct Case {
        std::array<const char*, 3> typed;
        const char* value;
    };
    // Nothing is carried or limited: 75 minutes don't become an hour and 15, and 120 seconds keep
    // their three digits.
    const Case cases[] = {
        {{"7", "5", "9"}, "07:05:09"},
        {{"1", "75", "0"}, "01:75:00"},
        {{"-2", "0", "120"}, "-2:00:120"},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            ASSERT_TRUE(driver().type(fields[i], c.typed[i]));
        EXPECT_EQ(controller->hhmmssValue(), c.value);
    }
    // The view was opened under UTC, so 05:30 can only come from the reset reading the zone anew.
    setenv("TZ", "Asia/Kolkata", 1);
    controller->resetToLocalTimeOffset();
    EXPECT_EQ(controller->hhmmssValue(), "05:30:00");
}

} // namespace
