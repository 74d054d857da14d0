#include "platform/core/WorkerPool.h"

#include <algorithm>

// The one place that knows whether the build has threads: the web build made without them
// (no -pthread) gets the inline pool, which compiles and behaves the same, only serially.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define CHECKPOINT_WORKER_THREADS 0
#else
#define CHECKPOINT_WORKER_THREADS 1
#endif

#if CHECKPOINT_WORKER_THREADS

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct WorkerPool::Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> workers;
    bool stopping = false;

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) {
                return; // stopping, and nothing left to run
            }
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr; // what the job holds goes before the next one starts
            lock.lock();
        }
    }
};

WorkerPool::WorkerPool(unsigned threads) : threads_(threads), queue_(std::make_unique<Queue>()) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
    }
    queue_->wake.notify_all();
    for (std::thread& worker : queue_->workers) {
        worker.join();
    }
}

WorkerPool& WorkerPool::Shared() {
    // One core stays with the thread that submits; a few threads are plenty for file reads.
    constexpr unsigned kMostThreads = 4;
    static WorkerPool pool(
        std::min(kMostThreads, std::max(std::thread::hardware_concurrency(), 1u) - 1));
    return pool;
}

void WorkerPool::Submit(std::function<void()> job) {
    if (threads_ == 0) {
        job();
        return;
    }
    {
        std::lock_guard lock(queue_->mutex);
        queue_->jobs.push_back(std::move(job));
        // Started with the first job, so that a program that never submits one has no threads.
        if (queue_->workers.empty()) {
            for (unsigned i = 0; i < threads_; ++i) {
                queue_->workers.emplace_back([queue = queue_.get()] { queue->Work(); });
            }
        }
    }
    queue_->wake.notify_one();
}

#else

struct WorkerPool::Queue {};

WorkerPool::WorkerPool(unsigned) : threads_(0) {}

WorkerPool::~WorkerPool() = default;

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool(0);
    return pool;
}

void WorkerPool::Submit(std::function<void()> job) {
    job();
}

#endif
