/*
 * Shows two import settings as pairs of radio buttons and writes clicks back to the standard
 * defaults. Data goes in a circle: an action stores the state of its outlet button, the write is
 * announced by a notification, and the subscriber started in viewDidLoad() redraws both pairs from
 * the defaults. The settings suite of the application group is opened by a separate free function
 * that this view does not use.
 */
#include <VelloranForPhotos/files/FileImportOptionsViewController.h>

#include <VelloranForPhotos/kit/UserDefaultsKeys.h>

#include <quillet/NoteSubscriber.h>
#include <quillet/TypedUserDefaults.h>
#include <quillet/ui/ControlHelpers.h>

#include <appkit/Button.h>
#include <appkit/OutletTable.h>
#include <appkit/Window.h>

#include <foundation/UserDefaults.h>

#ifndef VL_APPLICATION_GROUP_SUITE
#error "the build names the application group's settings suite"
#endif

namespace velloran {

// The header declares this constant extern; without that declaration in sight, a const at
// namespace scope would be local to this file and others could not link to it.
const std::string_view applicationGroupSuiteName = VL_APPLICATION_GROUP_SUITE;

foundation::Ref<foundation::UserDefaults> applicationGroupUserDefaults(std::string_view suiteName) {
    if (auto suite = foundation::UserDefaults::suite(suiteName)) return suite;
    return foundation::UserDefaults::standard();
}

namespace {

namespace Keys = quillet::UserDefaultsKeys;

// Each setting is a pair of radio buttons with one action; the outlet is the "yes" of the pair. Only a
// click turns the other off, so a state set here is given to the pair.
void showPair(appkit::Button& button, bool on, bool enabled) {
    quillet::setOnIf(button, on);
    button.setEnabled(enabled);
    auto parent = button.superview();
    if (!parent) return;
    // The partner is searched among the direct subviews of the same parent. Comparing the actions
    // keeps the pairs apart when both share a parent: without it, showing one pair would also
    // switch the buttons of the other. With on false, the outlet button goes off and its partner
    // goes on.
    for (const auto& sibling : parent->subviews()) {
        auto other = std::dynamic_pointer_cast<appkit::Button>(sibling);
        if (!other || other.get() == &button || other->buttonType() != appkit::ButtonType::radio ||
            other->action() != button.action())
            continue;
        quillet::setOnIf(*other, !on);
        other->setEnabled(enabled);
    }
}

} // namespace

void FileImportOptionsViewController::registerOutlets(appkit::OutletTable& table) {
    using Self = FileImportOptionsViewController;
    table.add("unfoldFoldersRadioButton", &Self::m_unfoldFoldersRadioButton);
    table.add("useRecursiveRadioButton", &Self::m_useRecursiveRadioButton);
}

void FileImportOptionsViewController::registerActions(foundation::ActionTable& table) {
    using Self = FileImportOptionsViewController;
    table.add("changeUnfoldFolders:", &Self::changeUnfoldFolders);
    table.add("changeRecursiveUnfold:", &Self::changeRecursiveUnfold);
    table.add("continueSheetView:", &Self::continueSheetView);
}

const foundation::Ref<quillet::NoteSubscriber>&
FileImportOptionsViewController::userSettingsDidSyncKeySubscriber() {
    if (!m_userSettingsDidSyncKeySubscriber) {
        m_userSettingsDidSyncKeySubscriber = foundation::make<quillet::NoteSubscriber>();
        m_userSettingsDidSyncKeySubscriber->setName(quillet::didSetKeyNotification);
        // Limits the subscription to the standard defaults, so writes to other suites do not cause
        // a redraw.
        m_userSettingsDidSyncKeySubscriber->setObject(quillet::standardUserDefaults().defaults());
    }
    return m_userSettingsDidSyncKeySubscriber;
}

void FileImportOptionsViewController::viewDidLoad() {
    appkit::ViewController::viewDidLoad();
    // The handler gets the controller as an argument and captures nothing, so the closure itself
    // holds no reference to it.
    userSettingsDidSyncKeySubscriber()->start<FileImportOptionsViewController>(
        selfRef<FileImportOptionsViewController>(),
        [](FileImportOptionsViewController& self, const foundation::Notification& note) {
            self.userSettingsDidSetKey(note);
        });
    reloadComponents();
}

void FileImportOptionsViewController::reloadComponents() {
    auto defaults = quillet::standardUserDefaults();
    const bool unfold = defaults.get(Keys::useUnfoldFoldersImport());
    const bool recursive = defaults.get(Keys::useRecursiveUnfoldImport());
    showPair(*m_unfoldFoldersRadioButton, unfold, true);
    // Recursion matters only while folders are unfolded, so the first setting enables the second
    // pair. With unfold false and recursive true, the "yes" button still shows as on, but both
    // buttons of the pair are disabled and the stored value is kept.
    showPair(*m_useRecursiveRadioButton, recursive, unfold);
}

void FileImportOptionsViewController::userSettingsDidSetKey(const foundation::Notification& note) {
    auto name = quillet::editedKeyName(note);
    if (!name) return;
    // Either key redraws both pairs, because the unfold setting also decides whether the recursion
    // pair is enabled.
    if (*name == Keys::useUnfoldFoldersImport().name() || *name == Keys::useRecursiveUnfoldImport().name())
        reloadComponents();
}

void FileImportOptionsViewController::changeUnfoldFolders(const foundation::Ref<foundation::Object>&) {
    // Both buttons of the pair send this action, so the state is taken from the outlet and not
    // from the sender: a click on "no" has turned the outlet off and stores false.
    quillet::standardUserDefaults().set(Keys::useUnfoldFoldersImport(), m_unfoldFoldersRadioButton->isOn());
}

void FileImportOptionsViewController::changeRecursiveUnfold(const foundation::Ref<foundation::Object>&) {
    quillet::standardUserDefaults().set(Keys::useRecursiveUnfoldImport(), m_useRecursiveRadioButton->isOn());
}

void FileImportOptionsViewController::continueSheetView(const foundation::Ref<foundation::Object>&) {
    // Asking for view() would load the view if it were not there yet, so this is checked first.
    if (!isViewLoaded()) return;
    auto window = view()->window();
    if (!window) return;
    if (auto parent = window->sheetParent()) parent->endSheet(window, appkit::modalResponseOK);
}

} // namespace velloran
