/*
 * Lets headers name framework types, and hold shared or weak pointers to them, without including
 * their definitions, which code that uses their members still needs.
 */
#pragma once

#include <memory>

namespace foundation {

template <class T> using Ref = std::shared_ptr<T>;
template <class T> using Weak = std::weak_ptr<T>;

class ActionTable;
class Bundle;
class DispatchQueue;
class DispatchSemaphore;
class Error;
struct Notification;
class NotificationCenter;
class NumberFormatter;
class Object;
class ObserverToken;
class Operation;
class OperationQueue;
class RunLoop;
class Selector;
class Timer;
class URL;
class UndoManager;
class UserDefaults;

} // namespace foundation
