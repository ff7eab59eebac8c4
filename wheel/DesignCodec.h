// Wheel designs: the entries of the window as a JSON text (UTF-8), written
// and read here, kept in files with the extension ".tarvex"
// (docs/design-format.md describes the format).
//
// A design holds every entry as it was typed: the texts of the four number
// boxes and of the eight track rows stay texts, so that opening a design
// reproduces exactly what the window held. Diameters are written with the
// full stop as the decimal separator whatever the window's locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wheel/EntryRules.h"

namespace tarvex {

inline constexpr const char* kDesignFormat = "tarvex-design";
inline constexpr int64_t kDesignVersion = 1;
inline constexpr const char* kDesignSuffix = "tarvex";  // the file name's extension, no dot

// Limits of what a design may hold. A track row takes as many characters as
// the window's track box (a track's most cells, and one more); the other
// boxes as many as a window box takes by default. Characters are counted as
// the window's boxes count them: one beyond U+FFFF counts twice. A file is
// at most 8 MiB, room for every design within these limits whatever its
// characters, and containers nest at most 16 deep (the format needs 3).
inline constexpr size_t kMaxDesignRowChars = kMaxTrackCells + 1;
inline constexpr size_t kMaxDesignBoxChars = 32767;
inline constexpr size_t kMaxDesignFileBytes = size_t{8} << 20;
inline constexpr int kMaxDesignNesting = 16;

// The entries a design takes for every key it leaves out: those of a window
// started without a settings file (type "Unencoded", 1 track, 2.0 and 0.5
// inches, 1200 pixels per inch, "Incr CW", not negative, empty unmarked
// rows), with the full stop as the separator.
[[nodiscard]] EntryInput DefaultDesignEntries();

// The design of `entries` (their diameters written with the full stop in
// place of entries.DecimalSep). False with the reason when a text is not
// valid UTF-8 or is longer than the limits above: no file the reader would
// refuse is ever made.
[[nodiscard]] bool EncodeDesign(const EntryInput& entries, std::string& json, std::string& error);

// Reads a design. On success fills `entries` (DecimalSep '.', every key the
// text leaves out at its default) and returns true. Otherwise returns false
// with the reason in `error`, naming the key and what was expected, and
// leaves `entries` untouched. Keys it does not know are ignored. A design
// of a later version than kDesignVersion is read as far as this version
// understands it: `note` (when given) then says so, and is emptied
// otherwise; an error names the later version too.
[[nodiscard]] bool DecodeDesign(std::string_view json, EntryInput& entries, std::string& error,
                                std::string* note = nullptr);

// The wheel type of a three-letter code (UNC .. CUS), in any case.
[[nodiscard]] bool WheelTypeFromCode(std::string_view code, int32_t& type);

}  // namespace tarvex
