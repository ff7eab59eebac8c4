// The reference wheels: a fixed set of definitions, image sides and pens
// whose drawn pixels are pinned by checksums committed beside them, so that
// any change to the renderer that moves a single pixel is caught.
//
// Two sets:
// - "quick": every wheel type on 1 and 8 tracks, both directions, normal and
//   negative, as the preview (1152 px, pen 3 or 18, reduced to 144 x 144)
//   and full size at moderate sides, plus the dense cell counts at a
//   moderate side. Checked by the core tests on every build.
// - "dense": the dense wheels and the largest wheels at 28800 px, checked
//   by hand with reference-checksums (see the README); minutes, not seconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/MonoImage.h"
#include "wheel/WheelDef.h"

namespace tarvex::refset {

struct RefCase {
  std::string Name;
  WheelDef Def;
  int32_t Side = 0;      // the image side drawn
  int32_t Pen = 3;
  bool Preview = false;  // reduced to 144 x 144 after drawing (Side is 1152)
};

std::vector<RefCase> QuickSet();
std::vector<RefCase> DenseSet();

// Draws the case and returns the FNV-1a 64 hash of the image's bytes (the
// 144 x 144 thumbnail for a preview), padding included.
uint64_t Checksum(const RefCase& c);
// The same hash of an image drawn elsewhere.
uint64_t ImageChecksum(const MonoImage& img);

// "name checksum" lines, as committed: reads them into (name, checksum)
// pairs; false when the file cannot be read.
bool ReadChecksums(const std::string& path, std::vector<std::pair<std::string, uint64_t>>& out);
std::string FormatChecksum(uint64_t v);

}  // namespace tarvex::refset
