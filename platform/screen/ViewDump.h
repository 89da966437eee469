#pragma once

#include "Forward.h"

#include <appkit/Forward.h>

#include <graphics/Geometry.h>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace screen {

// The view dump: what is on the screen, for the screen tests, which aim their clicks from it and wait
// for a state to appear in it. Written (VL_SCREEN_DUMP=FILE) each time the main loop goes idle after a
// change, to FILE.tmp renamed over FILE, so that a reader never sees half of one.
//
//   { "serial": 7,                                   counts the dumps written, from 1
//     "windows": [                                   front to back
//       { "kind": "chooser", "title": "…", "key": true, "frame": [...], "views": [],
//         "focusedText": "…", "refused": 1,         a panel's file chooser (GTK's dialog in the
//         "acceptEnabled": true },                  process): where it is, the text of its field that
//                                                   takes the keys, how many answers the panel refused
//                                                   and whether its accept button can be pressed, not
//                                                   what else it holds
//       { "kind": "window" | "sheet" | "popover",
//         "title": "…", "subtitle": "…", "identifier": "…", "key": true, "main": true,
//         "sheetParent": 0,                          a sheet's parent, as an index of "windows"
//         "frame": [x, y, width, height],            the drawn area (content and title area)
//         "firstResponder": "searchField",           the outlet, identifier or class of that view
//         "views": [ VIEW ],                         the title area's tree, then the content view's
//       } ],
//     "menus": [ { "frame": [...], "items": [ { "title": "…", "enabled": true, "checked": false,
//                                               "separator": false, "frame": [...] } ] } ] }
//                                                    each open menu, then the submenus open from it
//
//   VIEW: { "class": "Button", "outlet": "okButton", "identifier": "ok", "title": "OK",
//           "text": "…" (text fields and text views), "enabled": true (controls),
//           "image": [width, height] (image views: the size of the image shown, in points),
//           "frame": [...], "visibleFrame": [...] (the part not clipped by scroll views),
//           "rows": [ { "row": 3, "frame": [...], "selected": true, "texts": [ "…" ] } ] (tables and
//                   outlines: the visible rows; a cell-based table gives its cells' texts, a view-based one
//                   has row views below),
//           "headerCells": [ { "column": 0, "identifier": "…", "title": "…", "frame": [...] } ] (a table's
//                   header view: the column titles in view),
//           "items": [ { "section": 0, "item": 2, "frame": [...] } ] (collection views),
//           "segments": [ { "label": "…", "selected": false, "frame": [...] } ],
//           "look": "thin" | "wide", "value": 0.25, "knob": [...] (scrollers: an overlay indicator or a
//                   wide bar, the scroll position in 0...1, where the knob is),
//           "tokens": [ "…" ], "subviews": [ VIEW ] }
//
// Every frame is in screen coordinates: root-window points, origin at the top-left, y down, as X input
// is aimed. Hidden views and views scrolled wholly out of sight are left out; so are empty keys.
class ViewDump {
public:
    struct ShownWindow {
        Ref<appkit::Window> window;
        std::string kind;
        // The drawn area's top-left corner on the screen.
        graphics::Point origin;
    };
    struct ShownMenuItem {
        std::string title;
        bool enabled{false};
        bool checked{false};
        bool separator{false};
        graphics::Rect frame;
    };
    struct ShownMenu {
        graphics::Rect frame;
        std::vector<ShownMenuItem> items;
    };
    struct ShownChooser {
        std::string title;
        // Screen coordinates.
        graphics::Rect frame;
        bool key{false};
        // The text of the field that has the focus, when one does and shows.
        std::optional<std::string> focusedText;
        // How many of the person's answers the panel refused, each of which opened the chooser again.
        int refusals{0};
        // Its accept button (Open, Save, the panel's prompt) can be pressed: GTK greys it until what is
        // typed or selected names something to answer with.
        bool acceptEnabled{false};
    };

    static nlohmann::json make(std::uint64_t serial, const std::vector<ShownWindow>& windows,
                               const std::vector<ShownMenu>& menus,
                               const std::vector<ShownChooser>& choosers = {});
    // Atomically: a reader sees the previous dump or this one. False when the folder cannot be written.
    static bool write(const std::string& path, const nlohmann::json& dump);
};

} // namespace screen
