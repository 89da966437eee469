#pragma once

#include <memory>

namespace foundation {

template <class T> using Ref = std::shared_ptr<T>;
template <class T> using Weak = std::weak_ptr<T>;

class ActionTable;
class DispatchQueue;
class DispatchSemaphore;
class NotificationCenter;
class Object;
class ObserverToken;
class Operation;
class OperationQueue;
class RunLoop;
class Selector;
class Timer;
struct Notification;

} // namespace foundation
