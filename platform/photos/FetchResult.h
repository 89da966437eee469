#pragma once

#include <photos/FetchOptions.h>
#include <photos/Forward.h>

#include <foundation/Object.h>

#include <optional>
#include <vector>

namespace photos {

// The assets a fetch found, in its order; it does not change when the library does (a change hands
// out a new result).
class FetchResult : public foundation::Object {
    VL_OBJECT(FetchResult, foundation::Object)
public:
    std::size_t count() const { return m_assets.size(); }
    // Stops the program past the end.
    const Ref<Asset>& objectAt(std::size_t index) const;
    const std::vector<Ref<Asset>>& objects() const { return m_assets; }
    std::optional<std::size_t> indexOf(const Asset& asset) const;
    const FetchOptions& options() const { return m_options; }

protected:
    FetchResult(std::vector<Ref<Asset>> assets, FetchOptions options)
        : m_assets(std::move(assets)), m_options(std::move(options)) {}

private:
    std::vector<Ref<Asset>> m_assets;
    FetchOptions m_options;
};

// The assets that pass the options, in their order.
std::vector<Ref<Asset>> applyFetchOptions(const std::vector<Ref<Asset>>& assets, const FetchOptions& options);

} // namespace photos
