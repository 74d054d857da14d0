// The worker pool: each job runs once, jobs may add jobs, a pool ends only when its queue is
// worked off, and a pool without threads runs each job inside Submit.
#include "platform/core/WorkerPool.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace {

TEST(WorkerPool, EveryJobRunsExactlyOnceBeforeThePoolEnds) {
    for (unsigned threads : {0u, 1u, 4u}) {
        SCOPED_TRACE(threads);
        // Declared outside the block, so the counters outlive the pool and the jobs that refer to
        // them.
        std::array<std::atomic<int>, 500> runs{};
        {
            WorkerPool pool(threads);
            for (std::size_t i = 0; i < runs.size(); ++i) {
                // The index is captured by value, because the loop moves on before a worker may
                // get to the job.
                pool.Submit([&runs, i] { runs[i].fetch_add(1); });
            }
        }
        for (std::size_t i = 0; i < runs.size(); ++i) {
            ASSERT_EQ(runs[i].load(), 1) << "job " << i;
        }
    }
}

TEST(WorkerPool, JobsMaySubmitJobsAndAllOfThemRun) {
    for (unsigned threads : {0u, 3u}) {
        SCOPED_TRACE(threads);
        std::atomic<int> runs{0};
        {
            // Ten outer jobs add ten each: 10 + 10 x 10 = 110. The pool's destructor may already
            // be waiting when an outer job submits, so it has to take in and finish those late
            // jobs too.
            WorkerPool pool(threads);
            for (int i = 0; i < 10; ++i) {
                pool.Submit([&pool, &runs] {
                    runs.fetch_add(1);
                    for (int j = 0; j < 10; ++j) {
                        pool.Submit([&runs] { runs.fetch_add(1); });
                    }
                });
            }
        }
        EXPECT_EQ(runs.load(), 110);
    }
}

TEST(WorkerPool, WithoutThreadsAJobRunsInsideSubmitOnTheCallingThread) {
    WorkerPool pool(0);
    EXPECT_EQ(pool.threads(), 0u);
    std::thread::id ranOn;
    pool.Submit([&ranOn] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(WorkerPool, WithThreadsJobsRunOffTheSubmittingThreadOnAsManyAsItHas) {
    std::mutex mutex;
    std::set<std::thread::id> ranOn;
    {
        WorkerPool pool(2);
        EXPECT_EQ(pool.threads(), 2u);
        for (int i = 0; i < 200; ++i) {
            pool.Submit([&] {
                // Two workers may insert at once; the reads below need no lock, since the pool has
                // ended by then.
                std::lock_guard lock(mutex);
                ranOn.insert(std::this_thread::get_id());
            });
        }
    }
    EXPECT_EQ(ranOn.count(std::this_thread::get_id()), 0u);
    // One quick worker may take all the jobs, so two distinct threads cannot be demanded.
    EXPECT_GE(ranOn.size(), 1u);
    EXPECT_LE(ranOn.size(), 2u);
}

} // namespace
