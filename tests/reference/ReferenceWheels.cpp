#include "tests/reference/ReferenceWheels.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "render/MonoImage.h"
#include "render/Reduce.h"
#include "render/uDrawWheel.h"
#include "wheel/TrackPatterns.h"

namespace tarvex::refset {
namespace {

constexpr int32_t kPreviewSide = 1152;
constexpr int32_t kThumbSide = 144;

// A Custom row: runs of ones and zeros of lengths 1, 2, 3, ... taken from a
// fixed sequence, so that runs of every length meet every neighbour.
std::string CustomRuns(int32_t cells, uint32_t seed) {
  std::string s;
  uint32_t x = seed;
  char c = '1';
  while (static_cast<int32_t>(s.size()) < cells) {
    x = x * 1664525u + 1013904223u;
    const int32_t len = 1 + static_cast<int32_t>((x >> 24) % 7);
    for (int32_t k = 0; k < len && static_cast<int32_t>(s.size()) < cells; ++k) s += c;
    c = c == '1' ? '0' : '1';
  }
  return s;
}

// A definition as the entry rules leave it: cell counts per track, strings
// built by the wheel type's pattern rule. `cells` is the count entered for
// the types with one count; Unencoded and Custom on several tracks vary it
// per track unless `sameCells`.
WheelDef Make(int32_t type, int32_t tracks, int32_t cells, bool sameCells = false) {
  WheelDef d;
  d.WheelType = type;
  d.NumTracks = tracks;
  d.OuterDia = 2.0f;
  d.InnerDia = 0.5f;
  d.PixPerIn = 1200;
  std::array<std::string, kMaxTracks + 1> rows{};
  for (int32_t t = 1; t <= tracks; ++t) {
    switch (type) {
      case wtUnencoded:
        d.TrackCells[t] = sameCells ? cells : cells + 4 * (t - 1);
        break;
      case wtIndex:
        d.TrackCells[t] = cells;
        d.BlankTrack[t] = t > 2;
        break;
      case wtQuad:
      case wtQuadIndex:
        d.TrackCells[t] = cells;
        d.BlankTrack[t] = t > (type == wtQuad ? 2 : 3);
        break;
      case wtGray:
        d.TrackCells[t] = PowerOfTwo(tracks);
        break;
      case wtBinary:
        d.TrackCells[t] = PowerOfTwo(tracks + 1 - t);
        break;
      case wtCustom:
        d.TrackCells[t] = sameCells ? cells : cells + 3 * (t - 1);
        rows[t] = CustomRuns(d.TrackCells[t], 7u * static_cast<uint32_t>(t));
        break;
    }
  }
  // A blank track among coded ones.
  if (tracks == 8 && (type == wtUnencoded || type == wtCustom) && !sameCells) d.BlankTrack[5] = true;
  BuildTrackStrings(d, rows);
  return d;
}

int32_t MinTracks(int32_t type) {
  return type == wtQuad || type == wtIndex ? 2 : (type == wtQuadIndex ? 3 : 1);
}

std::string TypeName(int32_t type) { return kWheelTypeCodes[static_cast<size_t>(type)]; }

// Every type on its fewest tracks and on 8, both directions, normal and
// negative, as preview and at the given full size.
void AddEveryType(std::vector<RefCase>& out, const std::vector<int32_t>& sides, bool previews) {
  for (int32_t type = 0; type < kWheelTypeCount; ++type) {
    for (int32_t tracks : {MinTracks(type), 8}) {
      const int32_t cells = type == wtCustom ? 40 : 12;
      for (int32_t dir = 0; dir <= 1; ++dir) {
        for (bool neg : {false, true}) {
          WheelDef d = Make(type, tracks, cells);
          d.Direction = dir;
          d.NegImage = neg;
          const std::string base = TypeName(type) + "-t" + std::to_string(tracks) + "-d" +
                                   std::to_string(dir) + (neg ? "-neg" : "");
          if (previews) out.push_back({base + "-preview", d, kPreviewSide, neg ? 18 : 3, true});
          for (int32_t side : sides)
            out.push_back({base + "-" + std::to_string(side), d, side, 3, false});
        }
      }
    }
  }
}

// Dense tracks: the cell counts of the range on 1 and 8 tracks, quadrature,
// Custom runs and all-ones, some of them negative.
void AddDense(std::vector<RefCase>& out, int32_t side, const std::vector<int32_t>& counts,
              const std::vector<int32_t>& counts8) {
  const std::string at = std::string("-").append(std::to_string(side));
  for (int32_t tracks : {1, 8})
    for (int32_t n : tracks == 1 ? counts : counts8)
      out.push_back({"UNC-dense-t" + std::to_string(tracks) + "-c" + std::to_string(n) + at,
                     Make(wtUnencoded, tracks, n, true), side, 3, false});
  for (int32_t c : {8, 2048, 50000})
    out.push_back({"TWO-dense-c" + std::to_string(c) + at, Make(wtQuad, 2, c), side, 3, false});
  out.push_back({"TWI-dense-c8192" + at, Make(wtQuadIndex, 3, 8192), side, 3, false});
  WheelDef ones = Make(wtCustom, 1, 30140, true);
  ones.TrackData[1].assign(30140, '1');
  out.push_back({"CUS-ones-c30140" + at, ones, side, 3, false});
  out.push_back({"CUS-runs-t1-c30140" + at, Make(wtCustom, 1, 30140, true), side, 3, false});
  out.push_back({"CUS-runs-t8-c4096" + at, Make(wtCustom, 8, 4096, true), side, 3, false});
  for (int32_t n : {1024, 100000}) {
    WheelDef d = Make(wtUnencoded, 8, n, true);
    d.NegImage = true;
    out.push_back({std::string("UNC-dense-t8-c").append(std::to_string(n)).append("-neg").append(at), d, side, 3, false});
  }
  WheelDef q = Make(wtQuad, 2, 50000);
  q.NegImage = true;
  out.push_back({"TWO-dense-c50000-neg" + at, q, side, 3, false});
}

// The headline wheel: 8-track Gray, 2.4 in / 0.5 in, at the given sides.
void AddGraySizes(std::vector<RefCase>& out, const std::vector<int32_t>& sides) {
  for (int32_t side : sides) {
    WheelDef d = Make(wtGray, 8, 0);
    d.OuterDia = 2.4f;
    d.PixPerIn = side * 10 / 24;
    out.push_back({"GRA-t8-2.4in-" + std::to_string(side), d, side, 3, false});
  }
}

// Runs of filled cells whose inner edges the drawing may leave out: tracks
// a few pixels deeper than the pen and deeper, pens other than 3, and a
// hole wider than the last track's inner circle.
void AddFilledRuns(std::vector<RefCase>& out) {
  for (int32_t side : {110, 132, 154, 600})
    for (int32_t pen : {2, 3, 4})
      out.push_back({"CUS-runs-t8-c40-pen" + std::to_string(pen) + "-" + std::to_string(side),
                     Make(wtCustom, 8, 40), side, pen, false});
  for (int32_t pen : {2, 5, 6}) {
    WheelDef d = Make(wtGray, 8, 0);
    d.OuterDia = 2.4f;
    out.push_back({"GRA-t8-2.4in-pen" + std::to_string(pen) + "-2400", d, 2400, pen, false});
  }
  WheelDef b = Make(wtBinary, 8, 0);
  b.Direction = 1;
  b.NegImage = true;
  out.push_back({"BIN-t8-d1-neg-1600", b, 1600, 3, false});
  WheelDef hole = Make(wtCustom, 4, 36, true);
  hole.OuterDia = 0.8f;
  hole.InnerDia = 0.7f;
  out.push_back({"CUS-runs-t4-c36-hole-480", hole, 480, 3, false});
}

}  // namespace

std::vector<RefCase> QuickSet() {
  std::vector<RefCase> out;
  AddEveryType(out, {2400}, true);
  AddDense(out, 1600, {16, 64, 256, 1024, 4096, 16384, 100000}, {16, 64, 256, 1024, 4096});
  AddFilledRuns(out);
  // Beyond the caches: the image is drawn in batches, filled by threads.
  AddGraySizes(out, {4800});
  std::vector<RefCase> large;
  AddDense(large, 4800, {4096}, {256});
  for (RefCase& c : large)  // the slowest stay in the dense set
    if (c.Name.find("c50000") == std::string::npos && c.Name.find("c100000") == std::string::npos &&
        c.Name.find("c30140") == std::string::npos)
      out.push_back(std::move(c));
  return out;
}

std::vector<RefCase> DenseSet() {
  std::vector<RefCase> out;
  const std::vector<int32_t> counts = {16, 64, 256, 1024, 4096, 16384, 100000};
  AddDense(out, 28800, counts, counts);
  // Other pens over dense tracks: even, thick (the negative preview's) and
  // odd at a middle size.
  out.push_back({"UNC-dense-t8-c16384-pen2-28800", Make(wtUnencoded, 8, 16384, true), 28800, 2,
                 false});
  WheelDef thick = Make(wtQuad, 2, 50000);
  thick.NegImage = true;
  out.push_back({"TWO-dense-c50000-neg-pen18-28800", thick, 28800, 18, false});
  out.push_back({"CUS-runs-t8-c4096-pen5-4800", Make(wtCustom, 8, 4096, true), 4800, 5, false});
  AddGraySizes(out, {1152, 2400, 4800, 9600, 14400, 19200, 28800});
  AddEveryType(out, {28800}, false);
  return out;
}

uint64_t Checksum(const RefCase& c) {
  MonoImage img;
  if (!img.Resize(c.Side, c.Side)) return 0;
  TDrawWheel(c.Def).Draw(img, c.Pen);
  const MonoImage* shown = &img;
  MonoImage thumb;
  if (c.Preview) {
    if (!thumb.Resize(kThumbSide, kThumbSide)) return 0;
    StretchBlackWins(img, thumb);
    shown = &thumb;
  }
  return ImageChecksum(*shown);
}

uint64_t ImageChecksum(const MonoImage& img) {
  uint64_t h = 14695981039346656037ull;
  const uint8_t* p = img.Bits();
  for (size_t i = 0, n = img.ByteCount(); i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

std::string FormatChecksum(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

bool ReadChecksums(const std::string& path, std::vector<std::pair<std::string, uint64_t>>& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string name, hex;
    if (!(ls >> name >> hex)) continue;
    out.emplace_back(name, std::stoull(hex, nullptr, 16));
  }
  return true;
}

}  // namespace tarvex::refset
