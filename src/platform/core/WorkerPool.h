// A few background threads for independent jobs, such as reading a scene's assets while its
// objects are built; in a build without threads every job runs at once, inside Submit.
#pragma once

#include <functional>
#include <memory>

class WorkerPool {
public:
    // `threads` threads take the jobs, started with the first one; with 0 (or where the
    // platform has no threads) Submit runs each job itself before it returns.
    explicit WorkerPool(unsigned threads);
    // Every job submitted still runs: the queue is worked off, then the threads end.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The process's pool: a few threads, fewer than the machine's cores; none without threads.
    static WorkerPool& Shared();

    // How many threads take jobs; 0 when Submit runs them inline.
    unsigned threads() const { return threads_; }

    // Runs `job` on one of the threads, in the order submitted, or inline when there are none.
    // A job may submit further jobs. It must not throw: an escaping exception ends the process.
    void Submit(std::function<void()> job);

private:
    struct Queue;
    unsigned threads_;
    std::unique_ptr<Queue> queue_;
};
