/*
 * Defines the sets of values the settings can take and the text each value is saved as. Every enum
 * has a StringRawValues table at the end that pairs its cases with their raw text, and quillet's
 * generic functions work from these tables, so no parsing is written here. A choice can thus have
 * three forms: the case used in code, the raw text that is saved and the description that is
 * shown. A new case has to be added to the enum, to its table and to any function that switches
 * over the type.
 */
#pragma once

#include <quillet/RawRepresentable.h>

#include <foundation/DateFormatter.h>

#include <ledgerine/values/Coordinate.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The choices of the settings. Their raw values are what the settings store, so they never change; case
// order is the order of allCases. `short` and `long` are C++ keywords and are spelt `short_` and `long_`.
//
// Raw values, case lists and parsing come from quillet: quillet::rawValue(choice),
// quillet::fromRawValue<Choice>(text), quillet::allCases<Choice>().
namespace velloran {

// Saved by raw text and not by number, so swapping these two cases wouldn't change how a saved
// setting is read.
enum class EditionSidebarState { enabled, disabled };
enum class NotificationGeneralUserChoice { noNotification, allNotifications };
// This enum and the time styles depend on their numbers, because style() casts them straight to
// the formatter's style. none has to stay 0, short_ 1, medium 2, long_ 3 and full 4, so a new case
// can't go in between.
enum class DateStyleGeneralUserChoice { none, short_, medium, long_, full };
enum class TimeStyleGeneralUserChoice { none, short_, medium, long_, full };
// The case names are the raw texts without their spaces, points and signs, after the word format:
// formatPreDDMMmmm belongs to the text made of Pre, DD, MM and .mmm.
enum class GPSFormatGeneralUserChoice {
    formatDDdddddd,
    formatPreDDdddddd,
    formatPreDDMMmmm,
    formatPreDDMMSSs,
    formatPostDDdddddd,
    formatPostDDMMmmm,
    formatPostDDMMSSs,
    formatISO6709,
};
enum class PresetGroupsGeneralUserChoice { showGroups, hideGroups };
enum class CorrectionsEditionUserChoice { noCorrection, fixInvalidOffsets };
enum class ErrorsBehaviorEditionUserChoice { stop, ignore };
enum class IPTCCharSetEditionUserChoice { none, utf8 };
// This enum and TagViewModeUserChoice get raw texts below but no localizedDescription() overload
// in this header.
enum class FileViewModeUserChoice { list, grid };
enum class TagViewModeUserChoice { list, map };

// The localized text of each choice (a strings-table key per case). A GPS format is described by its own
// raw value, which is already what the user reads.
std::string localizedDescription(EditionSidebarState choice);
std::string localizedDescription(NotificationGeneralUserChoice choice);
std::string localizedDescription(DateStyleGeneralUserChoice choice);
std::string localizedDescription(TimeStyleGeneralUserChoice choice);
std::string localizedDescription(GPSFormatGeneralUserChoice choice);
std::string localizedDescription(PresetGroupsGeneralUserChoice choice);
std::string localizedDescription(CorrectionsEditionUserChoice choice);
std::string localizedDescription(ErrorsBehaviorEditionUserChoice choice);
std::string localizedDescription(IPTCCharSetEditionUserChoice choice);

// The date formatter style with the case's number (none 0 ... full 4).
foundation::DateFormatter::Style style(DateStyleGeneralUserChoice choice);
foundation::DateFormatter::Style style(TimeStyleGeneralUserChoice choice);

// The coordinate written in the chosen format; the empty text without a coordinate.
std::string format(GPSFormatGeneralUserChoice choice, const std::optional<ledgerine::Coordinate>& coordinate);

} // namespace velloran

// In each row the raw text comes first and the case second. The explicit std::string_view fixes
// the type of the pair, since a bare literal would be deduced as const char*. std::array takes its
// length from the rows, so a new row needs no count. The specialisation has to be declared before
// code uses the raw values of the type.
template <> struct quillet::StringRawValues<velloran::EditionSidebarState> {
    static constexpr std::array table{
        std::pair{std::string_view("enabled"), velloran::EditionSidebarState::enabled},
        std::pair{std::string_view("disabled"), velloran::EditionSidebarState::disabled},
    };
};

// The raw texts use underscores where the case names use capitals: "no_notification" stands for
// noNotification. They are written out by hand, so renaming a case in code doesn't touch saved
// settings.
template <> struct quillet::StringRawValues<velloran::NotificationGeneralUserChoice> {
    static constexpr std::array table{
        std::pair{std::string_view("no_notification"),
                  velloran::NotificationGeneralUserChoice::noNotification},
        std::pair{std::string_view("all_notifications"),
                  velloran::NotificationGeneralUserChoice::allNotifications},
    };
};

