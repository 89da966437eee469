/*
 * Turns the settings' choices into what the user sees: a described choice becomes a strings-table
 * key and then localized text, a date or time style becomes the formatter's own style, and a GPS
 * format selects the writer call for a coordinate. The overloads are told apart by the enum type
 * alone, so the same case name, such as none, gives a different key for each type. Nothing here
 * keeps state between calls.
 */
#include <VelloranForPhotos/kit/UserChoices.h>

#include <VelloranForPhotos/kit/TextLocalizer.h>

#include <ledgerine/values/CoordinateWriter.h>

namespace velloran {

namespace {

// The strings-table key of each described choice.
std::string_view descriptionKey(EditionSidebarState choice) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a case is added. The same holds for the switches below.
    switch (choice) {
    case EditionSidebarState::enabled:
        return "GeneralUserChoiceEnableEditionSidebar";
    case EditionSidebarState::disabled:
        return "GeneralUserChoiceDisableEditionSidebar";
    }
    // Reached only when the value matches no enumerator, for instance after a cast from an unknown
    // number; the key is then empty.
    return {};
}

std::string_view descriptionKey(NotificationGeneralUserChoice choice) {
    switch (choice) {
    case NotificationGeneralUserChoice::noNotification:
        return "GeneralUserChoiceNoNotification";
    case NotificationGeneralUserChoice::allNotifications:
        return "GeneralUserChoiceAllNotifications";
    }
    return {};
}

std::string_view descriptionKey(DateStyleGeneralUserChoice choice) {
    switch (choice) {
    case DateStyleGeneralUserChoice::none:
        return "GeneralUserChoiceDateStyleNone";
    case DateStyleGeneralUserChoice::short_:
        return "GeneralUserChoiceDateStyleShort";
    case DateStyleGeneralUserChoice::medium:
        return "GeneralUserChoiceDateStyleMedium";
    case DateStyleGeneralUserChoice::long_:
        return "GeneralUserChoiceDateStyleLong";
    case DateStyleGeneralUserChoice::full:
        return "GeneralUserChoiceDateStyleFull";
    }
    return {};
}

std::string_view descriptionKey(TimeStyleGeneralUserChoice choice) {
    switch (choice) {
    case TimeStyleGeneralUserChoice::none:
        return "GeneralUserChoiceTimeStyleNone";
    case TimeStyleGeneralUserChoice::short_:
        return "GeneralUserChoiceTimeStyleShort";
    case TimeStyleGeneralUserChoice::medium:
        return "GeneralUserChoiceTimeStyleMedium";
    case TimeStyleGeneralUserChoice::long_:
        return "GeneralUserChoiceTimeStyleLong";
    case TimeStyleGeneralUserChoice::full:
        return "GeneralUserChoiceTimeStyleFull";
    }
    return {};
}

std::string_view descriptionKey(PresetGroupsGeneralUserChoice choice) {
    switch (choice) {
    case PresetGroupsGeneralUserChoice::showGroups:
        return "GeneralUserChoicePresetGroupsShow";
    case PresetGroupsGeneralUserChoice::hideGroups:
        return "GeneralUserChoicePresetGroupsHide";
    }
    return {};
}

std::string_view descriptionKey(CorrectionsEditionUserChoice choice) {
    switch (choice) {
    case CorrectionsEditionUserChoice::noCorrection:
        return "EditionUserChoiceCorrectionsNone";
    case CorrectionsEditionUserChoice::fixInvalidOffsets:
        return "EditionUserChoiceCorrectionsFix";
    }
    return {};
}

std::string_view descriptionKey(ErrorsBehaviorEditionUserChoice choice) {
    switch (choice) {
    case ErrorsBehaviorEditionUserChoice::stop:
        return "EditionUserChoiceErrorsBehaviorStop";
    case ErrorsBehaviorEditionUserChoice::ignore:
        // The key ends in Continue although the case is ignore and is saved as "ignore". Keys are
        // matched by their exact text, so this one can't be derived from the case name.
        return "EditionUserChoiceErrorsBehaviorContinue";
    }
    return {};
}

std::string_view descriptionKey(IPTCCharSetEditionUserChoice choice) {
    switch (choice) {
    case IPTCCharSetEditionUserChoice::none:
        // Both keys of this type carry Errors in the middle, unlike the setting's own name,
        // EditionUserChoiceIPTCCharSet. The strings table has to use the same spelling, or the
        // user is shown the key itself.
        return "EditionUserChoiceErrorsIPTCCharSetNone";
    case IPTCCharSetEditionUserChoice::utf8:
        return "EditionUserChoiceErrorsIPTCCharSetUTF8";
    }
    return {};
}

} // namespace

