#pragma once

namespace veilcraft {

class ProgressOverlay;

} // namespace veilcraft
