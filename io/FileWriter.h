// The one file writer behind every output: the BMP, the vector files, the
// reports and the design files. An existing regular file is replaced only
// when the new one is complete, so a failed write leaves neither a truncated
// file nor a damaged earlier one.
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

// Writes the chunks to `path`. Returns true, or false with the system's
// reason in `reason` (when given); nothing else is reported.
[[nodiscard]] bool WriteOutputFile(const std::string& path, std::span<const FileChunk> chunks,
                                   std::string* reason);
[[nodiscard]] bool WriteOutputFile(const std::string& path, std::string_view contents,
                                   std::string* reason);

}  // namespace tarvex
