#pragma once

#include <appkit/ProgressIndicator.h>

namespace velloran {

// A progress indicator that keeps its own look on vibrant backgrounds, layer-backed once an interface
// file has made it.
class FixedProgressIndicator : public appkit::ProgressIndicator {
    VL_OBJECT(FixedProgressIndicator, appkit::ProgressIndicator)
public:
    bool allowsVibrancy() const override { return false; }
    void awakeFromNib() override;

protected:
    FixedProgressIndicator() = default;
    explicit FixedProgressIndicator(const graphics::Rect& frame) : appkit::ProgressIndicator(frame) {}
};

} // namespace velloran
