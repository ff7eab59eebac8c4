// The helper threads: every part of a job runs exactly once, on whatever
// threads there are, and a failing part reaches the caller.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "render/HelperThreads.h"

using tarvex::HelperThreads;

TEST(HelperThreads, EveryPartRunsOnceInEveryJob) {
  for (int helpers : {0, 1, 3}) {
    HelperThreads set(helpers);
    // Fewer and more parts than threads, one set reused, small jobs after
    // the set has grown for a large one.
    for (int parts : {1, 2, 4, 17, 100, 2, 3, 1, 5}) {
      std::vector<std::atomic<int>> runs(static_cast<size_t>(parts));
      set.Run(parts, [&](int i) { runs[static_cast<size_t>(i)].fetch_add(1); });
      for (int i = 0; i < parts; ++i)
        EXPECT_EQ(runs[static_cast<size_t>(i)].load(), 1) << helpers << " helpers, " << parts;
    }
    EXPECT_LE(set.Started(), helpers);
  }
}

TEST(HelperThreads, AJobKeepsToTheThreadsItIsGiven) {
  HelperThreads set(3);
  for (int threads : {1, 2, 3}) {
    std::mutex m;
    std::set<std::thread::id> ran;
    std::vector<std::atomic<int>> runs(40);
    set.Run(40, [&](int i) {
      runs[static_cast<size_t>(i)].fetch_add(1);
      std::lock_guard<std::mutex> lock(m);
      ran.insert(std::this_thread::get_id());
    }, threads);
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1) << threads << " threads";
    EXPECT_LE(static_cast<int>(ran.size()), threads);
  }
}

TEST(HelperThreads, WithoutHelpersAllRunsOnTheCaller) {
  HelperThreads set(0);
  const std::thread::id caller = std::this_thread::get_id();
  int others = 0;
  set.Run(8, [&](int) { others += std::this_thread::get_id() != caller; });
  EXPECT_EQ(others, 0);
  EXPECT_EQ(set.Started(), 0);
}

TEST(HelperThreads, AFailingPartReachesTheCallerAfterTheOthers) {
  HelperThreads set(3);
  std::atomic<int> done{0};
  EXPECT_THROW(set.Run(16,
                       [&](int i) {
                         if (i == 5) throw std::runtime_error("part 5");
                         done.fetch_add(1);
                       }),
               std::runtime_error);
  EXPECT_EQ(done.load(), 15);
  done = 0;
  set.Run(4, [&](int) { done.fetch_add(1); });  // still usable
  EXPECT_EQ(done.load(), 4);
}

TEST(HelperThreads, TheSetCountHoldsForTheWholeProcess) {
  const int machine = HelperThreads::DefaultHelpers();
  HelperThreads::SetThreads(1);
  EXPECT_EQ(HelperThreads::DefaultHelpers(), 0);
  EXPECT_EQ(HelperThreads::ComputeHelpers(), 0);
  EXPECT_EQ(HelperThreads::ThreadsFor(40), 1);
  HelperThreads::SetThreads(12);
  EXPECT_EQ(HelperThreads::DefaultHelpers(), 11);
  EXPECT_EQ(HelperThreads::ComputeHelpers(), 11);
  HelperThreads::SetThreads(0);
  EXPECT_EQ(HelperThreads::DefaultHelpers(), machine);
  // Compute-bound work may take more threads than memory-bound work, never
  // fewer and never more than the processors allow.
  const int compute = HelperThreads::ComputeHelpers();
  EXPECT_GE(compute, machine);
  EXPECT_LT(compute, HelperThreads::kMostThreads);
  EXPECT_EQ(HelperThreads::ThreadsFor(0), machine + 1);
  EXPECT_EQ(HelperThreads::ThreadsFor(int64_t{1} << 40), compute + 1);
}

#if defined(__GLIBC__)
// A side thread starts away from its creator's processor but ends up free
// to run wherever its creator may: it must not stay pinned.
TEST(SideThread, RunsItsBodyOnceWithTheCreatorsProcessors) {
  cpu_set_t creator;
  ASSERT_EQ(sched_getaffinity(0, sizeof creator, &creator), 0);
  int runs = 0;
  cpu_set_t own;
  CPU_ZERO(&own);
  {
    tarvex::SideThread t([&] {
      ++runs;
      sched_getaffinity(0, sizeof own, &own);
    });
    EXPECT_TRUE(t.Joinable());
    t.Join();
    EXPECT_FALSE(t.Joinable());
    t.Join();  // once is enough
  }
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(CPU_EQUAL(&own, &creator));
}
#endif
