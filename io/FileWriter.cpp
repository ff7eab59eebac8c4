#include "io/FileWriter.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tarvex {
namespace {

std::string Reason(int err) { return std::strerror(err); }

// ---------------------------------------------------------------------------
// The temporary files of the writes in progress, for the signal handlers.
// A slot holds the folder's descriptor and the file's short name; the
// handler only reads them and calls unlinkat, both safe in a handler.

constexpr int kTempSlots = 8;
constexpr size_t kTempNameSize = 32;

struct TempSlot {
  std::atomic<int> Folder{-1};  // -1 free, -2 being filled, else the folder
  char Name[kTempNameSize] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);

TempSlot g_tempSlots[kTempSlots];

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[std::size(kCleanupSignals)];

extern "C" void RemoveTempFilesAndResignal(int sig) {
  const int savedErrno = errno;
  for (TempSlot& slot : g_tempSlots) {
    const int folder = slot.Folder.load(std::memory_order_acquire);
    if (folder >= 0) ::unlinkat(folder, slot.Name, 0);
  }
  // The earlier disposition (the default: end the process) takes the signal,
  // which stays blocked until this handler returns.
  for (size_t k = 0; k < std::size(kCleanupSignals); ++k)
    if (kCleanupSignals[k] == sig) ::sigaction(sig, &g_previous[k], nullptr);
  ::raise(sig);
  errno = savedErrno;
}

// Blocks the cleanup signals for the life of the object, so that a file is
// never created or renamed without being known to the handlers.
class CleanupSignalsBlocked {
 public:
  CleanupSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCleanupSignals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~CleanupSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
  CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

int RegisterTemp(int folder, const char (&name)[kTempNameSize]) {
  for (int k = 0; k < kTempSlots; ++k) {
    int expected = -1;
    if (g_tempSlots[k].Folder.compare_exchange_strong(expected, -2)) {
      std::memcpy(g_tempSlots[k].Name, name, kTempNameSize);
      g_tempSlots[k].Folder.store(folder, std::memory_order_release);
      return k;
    }
  }
  return -1;  // more writes at once than slots: this one is not cleaned up
}

void UnregisterTemp(int slot) {
  if (slot >= 0) g_tempSlots[slot].Folder.store(-1, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// Writing

// Writes all of the buffers, continuing after short writes and waiting on a
// descriptor that was left non-blocking.
bool WriteAll(int fd, std::vector<iovec>& buffers) {
  iovec* iov = buffers.data();
  size_t count = buffers.size();
  while (count > 0) {
    const int batch = static_cast<int>(std::min<size_t>(count, IOV_MAX));
    const ssize_t n = ::writev(fd, iov, batch);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, -1) < 0 && errno != EINTR) return false;
        continue;
      }
      return false;
    }
    size_t left = static_cast<size_t>(n);
    while (count > 0 && left >= iov->iov_len) {
      left -= iov->iov_len;
      ++iov;
      --count;
    }
    if (count > 0) {
      iov->iov_base = static_cast<uint8_t*>(iov->iov_base) + left;
      iov->iov_len -= left;
    }
  }
  return true;
}

std::vector<iovec> Buffers(std::span<const FileChunk> chunks) {
  std::vector<iovec> iov;
  iov.reserve(chunks.size());
  for (const FileChunk& c : chunks)
    if (c.Size > 0) iov.push_back({const_cast<void*>(c.Data), c.Size});
  return iov;
}

