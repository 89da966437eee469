#pragma once

namespace quillet {

// The answer of a step that may end the whole run: go on, or stop (an alert's quit button, for one).
enum class StoppableState { proceed = 0, stop = 1 };

} // namespace quillet
