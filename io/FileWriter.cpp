#include "io/FileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tarvex {
namespace {

std::string Reason(int err) { return std::strerror(err); }

// Writes all of the buffers, continuing after short writes.
bool WriteAll(int fd, iovec* iov, int count) {
  while (count > 0) {
    const ssize_t n = ::writev(fd, iov, count);
    if (n < 0) {
      if (errno == EINTR) continue;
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

}  // namespace

bool WriteOutputFile(const std::string& path, std::span<const FileChunk> chunks,
                     std::string* reason) {
  auto fail = [&](int err) {
    if (reason) *reason = Reason(err);
    return false;
  };
  if (path.empty()) return fail(ENOENT);

  // Replace what the path names: through a symbolic link, the file it
  // points to, so the link stays a link.
  std::string target = path;
  struct stat st {};
  bool exists = false;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
      }
    }
    if (::stat(target.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return fail(EISDIR);
      exists = true;
      // A file we may not write stays as it is, as an in-place write would.
      if (::access(target.c_str(), W_OK) != 0) return fail(errno);
    }
  }

  // The new file gets the mode of the one it replaces, or the usual mode of
  // a new file: 0666 less the umask (read without a lasting change).
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::string temp = target + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(errno);
  auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(err);
  };
  if (::fchmod(fd, mode) != 0) return abandon(errno);

  std::vector<iovec> iov;
  for (const FileChunk& c : chunks)
    if (c.Size > 0) iov.push_back({const_cast<void*>(c.Data), c.Size});
  if (!WriteAll(fd, iov.data(), static_cast<int>(iov.size()))) return abandon(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(err);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(err);
  }
  return true;
}

bool WriteOutputFile(const std::string& path, std::string_view contents, std::string* reason) {
  const FileChunk chunk{contents.data(), contents.size()};
  return WriteOutputFile(path, std::span<const FileChunk>(&chunk, 1), reason);
}

}  // namespace tarvex