// Writes to a pipe, a FIFO or a device whose reader may go away: that is an
// error of this write (EPIPE), not a signal that ends the process.
bool WriteAllNoSigpipe(int fd, std::vector<iovec>& buffers) {
  sigset_t pipeSet, old, pending;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  const bool ok = WriteAll(fd, buffers);
  const int err = errno;
  if (!ok && err == EPIPE && !wasPending) {
    const timespec now{0, 0};
    while (sigtimedwait(&pipeSet, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return ok;
}

// What a path names once its symbolic links are followed.
struct Target {
  enum Kind { Missing, Regular, Special } Kind = Missing;
  std::string Path;      // the path of the file itself, no link left in its last part
  struct stat Stat {};   // for Regular and Special
};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows the chain of links the path ends in, as the system would, but
// stops at the first name that does not exist: a dangling link names the
// file to create. Fails with errno for a loop, a folder or an unreadable
// path.
bool Resolve(const std::string& path, Target& t) {
  std::string p = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      t.Kind = Target::Missing;
      t.Path = p;
      return true;
    }
    if (S_ISLNK(st.st_mode)) {
      // A link that ends at a pipe, a device or a terminal is opened through
      // itself: the links of /proc/self/fd (and so /dev/stdout) name a pipe
      // by no path at all.
      struct stat end {};
      if (::stat(p.c_str(), &end) == 0 && !S_ISREG(end.st_mode) && !S_ISDIR(end.st_mode)) {
        t.Kind = Target::Special;
        t.Path = p;
        t.Stat = end;
        return true;
      }
      if (hops >= 40) {
        errno = ELOOP;
        return false;
      }
      std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
      const ssize_t n = ::readlink(p.c_str(), buffer.data(), buffer.size());
      if (n < 0) return false;
      if (n == 0 || static_cast<size_t>(n) >= buffer.size()) {
        errno = n == 0 ? ENOENT : ENAMETOOLONG;
        return false;
      }
      std::string link(buffer.data(), static_cast<size_t>(n));
      p = link[0] == '/' ? link : FolderOf(p) + link;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    t.Kind = S_ISREG(st.st_mode) ? Target::Regular : Target::Special;
    t.Path = p;
    t.Stat = st;
    return true;
  }
}

// How long a FIFO without a reader is given to get one.
constexpr int kReaderWaitMs = 2000;

// Opens a special file for writing without waiting in open() (a FIFO
// without a reader, a terminal line). -1 with errno on failure.
int OpenSpecial(const std::string& path, bool& noReader) {
  noReader = false;
  for (int waited = 0;; waited += 20) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO) return fd;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode) || waited >= kReaderWaitMs) {
      noReader = S_ISFIFO(st.st_mode);
      errno = ENXIO;
      return -1;
    }
    const timespec pause{0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

enum class Outcome { Done, Failed, TryAgain };

// A special file is written as it is, never replaced.
Outcome WriteSpecial(const Target& t, std::vector<iovec>& buffers, int& err, bool& noReader) {
  const int fd = OpenSpecial(t.Path, noReader);
  if (fd < 0) {
    err = errno;
    return Outcome::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
    // Replaced by a regular file since it was looked at: start over.
    ::close(fd);
    return Outcome::TryAgain;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const bool ok = WriteAllNoSigpipe(fd, buffers);
  err = errno;
  if (::close(fd) != 0 && ok) {
    err = errno;
    return Outcome::Failed;
  }
  return ok ? Outcome::Done : Outcome::Failed;
}

// A short name for the temporary file, so that any name the folder takes
// for the file itself works.
void TempName(char (&name)[kTempNameSize]) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  uint8_t random[10] = {};
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    static std::atomic<uint32_t> counter{0};
    const uint64_t mix = (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) ^
                         static_cast<uint64_t>(::time(nullptr)) * 2654435761u;
    for (size_t k = 0; k < sizeof random; ++k) random[k] = static_cast<uint8_t>(mix >> (k * 6));
  }
  std::memcpy(name, ".tarvex-", 8);
  for (size_t k = 0; k < sizeof random; ++k) name[8 + k] = kLetters[random[k] % 36];
  name[8 + sizeof random] = '\0';
}

// The file `name` of the folder `dir` written in place, truncated first:
// 0 when done, otherwise the error (a file that is no longer regular is
// refused with EAGAIN).
int WriteInPlace(int dir, const std::string& name, std::vector<iovec>& buffers) {
  const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return EAGAIN;
  }
  const bool ok = WriteAll(fd, buffers);
  const int writeErr = errno;
  const bool closed = ::close(fd) == 0;
  const int closeErr = errno;
  if (!ok) return writeErr != 0 ? writeErr : EIO;
  if (!closed) return closeErr != 0 ? closeErr : EIO;
  return 0;
}

