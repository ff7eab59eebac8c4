#include "render/HelperThreads.h"

#include <algorithm>

namespace tarvex {

namespace {
std::atomic<int> threadsSet{0};  // 0: the machine's default
}  // namespace

int HelperThreads::DefaultHelpers() {
  const int set = threadsSet.load(std::memory_order_relaxed);
  if (set > 0) return set - 1;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) - 1;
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
    while (static_cast<int>(threads_.size()) < wanted) threads_.emplace_back([this] { Loop(); });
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
    busy_ = static_cast<int>(threads_.size());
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

void HelperThreads::Loop() {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    lock.unlock();
    Work();
    lock.lock();
    if (--busy_ == 0) done_.notify_one();
  }
}

}  // namespace tarvex
