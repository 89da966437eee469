/*
 * Registrations fill two static tables, one keyed by role and one listing classes, and familyFor()
 * reads them to choose a view's family. The role table is asked first; only when it has no match
 * are the class entries scanned. A conflicting registration ends in a fatal error.
 */
#include "AccessibleFamilies.h"

#include <foundation/Fatal.h>

#include <string>

namespace screen {

std::vector<AccessibleFamilies::ClassEntry>& AccessibleFamilies::classEntries() {
    static std::vector<ClassEntry> entries;
    return entries;
}

std::map<appkit::AccessibilityRole, AccessibleFamily>& AccessibleFamilies::roleFamilies() {
    static std::map<appkit::AccessibilityRole, AccessibleFamily> families;
    return families;
}

void AccessibleFamilies::addForClass(ClassEntry entry) {
    // Only two families that take every view of one class conflict. Families with a takes function
    // may share a class, since familyFor() settles between them.
    if (!entry.family.takes)
        for (const auto& known : classEntries())
            if (!known.family.takes && known.className == entry.className)
                foundation::fatal("Two accessible families take every " + std::string(entry.className) +
                                  ": " + std::string(known.family.name) + " and " +
                                  std::string(entry.family.name));
    classEntries().push_back(entry);
}

AccessibleFamilies::ForRole::ForRole(appkit::AccessibilityRole role, std::string_view name,
                                     AccessibleFamily::Make make) {
    if (role == appkit::AccessibilityRole::automatic)
        foundation::fatal("An accessible family names the role every view has: " + std::string(name));
    // emplace() keeps an existing entry and reports false, which reveals the duplicate.
    if (!roleFamilies().emplace(role, AccessibleFamily{name, make, nullptr}).second)
        foundation::fatal("Two accessible families for one role: " + std::string(name));
}

const AccessibleFamily* AccessibleFamilies::familyFor(const appkit::View& view) {
    if (auto it = roleFamilies().find(view.accessibilityRole()); it != roleFamilies().end())
        return &it->second;
    const ClassEntry* chosen = nullptr;
    for (const auto& entry : classEntries()) {
        // isKind also accepts subclasses, so one view can match entries at several depths: with
        // matches at depths 4 and 5, the one at 5 wins.
        if (!entry.isKind(view) || (entry.family.takes && !entry.family.takes(view))) continue;
        // The nearest class; of one class, the family that takes some of its views before the one that
        // takes all; of two that take some, the first registered.
        const bool nearer = !chosen || entry.depth > chosen->depth ||
                            (entry.depth == chosen->depth && entry.family.takes && !chosen->family.takes);
        if (nearer) chosen = &entry;
    }
    // The result points into the vector, so use it before any further class registration, which
    // may move the entries.
    return chosen ? &chosen->family : nullptr;
}

} // namespace screen
