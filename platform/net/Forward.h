/*
 * Names the network types so that headers can refer to them undefined.
 */
#pragma once

#include <foundation/Forward.h>

namespace net {

using foundation::Ref;
using foundation::Weak;

class HTTPURLResponse;
class URLSession;
class URLSessionDataTask;
struct URLRequest;

} // namespace net
