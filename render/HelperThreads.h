// A set of helper threads that share out a job's parts with the caller.
//
// The helpers are started on first use and kept until the set is destroyed,
// so one drawing starts them once however many jobs it runs; the set does
// not wait for them to end when destroyed. A helper that
// cannot be started (a process limit, no memory for its stack) is not an
// error: the parts run on the helpers that did start, or all on the
// caller's thread. Every part runs exactly once whichever thread takes it,
// so a job whose parts do not depend on one another gives the same result
// on any number of threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

namespace tarvex {

// A thread of its own, joined when destroyed. It starts on another
// processor than its creator's where the process may run on one, and may
// then run anywhere the process may: a new thread started on its
// creator's processor can keep that processor for milliseconds, and the
// creator, which meant to go on with its own work meanwhile, waits.
class SideThread {
 public:
  SideThread() = default;
  // Throws std::system_error when the thread cannot be started and
  // std::bad_alloc, as std::thread does. A stack of stackBytes (rounded up
  // to what the system takes; 0: the system's default size).
  explicit SideThread(std::function<void()> body, size_t stackBytes = 0);
  ~SideThread() { Join(); }
  SideThread(SideThread&& o) noexcept : thread_(o.thread_), running_(o.running_) {
    o.running_ = false;
  }
  SideThread& operator=(SideThread&&) = delete;
  SideThread(const SideThread&) = delete;
  SideThread& operator=(const SideThread&) = delete;

  bool Joinable() const { return running_; }
  // Waits for the thread to end (nothing when it was joined already).
  void Join();
  // Lets the thread end on its own, unwaited for.
  void Detach();

 private:
  pthread_t thread_{};
  bool running_ = false;
};

class HelperThreads {
 public:
  // At most `most` helpers besides the caller (0: the caller alone).
  explicit HelperThreads(int most) : most_(most > 0 ? most : 0) {}
  ~HelperThreads();
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;

  // Runs part(0) .. part(parts - 1), each once, on the caller's thread and
  // on up to parts - 1 helpers (up to threads - 1 when threads is given),
  // and returns when all have ended; each thread takes the next part left
  // when done with one. The first exception a part throws is thrown here,
  // after the other parts ended. A helper that wakes only once every part
  // is taken takes no part: the caller does not wait for it.
  void Run(int parts, const std::function<void(int)>& part, int threads = 0);
  // Starts up to `wanted` helpers without waiting for them: one thread
  // started here, which starts the next, and so on, each taking part in
  // the jobs run once it is running. Run starts them so when it needs
  // more; a caller that knows it will need them can start them early.
  void Start(int wanted);

  // The helpers started (some may not be running yet).
  int Started() const { return started_; }

  // Threads worth using for memory-bound work besides the caller: the
  // count set by SetThreads less one, or else up to three, fewer on a
  // smaller machine.
  static int DefaultHelpers();
  // Threads worth using for compute-bound work besides the caller (a dense
  // wheel's strokes, the narrow-cell scan, many small fills): the count set
  // by SetThreads less one, or else one less than the processors this
  // process may run on, at most kMostThreads - 1. Never below
  // DefaultHelpers().
  static int ComputeHelpers();
  static constexpr int kMostThreads = 16;
  // The threads, the caller included, for a compute-bound job worth
  // `threads` of them: no fewer than DefaultHelpers() + 1, no more than
  // ComputeHelpers() + 1.
  static int ThreadsFor(int64_t threads);
  // The threads (the caller included) every drawing of this process uses
  // from now on; 0 or less: the machine's default again. For a whole
  // process, set before drawing starts (a command-line option).
  static void SetThreads(int threads);

 private:
  // What the helpers share with the set. It outlives the set while a
  // helper holds it: the set does not wait for its helpers to end, so that
  // a drawing that ends does not wait for helpers asleep elsewhere to wake.
  struct State {
    std::mutex mutex;
    std::condition_variable wake, done;
    bool stop = false;
    uint64_t generation = 0;  // one more for every job
    bool open = false;        // helpers may still join the current job
    int busy = 0;             // helpers that joined the current job and are in it
    int expected = 0;         // helpers started or being started
    int running = 0;          // helpers past their start
    int wanted = 0;           // helpers the current job takes
    int joined = 0;           // helpers that joined it
    const std::function<void(int)>* part = nullptr;
    int parts = 0;
    std::atomic<int> next{0};  // the next part to take
    std::exception_ptr error;
    void Work();
  };
  // Helper `index` of `last`: starts the next one, then serves the set.
  static void Serve(const std::shared_ptr<State>& state, int index, int last);
  static void Loop(State& s);

  int most_;
  int started_ = 0;  // helpers asked for: those not yet running take no part
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tarvex
