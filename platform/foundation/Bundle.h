#pragma once

#include <foundation/Object.h>
#include <foundation/StringsTable.h>
#include <foundation/URL.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// A folder of resources: interface files, strings tables, property lists, looked up by name.
//
// The main bundle's folder is the first that exists of: $VL_RESOURCES_DIR; "resources" beside the
// executable; "resources" in the install's data folder (InstallFolders, share/velloran/resources); the
// source tree's VelloranForPhotos/resources (so that a build run from the tree needs no set-up). It is
// found once.
//
// Strings tables are read on first use and kept; "Localizable" is the default table. A table lives at
// en.lproj/<table>.strings or <table>.strings in the folder (English is the only language shipped).
class Bundle : public Object {
    VL_OBJECT(Bundle, Object)

public:
    static Ref<Bundle> main();
    static Ref<Bundle> withResourcesPath(std::string path);

    const std::string& resourcesPath() const { return m_resourcesPath; }
    // The resource's file when it exists.
    std::optional<URL> url(std::string_view name, std::string_view extension) const;

    // The table's text for the key; else `value` when it is not empty; else the key itself.
    std::string localizedString(std::string_view key, std::string_view value = {},
                                std::optional<std::string_view> table = std::nullopt) const;

protected:
    explicit Bundle(std::string resourcesPath) : m_resourcesPath(std::move(resourcesPath)) {}

private:
    const StringsTable& table(std::string_view name) const;

    std::string m_resourcesPath;
    mutable std::mutex m_mutex;
    mutable std::map<std::string, StringsTable, std::less<>> m_tables;
};

} // namespace foundation
