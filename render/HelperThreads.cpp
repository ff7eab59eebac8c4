#include "render/HelperThreads.h"

#include <algorithm>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tarvex {

namespace {
std::atomic<int> threadsSet{0};  // 0: the machine's default
}  // namespace

int HelperThreads::DefaultHelpers() {
  const int set = threadsSet.load(std::memory_order_relaxed);
  if (set > 0) return set - 1;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) - 1;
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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void HelperThreads::Start(int wanted) {
  wanted = std::min(wanted, most_);
  if (static_cast<int>(threads_.size()) >= wanted) return;
  try {
    threads_.reserve(static_cast<size_t>(most_));  // no thread is ever moved
    while (static_cast<int>(threads_.size()) < wanted) {
      const int index = static_cast<int>(threads_.size());
      threads_.emplace_back([this, index] { Loop(index); });
    }
  } catch (...) {
    // Thread creation failed (std::system_error) or its state could not be
    // allocated (std::bad_alloc); nothing half-made is left behind. Do
    // with the helpers there are, and do not try again.
    most_ = static_cast<int>(threads_.size());
  }
}

void HelperThreads::Run(int parts, const std::function<void(int)>& part) {
  if (parts <= 0) return;
  if (parts > 1) Start(parts - 1);
  if (parts == 1 || threads_.empty()) {
    for (int i = 0; i < parts; ++i) part(i);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    part_ = &part;
    parts_ = parts;
    next_.store(0, std::memory_order_relaxed);
    error_ = nullptr;
    // Only the helpers the parts need are woken and waited for: a set
    // started for a large job is not all woken for every small one.
    active_ = std::min(static_cast<int>(threads_.size()), parts - 1);
    busy_ = active_;
    ++generation_;
  }
  wake_.notify_all();
  Work();
  std::exception_ptr error;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    part_ = nullptr;
    error = error_;
    error_ = nullptr;
  }
  if (error) std::rethrow_exception(error);
}

void HelperThreads::Work() {
  for (;;) {
    const int i = next_.fetch_add(1, std::memory_order_relaxed);
    if (i >= parts_) return;
    try {
      (*part_)(i);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!error_) error_ = std::current_exception();
    }
  }
}

void HelperThreads::Loop(int index) {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || (generation_ != seen && index < active_); });
    if (stop_) return;
    seen = generation_;
    lock.unlock();
    Work();
    lock.lock();
    if (--busy_ == 0) done_.notify_one();
  }
}

}  // namespace tarvex
