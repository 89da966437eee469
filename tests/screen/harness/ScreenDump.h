#pragma once

#include <graphics/Geometry.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace screentest {

// One view dump as the program wrote it (its shape is in platform/screen/ViewDump.h), and the queries a
// test aims with: a view by its outlet, identifier, class or title, inside one window or any.
class ScreenDump {
public:
    // What a view must match; empty fields match anything. Built as
    // ScreenDump::outlet("okButton").in("sheet").
    struct Query {
        std::string outlet;
        std::string identifier;
        std::string className;
        std::string title;
        // "window", "sheet" or "popover"; empty: every window, front first.
        std::string windowKind;

        Query& in(std::string kind) {
            windowKind = std::move(kind);
            return *this;
        }
        Query& titled(std::string text) {
            title = std::move(text);
            return *this;
        }
    };
    static Query outlet(std::string name) {
        Query query;
        query.outlet = std::move(name);
        return query;
    }
    static Query identifier(std::string name) {
        Query query;
        query.identifier = std::move(name);
        return query;
    }
    static Query ofClass(std::string name) {
        Query query;
        query.className = std::move(name);
        return query;
    }

    explicit ScreenDump(nlohmann::json dump) : m_dump(std::move(dump)) {}

    std::uint64_t serial() const { return m_dump.value("serial", std::uint64_t{0}); }
    const nlohmann::json& json() const { return m_dump; }
    const nlohmann::json& windows() const { return m_dump["windows"]; }
    const nlohmann::json& menus() const { return m_dump["menus"]; }
    // The first window of the kind, front to back; null when none shows.
    const nlohmann::json* window(const std::string& kind) const;

    // The first view that matches, depth first; null when none does.
    const nlohmann::json* find(const Query& query) const;
    std::vector<const nlohmann::json*> findAll(const Query& query) const;
    // As window(), find() and menuItem(), for a test that goes on to use what it found: none found fails
    // the test alone (by an exception naming what was looked for), not the whole test program.
    const nlohmann::json& windowAt(const std::string& kind) const;
    const nlohmann::json& at(const Query& query) const;
    const nlohmann::json& menuItemAt(const std::string& title) const;
    static std::string describe(const Query& query);
    // Where a click on the view lands: the middle of its visible part, in screen coordinates.
    static graphics::Point clickPoint(const nlohmann::json& view);
    static graphics::Rect frame(const nlohmann::json& node, const char* key = "frame");
    // The visible rows a table or outline shows.
    static std::size_t rowCount(const nlohmann::json& table);
    // The menu item with the title in any open menu; null when none shows.
    const nlohmann::json* menuItem(const std::string& title) const;

private:
    nlohmann::json m_dump;
};

} // namespace screentest
