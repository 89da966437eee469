#pragma once

namespace quillet {

class MultiNoteSubscriber;
class NoteSubscriber;
class TypedUserDefaults;
struct Fraction;

template <class Coder> class EvaluedUserDefaultsKey;

} // namespace quillet
