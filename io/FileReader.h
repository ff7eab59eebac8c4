// Reading a small file of the program's own (the settings file, a design)
// without ever waiting on it: the path is opened without blocking and read
// only when it is a regular file, so a FIFO, a terminal or a device put in
// its place cannot hold the program up.
#pragma once

#include <cstddef>
#include <string>

namespace tarvex {

enum class ReadFileResult {
  Ok,       // `bytes` holds the file's first bytes, at most maxBytes
  Missing,  // nothing at the path (the usual first run)
  Failed,   // `reason` says why: the system's reason, or "not a regular file"
};

[[nodiscard]] ReadFileResult ReadRegularFile(const std::string& path, size_t maxBytes,
                                             std::string& bytes, std::string* reason);

}  // namespace tarvex
