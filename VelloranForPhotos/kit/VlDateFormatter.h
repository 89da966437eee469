#pragma once

#include <foundation/DateFormatter.h>

namespace velloran {

// The formatter every date text of the system comes from. It adds nothing to the platform's; it exists
// so that interface files can name it.
class VlDateFormatter : public foundation::DateFormatter {
    VL_OBJECT(VlDateFormatter, foundation::DateFormatter)
public:
    // Makes the class known by name to interface files; called once at start-up.
    static void registerClass();

protected:
    VlDateFormatter() = default;
};

} // namespace velloran
