#pragma once

#include "Forward.h"

#include <appkit/View.h>

#include <foundation/Object.h>

#include <map>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace screen {

class AccessibleTree;
class ViewAccessible;

// How the views of one class read to an assistive technology: the node that speaks for each of them.
struct AccessibleFamily {
    using Make = std::unique_ptr<ViewAccessible> (*)(AccessibleTree& tree, const Ref<appkit::View>& view);
    using Takes = bool (*)(const appkit::View& view);

    // What its views read as, in a word or two ("button", "pop-up button"), for messages and tests.
    std::string_view name;
    // The node for a view. A family without one stands for views that another node speaks for (a table
    // for its header, a field for the field editor that edits it): they have none of their own.
    Make make{nullptr};
    // Which views of its class it stands for (a box only when titled); every one when unset.
    Takes takes{nullptr};
};

// The node of a family whose class is made from the tree and the view.
template <class Node>
std::unique_ptr<ViewAccessible> makeAccessible(AccessibleTree& tree, const Ref<appkit::View>& view) {
    return std::make_unique<Node>(tree, view);
}

// Every family, each registered in the file that defines it, as a GTK widget class names its accessible
// type: adding a family touches that file only. A view reads as the family that its own accessibility
// role names, if any; else as the family of the nearest class up its chain that has one taking it (a
// pop-up button as a pop-up button, not as the button it also is), where a family that takes only some
// views of its class comes before one that takes all. Since the choice follows the class chain and not
// the order of registration, the registrations may be static objects, made as the backend loads in
// whatever order.
class AccessibleFamilies {
public:
    // For the views of class V and its subclasses, unless a nearer class has a family that takes them.
    // Two families of one class that both take every view are a programming error.
    template <class V> struct ForClass {
        ForClass(std::string_view name, AccessibleFamily::Make make,
                 AccessibleFamily::Takes takes = nullptr) {
            static_assert(std::is_base_of_v<appkit::View, V>);
            addForClass({classDepth<V>(), V::staticClassName(), &isKind<V>, {name, make, takes}});
        }
    };
    // For the views that say what they are (the map is an image), whatever their class.
    struct ForRole {
        ForRole(appkit::AccessibilityRole role, std::string_view name, AccessibleFamily::Make make);
    };

    // The family a view reads as; null for a plain view that only lays others out.
    static const AccessibleFamily* familyFor(const appkit::View& view);

private:
    struct ClassEntry {
        int depth{0};
        std::string_view className;
        bool (*isKind)(const appkit::View& view){nullptr};
        AccessibleFamily family;
    };
    static void addForClass(ClassEntry entry);
    // Made on first use, so that a registration in any file finds them, whatever the order of loading.
    static std::vector<ClassEntry>& classEntries();
    static std::map<appkit::AccessibilityRole, AccessibleFamily>& roleFamilies();

    // How far below foundation's Object a class is, through the Super that each class declares.
    template <class C> static constexpr int classDepth() {
        if constexpr (std::is_same_v<C, foundation::Object>)
            return 0;
        else
            return 1 + classDepth<typename C::Super>();
    }
    template <class V> static bool isKind(const appkit::View& view) {
        return dynamic_cast<const V*>(&view) != nullptr;
    }
};

} // namespace screen