// A regular file, or a new one: written beside it and renamed over it.
Outcome WriteRegular(const Target& t, std::vector<iovec>& buffers, int& err) {
  const std::string folder = FolderOf(t.Path);
  const std::string name = t.Path.substr(folder.size());
  if (name.empty()) {
    err = EISDIR;
    return Outcome::Failed;
  }
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    err = errno;
    return Outcome::Failed;
  }
  const bool exists = t.Kind == Target::Regular;
  auto failed = [&](int e) {
    err = e;
    ::close(dir);
    return Outcome::Failed;
  };
  // A file we may not write stays as it is, as an in-place write would.
  if (exists && ::faccessat(dir, name.c_str(), W_OK, 0) != 0) return failed(errno);

  char temp[kTempNameSize];
  int fd = -1, slot = -1;
  {
    CleanupSignalsBlocked blocked;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      TempName(temp);
      // A new file gets the usual mode (0666 less the umask, or the folder's
      // default ACL); a replaced one its own, set below.
      fd = ::openat(dir, temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd >= 0) slot = RegisterTemp(dir, temp);
  }
  if (fd < 0) {
    const int e = errno;
    // A folder that takes no new file, holding a file we may write: that
    // file is written in place, as an editor would.
    if (exists && (e == EACCES || e == EPERM)) {
      const int inPlaceErr = WriteInPlace(dir, name, buffers);
      if (inPlaceErr != 0) return failed(inPlaceErr);
      ::close(dir);
      return Outcome::Done;
    }
    return failed(e);
  }

  auto abandon = [&](int e) {
    if (fd >= 0) ::close(fd);
    {
      CleanupSignalsBlocked blocked;
      ::unlinkat(dir, temp, 0);
      UnregisterTemp(slot);
    }
    return failed(e);
  };
  if (exists) {
    // Owner and group first: a change of owner clears the set-id bits that
    // the mode then restores. Where the process may not give the file away,
    // it keeps at least the group when it can.
    if ((t.Stat.st_uid != ::geteuid() || t.Stat.st_gid != ::getegid()) &&
        ::fchown(fd, t.Stat.st_uid, t.Stat.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), t.Stat.st_gid);
    if (::fchmod(fd, t.Stat.st_mode & 07777) != 0) return abandon(errno);
  }
  if (!WriteAll(fd, buffers)) return abandon(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(errno);
  {
    CleanupSignalsBlocked blocked;
    if (::renameat(dir, temp, dir, name.c_str()) != 0) return abandon(errno);
    UnregisterTemp(slot);
  }
  ::close(dir);
  return Outcome::Done;
}

}  // namespace

bool WriteOutputFile(const std::string& path, std::span<const FileChunk> chunks,
                     std::string* reason) {
  auto fail = [&](int err) {
    if (reason) *reason = Reason(err);
    return false;
  };
  if (path.empty()) return fail(ENOENT);
  std::vector<iovec> buffers = Buffers(chunks);

  if (path == kStandardOutputPath) {
    if (!WriteAllNoSigpipe(STDOUT_FILENO, buffers)) return fail(errno);
    return true;
  }

  for (int attempt = 0; attempt < 3; ++attempt) {
    Target t;
    if (!Resolve(path, t)) return fail(errno);
    int err = 0;
    bool noReader = false;
    const Outcome o = t.Kind == Target::Special ? WriteSpecial(t, buffers, err, noReader)
                                                : WriteRegular(t, buffers, err);
    if (o == Outcome::Done) return true;
    if (o == Outcome::Failed) {
      if (noReader) {
        if (reason) *reason = "no process reads from the FIFO";
        return false;
      }
      return fail(err);
    }
  }
  return fail(EAGAIN);
}

bool WriteOutputFile(const std::string& path, std::string_view contents, std::string* reason) {
  const FileChunk chunk{contents.data(), contents.size()};
  return WriteOutputFile(path, std::span<const FileChunk>(&chunk, 1), reason);
}

bool OverwriteFileStart(const std::string& path, std::string_view contents, std::string* reason) {
  auto fail = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return fail(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return fail(std::strerror(errno));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = ::pwrite(fd, contents.data() + done, contents.size() - done,
                               static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      return fail(std::strerror(err));
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return fail(std::strerror(errno));
  return true;
}

void InstallOutputCleanup() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  for (size_t k = 0; k < std::size(kCleanupSignals); ++k) {
    const int sig = kCleanupSignals[k];
    if (::sigaction(sig, nullptr, &g_previous[k]) != 0) continue;
    if (!(g_previous[k].sa_flags & SA_SIGINFO) && g_previous[k].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTempFilesAndResignal;
    sigemptyset(&action.sa_mask);
    for (int other : kCleanupSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    ::sigaction(sig, &action, nullptr);
  }
}

}  // namespace tarvex
