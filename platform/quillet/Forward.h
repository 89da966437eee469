/*
 * Declares these types by name, so headers can refer to them without their definitions.
 */
#pragma once

namespace quillet {

class DynamicToolbar;
class DynamicTouchBar;
class MultiNoteSubscriber;
class NoteSubscriber;
class TrackingSlider;
class TypedUserDefaults;
struct Fraction;

template <class Coder> class EvaluedUserDefaultsKey;

} // namespace quillet
