// The one file writer behind every output: the BMP, the vector files, the
// reports and the design files.
//
// What the path names decides how it is written:
// - a regular file, or nothing yet: the contents go to a temporary file with
//   a short name in the same folder, which replaces the path only when it is
//   complete, so a failed write leaves neither a truncated file nor a damaged
//   earlier one. A replaced file keeps its mode and, where the process may
//   (as root), its owner and group. The temporary file is removed when the
//   process is ended by SIGINT, SIGTERM or SIGHUP (InstallOutputCleanup).
// - a symbolic link: the file it names, followed to the end of the chain; a
//   link whose file does not exist yet creates that file. The link stays.
// - a FIFO, a character device, a terminal or any other special file: written
//   directly, never replaced (/dev/full fails with "No space left on device";
//   a FIFO nobody reads fails after a short wait instead of hanging).
// - "-" (kStandardOutputPath): the process's standard output, written as it
//   is. Callers that take a path from a dialog never pass it; write "./-" for
//   a file of that name.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tarvex {

// One piece of the file's contents, written in order.
struct FileChunk {
  const void* Data = nullptr;
  size_t Size = 0;
};

inline constexpr std::string_view kStandardOutputPath = "-";

// Writes the chunks to `path`. Returns true, or false with the reason (the
// system's, where there is one) in `reason` (when given); nothing else is
// reported.
[[nodiscard]] bool WriteOutputFile(const std::string& path, std::span<const FileChunk> chunks,
                                   std::string* reason);
[[nodiscard]] bool WriteOutputFile(const std::string& path, std::string_view contents,
                                   std::string* reason);

// Writes `contents` over the first bytes of the regular file at `path`,
// creating it when it is missing and keeping whatever lies beyond them (a
// longer settings file keeps its tail). Anything but a regular file is
// refused ("not a regular file") and never opened in a way that could wait.
[[nodiscard]] bool OverwriteFileStart(const std::string& path, std::string_view contents,
                                      std::string* reason);

// Installs, once per process, the handlers of SIGINT, SIGTERM and SIGHUP that
// remove the temporary file of a write in progress and then end the process
// as the signal would have (a signal the process ignores stays ignored).
// Call it early in main(), before any thread starts.
void InstallOutputCleanup();

}  // namespace tarvex
