#pragma once

#include <net/HTTPURL.h>

#include <foundation/Data.h>

#include <map>
#include <optional>
#include <string>

namespace net {

// With the platform's numbers.
enum class URLRequestCachePolicy : int {
    useProtocolCachePolicy = 0,
    reloadIgnoringLocalCacheData = 1,
    returnCacheDataElseLoad = 2,
    returnCacheDataDontLoad = 3,
};

// What to load: a value, as the platform's request is once made.
struct URLRequest {
    HTTPURL url;
    URLRequestCachePolicy cachePolicy{URLRequestCachePolicy::useProtocolCachePolicy};
    // Seconds without a byte after which the load fails.
    double timeoutInterval{60};
    std::string httpMethod{"GET"};
    std::optional<foundation::Data> httpBody;
    std::map<std::string, std::string> allHTTPHeaderFields;

    explicit URLRequest(HTTPURL address,
                        URLRequestCachePolicy policy = URLRequestCachePolicy::useProtocolCachePolicy,
                        double timeout = 60)
        : url(std::move(address)), cachePolicy(policy), timeoutInterval(timeout) {}
    bool operator==(const URLRequest&) const = default;
};

} // namespace net
