#pragma once

#include <appkit/View.h>

#include <foundation/Object.h>
#include <foundation/Selector.h>

#include <functional>
#include <string>
#include <vector>

namespace testkit {

using foundation::Ref;

// Finding views in a tree the way a person finds them on screen: by identifier, by kind, by title or by
// what they do. Searches are depth first from the root, the root included.
class ViewQuery {
public:
    using Predicate = std::function<bool(const appkit::View&)>;

    static Ref<appkit::View> first(const Ref<appkit::View>& root, const Predicate& predicate);
    static std::vector<Ref<appkit::View>> all(const Ref<appkit::View>& root, const Predicate& predicate);

    static Ref<appkit::View> withIdentifier(const Ref<appkit::View>& root, const std::string& identifier);
    // Buttons by title, text fields by their text, windows' views by the window's title are not views.
    static Ref<appkit::View> withTitle(const Ref<appkit::View>& root, const std::string& title);
    // A control whose action is the selector.
    static Ref<appkit::Control> withAction(const Ref<appkit::View>& root, foundation::Selector action);

    template <class T> static Ref<T> firstOf(const Ref<appkit::View>& root) {
        return std::dynamic_pointer_cast<T>(
            first(root, [](const appkit::View& view) { return dynamic_cast<const T*>(&view) != nullptr; }));
    }
    template <class T> static std::vector<Ref<T>> allOf(const Ref<appkit::View>& root) {
        std::vector<Ref<T>> result;
        for (auto& view :
             all(root, [](const appkit::View& v) { return dynamic_cast<const T*>(&v) != nullptr; }))
            result.push_back(std::dynamic_pointer_cast<T>(view));
        return result;
    }

    // The text a person would read as the view's title: a button's title, a text field's text.
    static std::string titleOf(const appkit::View& view);
    // One line per view, indented by depth: class, identifier, title, frame, hidden and enabled state,
    // for failure messages.
    static std::string dump(const Ref<appkit::View>& root);
};

} // namespace testkit
