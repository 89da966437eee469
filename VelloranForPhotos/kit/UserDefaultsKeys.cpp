/*
 * Builds the key object of each setting from three things: a coder type that decides how the value
 * is stored, the name it is stored under and a function that gives the default. Each key sits in a
 * local static, so it is made on the first call, once even when several threads call together, and
 * later calls return the same object. The stored names are the function names with a capital first
 * letter. The strings are what counts: changing one leaves the saved value behind, while renaming
 * a function doesn't.
 */
#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include <tagwright/TagItem.h>

namespace quillet::UserDefaultsKeys {

const ChoiceKey<velloran::EditionSidebarState>& editionSidebarState() {
    // The default is named outright and doesn't follow the order of the cases: here it is disabled
    // although enabled comes first, so reordering the enum wouldn't change it.
    static const auto& key = makeSharedKey<EnumStringUDC<velloran::EditionSidebarState>>(
        "EditionSidebarState", [] { return velloran::EditionSidebarState::disabled; });
    return key;
}

const ChoiceKey<velloran::NotificationGeneralUserChoice>& generalUserChoiceNotification() {
    static const auto& key = makeSharedKey<EnumStringUDC<velloran::NotificationGeneralUserChoice>>(
        "GeneralUserChoiceNotification",
        [] { return velloran::NotificationGeneralUserChoice::allNotifications; });
    return key;
}

const ChoiceKey<velloran::DateStyleGeneralUserChoice>& generalUserChoiceDateStyle() {
    // medium is saved as "medium" and becomes the formatter's style number 2 through style().
    static const auto& key = makeSharedKey<EnumStringUDC<velloran::DateStyleGeneralUserChoice>>(
        "GeneralUserChoiceDateStyle", [] { return velloran::DateStyleGeneralUserChoice::medium; });
    return key;
}

const ChoiceKey<velloran::TimeStyleGeneralUserChoice>& generalUserChoiceTimeStyle() {
    static const auto& key = makeSharedKey<EnumStringUDC<velloran::TimeStyleGeneralUserChoice>>(
        "GeneralUserChoiceTimeStyle", [] { return velloran::TimeStyleGeneralUserChoice::medium; });
    return key;
}

const ChoiceKey<velloran::GPSFormatGeneralUserChoice>& generalUserChoiceGPSFormat() {
    // With this default, format() writes a coordinate through postDDMMSSs().
    static const auto& key = makeSharedKey<EnumStringUDC<velloran::GPSFormatGeneralUserChoice>>(
        "GeneralUserChoiceGPSFormat", [] { return velloran::GPSFormatGeneralUserChoice::formatPostDDMMSSs; });
    return key;
}

const ChoiceKey<velloran::PresetGroupsGeneralUserChoice>& generalUserChoicePresetGroups() {
    static const auto& key = makeSharedKey<EnumStringUDC<velloran::PresetGroupsGeneralUserChoice>>(
        "GeneralUserChoicePresetGroups", [] { return velloran::PresetGroupsGeneralUserChoice::showGroups; });
    return key;
}

const ChoiceKey<velloran::CorrectionsEditionUserChoice>& editionUserChoiceCorrections() {
    // Without a saved choice the correction is on; turning it off means saving "no_correction".
    static const auto& key = makeSharedKey<EnumStringUDC<velloran::CorrectionsEditionUserChoice>>(
        "EditionUserChoiceCorrections",
        [] { return velloran::CorrectionsEditionUserChoice::fixInvalidOffsets; });
    return key;
}

const ChoiceKey<velloran::ErrorsBehaviorEditionUserChoice>& editionUserChoiceErrorsBehavior() {
    static const auto& key = makeSharedKey<EnumStringUDC<velloran::ErrorsBehaviorEditionUserChoice>>(
        "EditionUserChoiceErrorsBehavior", [] { return velloran::ErrorsBehaviorEditionUserChoice::ignore; });
    return key;
}

const ChoiceKey<velloran::IPTCCharSetEditionUserChoice>& editionUserChoiceIPTCCharSet() {
    static const auto& key = makeSharedKey<EnumStringUDC<velloran::IPTCCharSetEditionUserChoice>>(
        "EditionUserChoiceIPTCCharSet", [] { return velloran::IPTCCharSetEditionUserChoice::utf8; });
    return key;
}

const EvaluedUserDefaultsKey<StringUDC>& editionUserChoiceXMPToolkit() {
    // Free text and not a choice, so a saved value isn't held to a list of cases. The default is
    // the empty text, which callers have to expect.
    static const auto& key =
        makeSharedKey<StringUDC>("EditionUserChoiceXMPToolkit", [] { return std::string(); });
    return key;
}

const StreamsKey& copyTagsChosenStreams() {
    // The list of streams is saved as one JSON value and starts empty. The restore, erase, delete
    // and import keys below share this type and differ only in their names, so a name copied by
    // mistake would make two of them share one saved list.
    static const auto& key = makeSharedKey<JSONCodableUDC<std::vector<tagwright::TagStream>>>(
        "CopyTagsChosenStreams", [] { return std::vector<tagwright::TagStream>(); });
    return key;
}

const StreamsKey& restoreTagsChosenStreams() {
    static const auto& key = makeSharedKey<JSONCodableUDC<std::vector<tagwright::TagStream>>>(
        "RestoreTagsChosenStreams", [] { return std::vector<tagwright::TagStream>(); });
    return key;
}

const StreamsKey& eraseTagsChosenStreams() {
    static const auto& key = makeSharedKey<JSONCodableUDC<std::vector<tagwright::TagStream>>>(
        "EraseTagsChosenStreams", [] { return std::vector<tagwright::TagStream>(); });
    return key;
}

const StreamsKey& deleteBlocksChosenStreams() {
    static const auto& key = makeSharedKey<JSONCodableUDC<std::vector<tagwright::TagStream>>>(
        "DeleteBlocksChosenStreams", [] { return std::vector<tagwright::TagStream>(); });
    return key;
}

const StreamsKey& tagsImportChosenStreams() {
    // Spelt TagsImport, with an s, while the excluded lists further down are spelt TagImport. Both
    // spellings are part of stored names, so they have to stay as they are.
    static const auto& key = makeSharedKey<JSONCodableUDC<std::vector<tagwright::TagStream>>>(
        "TagsImportChosenStreams", [] { return std::vector<tagwright::TagStream>(); });
    return key;
}

const NamesKey& tagsImportChosenNames() {
    static const auto& key = makeSharedKey<JSONCodableUDC<std::vector<tagwright::TagName>>>(
        "TagsImportChosenNames", [] { return std::vector<tagwright::TagName>(); });
    return key;
}

const JSONKey<tagwright::TagName>& syncEXIFGPSStampChosenName() {
    static const auto& key =
        makeSharedKey<JSONCodableUDC<tagwright::TagName>>("SyncEXIFGPSStampChosenName", [] {
            // The default name is asked of tagwright's item for EXIF DateTimeOriginal instead of
            // being spelt out here, so it follows the catalogue.
            return tagwright::TagItem::itemEXIFDateTimeOriginal().tagName();
        });
    return key;
}

const BoolKey& enableDebuggingMode() {
    static const auto& key = makeSharedKey<BoolUDC>("EnableDebuggingMode", [] { return false; });
    return key;
}

const CGFloatKey& fileViewSplitRatio() {
    static const auto& key = makeSharedKey<CGFloatUDC>("FileViewSplitRatio", [] { return 0.5; });
    return key;
}

const BoolKey& useUnfoldFoldersImport() {
    static const auto& key = makeSharedKey<BoolUDC>("UseUnfoldFoldersImport", [] { return false; });
    return key;
}

const BoolKey& useRecursiveUnfoldImport() {
    // A flag separate from the one above. Both start false and nothing here ties them together, so
    // a caller can find either one set without the other.
    static const auto& key = makeSharedKey<BoolUDC>("UseRecursiveUnfoldImport", [] { return false; });
    return key;
}

const CGFloatKey& fileCollectionZoom() {
    // This zoom and photoCollectionZoom() start at the same 0.8 but are saved under separate
    // names, so changing one leaves the other alone.
    static const auto& key = makeSharedKey<CGFloatUDC>("FileCollectionZoom", [] { return 0.8; });
    return key;
}

const CGFloatKey& photoCollectionZoom() {
    static const auto& key = makeSharedKey<CGFloatUDC>("PhotoCollectionZoom", [] { return 0.8; });
    return key;
}

const BoolKey& quickLookIsPinned() {
    // The one flag here that starts true; the other Bool keys start false.
    static const auto& key = makeSharedKey<BoolUDC>("QuickLookIsPinned", [] { return true; });
    return key;
}

const ChoiceKey<velloran::FileViewModeUserChoice>& fileViewMode() {
    static const auto& key = makeSharedKey<EnumStringUDC<velloran::FileViewModeUserChoice>>(
        "FileViewMode", [] { return velloran::FileViewModeUserChoice::list; });
    return key;
}

const JSONKey<velloran::MetadataFileFilter>& lastFileSelection() {
    // The default is whatever MetadataFileFilter's own constructor makes, so a change to its
    // initial values also changes what a user without a saved selection starts with. The filter
    // key below has the same type and default but a saved value of its own.
    static const auto& key = makeSharedKey<JSONCodableUDC<velloran::MetadataFileFilter>>(
        "LastFileSelection", [] { return velloran::MetadataFileFilter(); });
    return key;
}

const JSONKey<velloran::MetadataFileFilter>& lastFileFilter() {
    static const auto& key = makeSharedKey<JSONCodableUDC<velloran::MetadataFileFilter>>(
        "LastFileFilter", [] { return velloran::MetadataFileFilter(); });
    return key;
}

const JSONKey<velloran::MetadataFileSort>& lastFileSort() {
    static const auto& key = makeSharedKey<JSONCodableUDC<velloran::MetadataFileSort>>(
        "LastFileSort", [] { return velloran::MetadataFileSort(); });
    return key;
}

const CGFloatKey& tagListScrollY() {
    static const auto& key = makeSharedKey<CGFloatUDC>("TagListScrollY", [] { return 0.0; });
    return key;
}

const ChoiceKey<velloran::TagViewModeUserChoice>& tagViewMode() {
    static const auto& key = makeSharedKey<EnumStringUDC<velloran::TagViewModeUserChoice>>(
        "TagViewMode", [] { return velloran::TagViewModeUserChoice::list; });
    return key;
}

const JSONKey<ledgerine::TagValueTableFilter>& lastTagSelection() {
    // The tag counterpart of the file keys: selection and filter again share one type, here
    // Ledgerine's, and are saved under separate names.
    static const auto& key = makeSharedKey<JSONCodableUDC<ledgerine::TagValueTableFilter>>(
        "LastTagSelection", [] { return ledgerine::TagValueTableFilter(); });
    return key;
}

const JSONKey<ledgerine::TagValueTableFilter>& lastTagFilter() {
    static const auto& key = makeSharedKey<JSONCodableUDC<ledgerine::TagValueTableFilter>>(
        "LastTagFilter", [] { return ledgerine::TagValueTableFilter(); });
    return key;
}

const StreamsKey& tagImportExcludedStreams() {
    static const auto& key = makeSharedKey<JSONCodableUDC<std::vector<tagwright::TagStream>>>(
        "TagImportExcludedStreams", [] { return std::vector<tagwright::TagStream>(); });
    return key;
}

const NamesKey& tagImportExcludedNames() {
    static const auto& key = makeSharedKey<JSONCodableUDC<std::vector<tagwright::TagName>>>(
        "TagImportExcludedNames", [] { return std::vector<tagwright::TagName>(); });
    return key;
}

const JSONKey<std::vector<ledgerine::TagSyncPair>>& lastTagCopies() {
    // The pairs are saved together as one list, so changing a single pair means writing the whole
    // list again.
    static const auto& key = makeSharedKey<JSONCodableUDC<std::vector<ledgerine::TagSyncPair>>>(
        "LastTagCopies", [] { return std::vector<ledgerine::TagSyncPair>(); });
    return key;
}

const EvaluedUserDefaultsKey<velloran::MKMapTypeUDC>& mapViewTypeValue() {
    // Goes through MKMapTypeUDC and not EnumStringUDC, so that coder decides the stored form.
    static const auto& key =
        makeSharedKey<velloran::MKMapTypeUDC>("MapViewTypeValue", [] { return velloran::MapType::standard; });
    return key;
}

const ChoiceKey<velloran::StoreSearchTarget>& storeImporterLastSearchTarget() {
    // The enum comes from StoreSearchTarget.h, so its raw texts aren't among the tables of
    // UserChoices.h.
    static const auto& key = makeSharedKey<EnumStringUDC<velloran::StoreSearchTarget>>(
        "StoreImporterLastSearchTarget", [] { return velloran::StoreSearchTarget::movieAppleTV; });
    return key;
}

} // namespace quillet::UserDefaultsKeys

namespace quillet::UserKeychain {

const Key& filePassword() {
    // Built directly from its label and not through makeSharedKey(): this is a keychain item and
    // not a setting, so it has neither a coder nor a default. The label names the item, so another
    // text would refer to another item.
    static const Key key("Velloran decoding password");
    return key;
}

} // namespace quillet::UserKeychain
