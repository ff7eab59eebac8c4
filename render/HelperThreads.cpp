#include "render/HelperThreads.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif
#include <unistd.h>  // sysconf

namespace tarvex {

namespace {
std::atomic<int> threadsSet{0};  // 0: the machine's default

struct Launch {
  std::function<void()> body;
#if defined(__GLIBC__)
  cpu_set_t allowed;     // the creator's processors, the thread's own once it runs
  bool restore = false;  // the thread was started on fewer
#endif
};

void* RunLaunch(void* arg) noexcept {  // an exception out of body ends the process, as in std::thread
  const std::unique_ptr<Launch> launch(static_cast<Launch*>(arg));
#if defined(__GLIBC__)
  if (launch->restore) pthread_setaffinity_np(pthread_self(), sizeof launch->allowed, &launch->allowed);
#endif
  launch->body();
  return nullptr;
}

}  // namespace

SideThread::SideThread(std::function<void()> body, size_t stackBytes) {
  auto launch = std::make_unique<Launch>();
  launch->body = std::move(body);
  pthread_attr_t attr;
  if (const int rc = pthread_attr_init(&attr); rc != 0)
    throw std::system_error(rc, std::generic_category(), "cannot start a thread");
  if (stackBytes > 0) {
    const long page = sysconf(_SC_PAGESIZE);
    const size_t unit = page > 0 ? static_cast<size_t>(page) : 4096;
    const size_t size =
        std::max((stackBytes + unit - 1) / unit * unit, static_cast<size_t>(PTHREAD_STACK_MIN));
    pthread_attr_setstacksize(&attr, size);  // left at the default when refused
  }
#if defined(__GLIBC__)
  // Every processor the creator may use but the one it runs on; with no
  // other, wherever the system places it.
  if (sched_getaffinity(0, sizeof launch->allowed, &launch->allowed) == 0) {
    cpu_set_t away = launch->allowed;
    const int here = sched_getcpu();
    if (here >= 0 && here < CPU_SETSIZE && CPU_ISSET(here, &away)) {
      CPU_CLR(here, &away);
      launch->restore =
          CPU_COUNT(&away) > 0 && pthread_attr_setaffinity_np(&attr, sizeof away, &away) == 0;
    }
  }
#endif
  const int rc = pthread_create(&thread_, &attr, RunLaunch, launch.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "cannot start a thread");
  launch.release();  // the thread's own now
  running_ = true;
}

void SideThread::Join() {
  if (!running_) return;
  pthread_join(thread_, nullptr);
  running_ = false;
}

void SideThread::Detach() {
  if (!running_) return;
  pthread_detach(thread_);
  running_ = false;
}

int HelperThreads::DefaultHelpers() {
  const int set = threadsSet.load(std::memory_order_relaxed);
  if (set > 0) return set - 1;
  // Counted once: the count is read from the system's files each time.
  static const unsigned processors = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(processors, 1u, 4u)) - 1;
}

int HelperThreads::ComputeHelpers() {
  const int set = threadsSet.load(std::memory_order_relaxed);
  if (set > 0) return set - 1;
  // The processors this process may run on (a CPU affinity mask, taskset,
  // a container's cpuset), counted once.
  static const int processors = [] {
#if defined(__linux__)
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0)
      return CPU_COUNT(&cpus);
#endif
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
  }();
  return std::max(std::min(processors, kMostThreads) - 1, DefaultHelpers());
}

int HelperThreads::ThreadsFor(int64_t threads) {
  const int64_t least = DefaultHelpers() + 1, most = ComputeHelpers() + 1;
  return static_cast<int>(std::clamp(threads, least, most));
}

void HelperThreads::SetThreads(int threads) {
  threadsSet.store(threads > 0 ? threads : 0, std::memory_order_relaxed);
}

HelperThreads::~HelperThreads() {
  // Every helper is past its start by the end of a drawing; waiting for
  // that leaves no thread half-started, with memory of the set's that no
  // running thread holds yet.
  State& s = *state_;
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    s.done.wait(lock, [&s] { return s.running >= s.expected; });
    s.stop = true;
  }
  s.wake.notify_all();
}

void HelperThreads::Start(int wanted) {
  wanted = std::min(wanted, most_);
  if (started_ >= wanted) return;
  State& s = *state_;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.expected += wanted - started_;
  }
  try {
    SideThread([state = state_, index = started_, wanted] { Serve(state, index, wanted); }).Detach();
    started_ = wanted;
  } catch (...) {
    // Thread creation failed (std::system_error) or its state could not be
    // allocated (std::bad_alloc). Do with the helpers there are, and do
    // not try again.
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.expected -= wanted - started_;
    }
    most_ = started_;
  }
}

void HelperThreads::Serve(const std::shared_ptr<State>& state, int index, int last) {
  // Each helper ends by itself once the set is gone; the state goes with
  // the last of them. One that cannot start the next leaves it out: the
  // parts run on the threads there are.
  State& s = *state;
  if (index + 1 < last) {
    try {
      SideThread([state, index, last] { Serve(state, index + 1, last); }).Detach();
    } catch (...) {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.expected -= last - (index + 1);
    }
  }
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.running;
  }
  s.done.notify_all();
  Loop(s);
}

void HelperThreads::Run(int parts, const std::function<void(int)>& part, int threads) {
  if (parts <= 0) return;
  threads = threads > 0 ? std::min(threads, parts) : parts;
  if (threads > 1) Start(threads - 1);
  State& s = *state_;
  if (threads == 1 || started_ == 0) {
    for (int i = 0; i < parts; ++i) part(i);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.part = &part;
    s.parts = parts;
    s.next.store(0, std::memory_order_relaxed);
    s.error = nullptr;
    s.wanted = threads - 1;
    s.joined = 0;
    s.open = true;
    s.busy = 0;
    ++s.generation;
  }
  s.wake.notify_all();
  s.Work();
  std::exception_ptr error;
  {
    // Every part is taken: a helper not in the job by now would find
    // nothing left to do. Only those in it are waited for.
    std::unique_lock<std::mutex> lock(s.mutex);
    s.open = false;
    s.done.wait(lock, [&s] { return s.busy == 0; });
    s.part = nullptr;
    error = s.error;
    s.error = nullptr;
  }
  if (error) std::rethrow_exception(error);
}

void HelperThreads::State::Work() {
  for (;;) {
    const int i = next.fetch_add(1, std::memory_order_relaxed);
    if (i >= parts) return;
    try {
      (*part)(i);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      if (!error) error = std::current_exception();
    }
  }
}

void HelperThreads::Loop(State& s) {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(s.mutex);
  for (;;) {
    s.wake.wait(lock, [&] { return s.stop || s.generation != seen; });
    if (s.stop) return;
    seen = s.generation;
    // Woken too late (the caller has taken every part) or not needed.
    if (!s.open || s.joined >= s.wanted) continue;
    ++s.joined;
    ++s.busy;
    lock.unlock();
    s.Work();
    lock.lock();
    if (--s.busy == 0 && !s.open) s.done.notify_one();
  }
}

}  // namespace tarvex
