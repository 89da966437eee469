/*
 * Declares the typed keys of the program's settings and of one keychain item. A key's type fixes
 * its coder, and with it the kind of value the setting holds. The stored name and the default
 * aren't visible in the declarations; they stand together in the source file, so a new setting
 * needs a declaration here and a definition of the same type there. The functions join quillet's
 * own namespaces, which are reopened for them.
 */
#pragma once

#include <VelloranForPhotos/kit/MKMapTypeUDC.h>
#include <VelloranForPhotos/kit/MetadataFileFilter.h>
#include <VelloranForPhotos/kit/MetadataFileSort.h>
#include <VelloranForPhotos/kit/StoreSearchTarget.h>
#include <VelloranForPhotos/kit/UserChoices.h>

#include <quillet/EvaluedUserDefaultsKey.h>
#include <quillet/UserDefaultsCoders.h>
#include <quillet/UserDefaultsKeys.h>
#include <quillet/UserKeychain.h>

#include <ledgerine/tables/TagValueTableFilter.h>
#include <ledgerine/values/TagSyncPair.h>

#include <tagwright/TagName.h>
#include <tagwright/TagStream.h>

#include <string>
#include <vector>

// The system's settings keys. Components read and write settings only through these, with
// quillet::standardUserDefaults()[key]; no key string appears anywhere else. Each function gives the key
// object, made once on the first call and shared for the run.
namespace quillet::UserDefaultsKeys {

// Saves a choice by its raw text, so Choice needs a StringRawValues table; the enums of
// UserChoices.h have theirs at the end of that header.
template <class Choice> using ChoiceKey = EvaluedUserDefaultsKey<EnumStringUDC<Choice>>;
// For values with several parts, such as filters, sorts and lists, which are saved as JSON. The
// value type has to support that coding.
template <class Value> using JSONKey = EvaluedUserDefaultsKey<JSONCodableUDC<Value>>;
using StreamsKey = JSONKey<std::vector<tagwright::TagStream>>;
using NamesKey = JSONKey<std::vector<tagwright::TagName>>;
using BoolKey = EvaluedUserDefaultsKey<BoolUDC>;
using CGFloatKey = EvaluedUserDefaultsKey<CGFloatUDC>;

const ChoiceKey<velloran::EditionSidebarState>& editionSidebarState();
const ChoiceKey<velloran::NotificationGeneralUserChoice>& generalUserChoiceNotification();
const ChoiceKey<velloran::DateStyleGeneralUserChoice>& generalUserChoiceDateStyle();
const ChoiceKey<velloran::TimeStyleGeneralUserChoice>& generalUserChoiceTimeStyle();
const ChoiceKey<velloran::GPSFormatGeneralUserChoice>& generalUserChoiceGPSFormat();
const ChoiceKey<velloran::PresetGroupsGeneralUserChoice>& generalUserChoicePresetGroups();
const ChoiceKey<velloran::CorrectionsEditionUserChoice>& editionUserChoiceCorrections();
const ChoiceKey<velloran::ErrorsBehaviorEditionUserChoice>& editionUserChoiceErrorsBehavior();
const ChoiceKey<velloran::IPTCCharSetEditionUserChoice>& editionUserChoiceIPTCCharSet();
// The only edition choice without an enum: its value is plain text.
const EvaluedUserDefaultsKey<StringUDC>& editionUserChoiceXMPToolkit();
const StreamsKey& copyTagsChosenStreams();
const StreamsKey& restoreTagsChosenStreams();
const StreamsKey& eraseTagsChosenStreams();
const StreamsKey& deleteBlocksChosenStreams();
const StreamsKey& tagsImportChosenStreams();
const NamesKey& tagsImportChosenNames();
// Holds a single tag name, not a list like the key above.
const JSONKey<tagwright::TagName>& syncEXIFGPSStampChosenName();
const BoolKey& enableDebuggingMode();
const CGFloatKey& fileViewSplitRatio();
const BoolKey& useUnfoldFoldersImport();
const BoolKey& useRecursiveUnfoldImport();
const CGFloatKey& fileCollectionZoom();
const CGFloatKey& photoCollectionZoom();
const BoolKey& quickLookIsPinned();
const ChoiceKey<velloran::FileViewModeUserChoice>& fileViewMode();
// This key and lastFileFilter() have the same type, so the compiler won't notice when one is used
// in place of the other. The same goes for the two tag keys below.
const JSONKey<velloran::MetadataFileFilter>& lastFileSelection();
const JSONKey<velloran::MetadataFileFilter>& lastFileFilter();
const JSONKey<velloran::MetadataFileSort>& lastFileSort();
const CGFloatKey& tagListScrollY();
const ChoiceKey<velloran::TagViewModeUserChoice>& tagViewMode();
const JSONKey<ledgerine::TagValueTableFilter>& lastTagSelection();
const JSONKey<ledgerine::TagValueTableFilter>& lastTagFilter();
const StreamsKey& tagImportExcludedStreams();
const NamesKey& tagImportExcludedNames();
const JSONKey<std::vector<ledgerine::TagSyncPair>>& lastTagCopies();
const EvaluedUserDefaultsKey<velloran::MKMapTypeUDC>& mapViewTypeValue();
const ChoiceKey<velloran::StoreSearchTarget>& storeImporterLastSearchTarget();

} // namespace quillet::UserDefaultsKeys

namespace quillet::UserKeychain {

// The item that holds the password for decoding protected files. Only its label is kept here.
const Key& filePassword();

} // namespace quillet::UserKeychain
