#pragma once

#include <VelloranForPhotos/edit_actions/PresetEditEditionInterfaceController.h>

#include <foundation/Forward.h>

namespace velloran {

struct PresetEditionCache;

// The preset entry wizard as its own tag and action pages see it: besides what every settings page reads
// and writes, the whole working copy, which these two pages fill in, and the wizard's buttons, which they
// refresh and press. The wizard's window controller adopts it.
class PresetWizardInterfaceController : public PresetEditEditionInterfaceController {
public:
    // The wizard behind a page's host, when the host is the wizard; none when it is another.
    static PresetWizardInterfaceController*
    of(const foundation::Ref<PresetEditEditionInterfaceController>& host) {
        return dynamic_cast<PresetWizardInterfaceController*>(host.get());
    }

    virtual PresetEditionCache& cache() = 0;
    virtual void reloadEditionComponents() = 0;
    virtual void continueEdition(const foundation::Ref<foundation::Object>& sender) = 0;
};

} // namespace velloran