template <> struct quillet::StringRawValues<velloran::DateStyleGeneralUserChoice> {
    // The trailing underscore of short_ and long_ stays out of the saved text, which is plain
    // "short" or "long".
    static constexpr std::array table{
        std::pair{std::string_view("none"), velloran::DateStyleGeneralUserChoice::none},
        std::pair{std::string_view("short"), velloran::DateStyleGeneralUserChoice::short_},
        std::pair{std::string_view("medium"), velloran::DateStyleGeneralUserChoice::medium},
        std::pair{std::string_view("long"), velloran::DateStyleGeneralUserChoice::long_},
        std::pair{std::string_view("full"), velloran::DateStyleGeneralUserChoice::full},
    };
};

// The same five texts as for the date styles; they don't clash, because each enum type has a table
// of its own.
template <> struct quillet::StringRawValues<velloran::TimeStyleGeneralUserChoice> {
    static constexpr std::array table{
        std::pair{std::string_view("none"), velloran::TimeStyleGeneralUserChoice::none},
        std::pair{std::string_view("short"), velloran::TimeStyleGeneralUserChoice::short_},
        std::pair{std::string_view("medium"), velloran::TimeStyleGeneralUserChoice::medium},
        std::pair{std::string_view("long"), velloran::TimeStyleGeneralUserChoice::long_},
        std::pair{std::string_view("full"), velloran::TimeStyleGeneralUserChoice::full},
    };
};

template <> struct quillet::StringRawValues<velloran::GPSFormatGeneralUserChoice> {
    static constexpr std::array table{
        std::pair{std::string_view("DD.dddddd\u00B0"), velloran::GPSFormatGeneralUserChoice::formatDDdddddd},
        std::pair{std::string_view("Pre DD.dddddd\u00B0"),
                  velloran::GPSFormatGeneralUserChoice::formatPreDDdddddd},
        std::pair{std::string_view("Pre DD\u00B0MM.mmm\u2019"),
                  velloran::GPSFormatGeneralUserChoice::formatPreDDMMmmm},
        std::pair{std::string_view("Pre DD\u00B0MM\u2019SS.s"),
                  velloran::GPSFormatGeneralUserChoice::formatPreDDMMSSs},
        std::pair{std::string_view("Post DD.dddddd\u00B0"),
                  velloran::GPSFormatGeneralUserChoice::formatPostDDdddddd},
        std::pair{std::string_view("Post DD\u00B0MM.mmm\u2019"),
                  velloran::GPSFormatGeneralUserChoice::formatPostDDMMmmm},
        std::pair{std::string_view("Post DD\u00B0MM\u2019SS.s"),
                  velloran::GPSFormatGeneralUserChoice::formatPostDDMMSSs},
        std::pair{std::string_view("ISO6709"), velloran::GPSFormatGeneralUserChoice::formatISO6709},
    };
};

template <> struct quillet::StringRawValues<velloran::PresetGroupsGeneralUserChoice> {
    static constexpr std::array table{
        std::pair{std::string_view("show_groups"), velloran::PresetGroupsGeneralUserChoice::showGroups},
        std::pair{std::string_view("hide_groups"), velloran::PresetGroupsGeneralUserChoice::hideGroups},
    };
};

template <> struct quillet::StringRawValues<velloran::CorrectionsEditionUserChoice> {
    static constexpr std::array table{
        std::pair{std::string_view("no_correction"), velloran::CorrectionsEditionUserChoice::noCorrection},
        std::pair{std::string_view("fix_invalid_offsets"),
                  velloran::CorrectionsEditionUserChoice::fixInvalidOffsets},
    };
};

template <> struct quillet::StringRawValues<velloran::ErrorsBehaviorEditionUserChoice> {
    static constexpr std::array table{
        std::pair{std::string_view("stop"), velloran::ErrorsBehaviorEditionUserChoice::stop},
        std::pair{std::string_view("ignore"), velloran::ErrorsBehaviorEditionUserChoice::ignore},
    };
};

template <> struct quillet::StringRawValues<velloran::IPTCCharSetEditionUserChoice> {
    static constexpr std::array table{
        std::pair{std::string_view("none"), velloran::IPTCCharSetEditionUserChoice::none},
        std::pair{std::string_view("utf8"), velloran::IPTCCharSetEditionUserChoice::utf8},
    };
};

// The text "list" also appears in the tag view's table below, where it stands for that type's own
// case.
template <> struct quillet::StringRawValues<velloran::FileViewModeUserChoice> {
    static constexpr std::array table{
        std::pair{std::string_view("list"), velloran::FileViewModeUserChoice::list},
        std::pair{std::string_view("grid"), velloran::FileViewModeUserChoice::grid},
    };
};

template <> struct quillet::StringRawValues<velloran::TagViewModeUserChoice> {
    static constexpr std::array table{
        std::pair{std::string_view("list"), velloran::TagViewModeUserChoice::list},
        std::pair{std::string_view("map"), velloran::TagViewModeUserChoice::map},
    };
};
