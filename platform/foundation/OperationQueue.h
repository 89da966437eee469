#pragma once

#include <foundation/Dispatch.h>
#include <foundation/Object.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace foundation {

// One unit of work for an OperationQueue. A cancelled operation that has not started never runs its
// main(); it still finishes, so that waiters and completion blocks are not left hanging.
class Operation : public Object {
    VL_OBJECT(Operation, Object)
public:
    bool isCancelled() const { return m_cancelled.load(); }
    bool isExecuting() const { return m_executing.load(); }
    bool isFinished() const { return m_finished.load(); }
    virtual void cancel() { m_cancelled = true; }
    void setCompletionBlock(std::function<void()> block) { m_completion = std::move(block); }

    // Runs the operation on the calling thread; the queue calls it once.
    void start();
    bool waitUntilFinished(double timeoutSeconds);

protected:
    Operation() = default;
    virtual void main() {}

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_finished{false};
    std::function<void()> m_completion;
    std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
};

class BlockOperation : public Operation {
    VL_OBJECT(BlockOperation, Operation)
protected:
    explicit BlockOperation(std::function<void()> block) : m_block(std::move(block)) {}
    void main() override {
        if (m_block) m_block();
    }

private:
    std::function<void()> m_block;
};

class OperationQueue : public Object {
    VL_OBJECT(OperationQueue, Object)
public:
    // The queue whose operations run on the main run loop.
    static Ref<OperationQueue> main();
    // The operation queue whose operation is running on this thread, if any.
    static OperationQueue* current();

    void setName(std::string name) { m_name = std::move(name); }
    const std::string& name() const { return m_name; }
    void setQualityOfService(QualityOfService qos) { m_qos = qos; }
    QualityOfService qualityOfService() const { return m_qos; }
    // 1 makes the queue serial; 0 or less means as many as the machine likes.
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const { return m_maxConcurrent; }

    void addOperation(const Ref<Operation>& operation);
    Ref<Operation> addOperation(std::function<void()> block);
    // Pending operations are cancelled and finish without running; running ones are asked to stop.
    void cancelAllOperations();
    void setSuspended(bool suspended);
    bool isSuspended() const;
    std::size_t operationCount() const;
    std::vector<Ref<Operation>> operations() const;
    bool isMainQueue() const { return m_isMain; }
    // False when the time ran out first.
    bool waitUntilAllOperationsAreFinished(double timeoutSeconds = 30);

protected:
    OperationQueue() = default;

private:
    void startReadyOperations(std::unique_lock<std::mutex>& lock);
    void runOperation(const Ref<Operation>& operation);

    std::string m_name;
    QualityOfService m_qos{QualityOfService::defaultLevel};
    int m_maxConcurrent{-1};
    bool m_isMain{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<Ref<Operation>> m_pending;
    std::vector<Ref<Operation>> m_running;
    bool m_suspended{false};
};

} // namespace foundation