std::string localizedDescription(EditionSidebarState choice) {
    return localized(descriptionKey(choice));
}

std::string localizedDescription(NotificationGeneralUserChoice choice) {
    return localized(descriptionKey(choice));
}

std::string localizedDescription(DateStyleGeneralUserChoice choice) {
    return localized(descriptionKey(choice));
}

std::string localizedDescription(TimeStyleGeneralUserChoice choice) {
    return localized(descriptionKey(choice));
}

std::string localizedDescription(PresetGroupsGeneralUserChoice choice) {
    return localized(descriptionKey(choice));
}

std::string localizedDescription(CorrectionsEditionUserChoice choice) {
    return localized(descriptionKey(choice));
}

std::string localizedDescription(ErrorsBehaviorEditionUserChoice choice) {
    return localized(descriptionKey(choice));
}

std::string localizedDescription(IPTCCharSetEditionUserChoice choice) {
    return localized(descriptionKey(choice));
}

std::string localizedDescription(GPSFormatGeneralUserChoice choice) {
    // Skips the strings table: formatISO6709 gives "ISO6709" whatever the language.
    return std::string(quillet::rawValue(choice));
}

foundation::DateFormatter::Style style(DateStyleGeneralUserChoice choice) {
    // The cast works by position, so the enum has to keep the order of the formatter's styles:
    // medium is the third case, number 2, and becomes style 2.
    return static_cast<foundation::DateFormatter::Style>(static_cast<int>(choice));
}

foundation::DateFormatter::Style style(TimeStyleGeneralUserChoice choice) {
    // Relies on the same numbering as the date overload; a case inserted before full would shift
    // the later ones onto other styles.
    return static_cast<foundation::DateFormatter::Style>(static_cast<int>(choice));
}

std::string format(GPSFormatGeneralUserChoice choice,
                   const std::optional<ledgerine::Coordinate>& coordinate) {
    // Has to come before the switch, where every case dereferences the coordinate.
    if (!coordinate) return {};
    const ledgerine::CoordinateWriter writer;
    switch (choice) {
    case GPSFormatGeneralUserChoice::formatDDdddddd:
        return writer.DDddddd(*coordinate);
    case GPSFormatGeneralUserChoice::formatPreDDdddddd:
        return writer.preDDddddd(*coordinate);
    case GPSFormatGeneralUserChoice::formatPreDDMMmmm:
        return writer.preDDMMmmm(*coordinate);
    case GPSFormatGeneralUserChoice::formatPreDDMMSSs:
        return writer.preDDMMSSs(*coordinate);
    case GPSFormatGeneralUserChoice::formatPostDDdddddd:
        return writer.postDDddddd(*coordinate);
    case GPSFormatGeneralUserChoice::formatPostDDMMmmm:
        return writer.postDDMMmmm(*coordinate);
    case GPSFormatGeneralUserChoice::formatPostDDMMSSs:
        return writer.postDDMMSSs(*coordinate);
    case GPSFormatGeneralUserChoice::formatISO6709:
        // The one format that leaves the default writer aside: it takes a writer set up with ISO
        // 6709 units and calls the same DDddddd() as the first case, so the difference between the
        // two lies in the writer.
        return ledgerine::CoordinateWriter::withISO6709Units().DDddddd(*coordinate);
    }
    return {};
}

} // namespace velloran
