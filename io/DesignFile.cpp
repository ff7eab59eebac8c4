/*
 * Moves a design between a path and an EntryInput, with the codec of wheel/DesignCodec.h in
 * between. Reading opens the path, checks the open descriptor, gathers the whole content in a
 * string and only then decodes it. Writing encodes first, so a design that cannot be encoded never
 * reaches the file writer.
 */
#include "io/DesignFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "io/FileWriter.h"
#include "wheel/DesignCodec.h"

namespace tarvex {
namespace {

// Owns one descriptor, so every early return of ReadRegularFile closes it. Copying is deleted
// because two owners would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

std::string NotAFile(mode_t mode) {
  const char* kind = S_ISDIR(mode)                    ? "a folder"
                     : S_ISFIFO(mode)                 ? "a FIFO"
                     : S_ISSOCK(mode)                 ? "a socket"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                      : nullptr;
  return kind ? std::string("it is ") + kind + ", not a file" : "it is not a regular file";
}

// Shifting right by 20 turns bytes into whole MiB. The text names kMaxDesignFileBytes, which is
// the limit ReadDesignFile passes.
std::string TooLarge() {
  return "the file is larger than " + std::to_string(kMaxDesignFileBytes >> 20) +
         " MiB, too large for a design";
}

// The whole of a regular file of at most `limit` bytes.
bool ReadRegularFile(const std::string& path, size_t limit, std::string& bytes, std::string& error) {
  // Non-blocking, so that opening a FIFO with no writer returns at once; the
  // check below refuses it before anything is read.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.Get() < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Asks the open descriptor, not the path, so the type and size belong to the very file that is
  // read.
  if (::fstat(fd.Get(), &st) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = NotAFile(st.st_mode);
    return false;
  }
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit) {
    error = TooLarge();
    return false;
  }
  // The file may grow while it is read: never more than the limit.
  bytes.assign(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  for (;;) {
    // A full buffer must grow before the next read, since a read of zero bytes would look like the
    // end. A 10-byte file fills its 10 bytes, grows to 4106, and the next read returns 0. Growth
    // stops at limit + 1: once that extra byte is filled, the file is too large.
    if (got == bytes.size()) {
      if (bytes.size() > limit) {
        error = TooLarge();
        return false;
      }
      bytes.resize(std::min(limit + 1, bytes.size() + 4096));
    }
    const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return true;
}

}  // namespace

bool ReadDesignFile(const std::string& path, EntryInput& entries, std::string& error,
                    std::string* note) {
  // Cleared before reading, so a failed read leaves no note from an earlier call.
  if (note) note->clear();
  std::string bytes;
  if (!ReadRegularFile(path, kMaxDesignFileBytes, bytes, error)) return false;
  return DecodeDesign(bytes, entries, error, note);
}

bool WriteDesignFile(const std::string& path, const EntryInput& entries, std::string& error) {
  std::string json;
  if (!EncodeDesign(entries, json, error)) return false;
  return WriteOutputFile(path, json, &error);
}

}  // namespace tarvex
