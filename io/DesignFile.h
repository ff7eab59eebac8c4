// Design files (".tarvex"): the design text of wheel/DesignCodec.h read from
// and written to a file.
#pragma once

#include <string>

#include "wheel/EntryRules.h"

namespace tarvex {

// Reads the design in `path` into `entries`. Only a regular file of at most
// kMaxDesignFileBytes is read: a folder, a device, a FIFO or a socket is
// refused without waiting on it, and so is a larger file, before any of it is
// read. False with the reason in `error` (not naming the path, which the
// caller shows with it); `entries` is then untouched. `note` (when given)
// tells of a design from a later version, read as far as this one can.
[[nodiscard]] bool ReadDesignFile(const std::string& path, EntryInput& entries, std::string& error,
                                  std::string* note = nullptr);

// Writes the design of `entries` to `path` with the one file writer (an
// existing file is replaced only by a complete new one). False with the
// reason in `error`.
[[nodiscard]] bool WriteDesignFile(const std::string& path, const EntryInput& entries,
                                   std::string& error);

}  // namespace tarvex
