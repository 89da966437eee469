#pragma once

#include <appkit/Alert.h>
#include <appkit/Forward.h>

#include <string>
#include <vector>

namespace quillet {

// An alert that lists strings (file paths, tag names) below its texts, one a line, in a read-only
// scrolling text the user can select and copy from.
class StringsAlert : public appkit::Alert {
    VL_OBJECT(StringsAlert, appkit::Alert)
public:
    const std::vector<std::string>& strings() const { return m_strings; }
    void setStrings(std::vector<std::string> strings);
    // The text view that shows the strings.
    const foundation::Ref<appkit::TextView>& listView() const { return m_listView; }

protected:
    StringsAlert() = default;
    void didInit() override;

private:
    std::vector<std::string> m_strings;
    foundation::Ref<appkit::TextView> m_listView;
};

} // namespace quillet
