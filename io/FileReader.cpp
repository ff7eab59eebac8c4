/*
 * Reads the start of a regular file into a string, up to maxBytes; a longer file is cut there and
 * still counts as Ok. The file's type is checked on the open descriptor, ahead of the first read.
 */
#include "io/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvex {

ReadFileResult ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes,
                               std::string* reason) {
  bytes.clear();
  auto fail = [&](const char* why) {
    if (reason) *reason = why;
    return ReadFileResult::Failed;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadFileResult::Missing : fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first, because close may change errno.
    const int err = errno;
    ::close(fd);
    return fail(std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
  }
  // Sized for the largest result up front; the resize after the loop trims it to what was read.
  bytes.resize(maxBytes);
  size_t got = 0;
  while (got < maxBytes) {
    const ssize_t n = ::read(fd, bytes.data() + got, maxBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      // A failed read hands back no partial content.
      bytes.clear();
      return fail(std::strerror(err));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  ::close(fd);
  return ReadFileResult::Ok;
}

}  // namespace tarvex
