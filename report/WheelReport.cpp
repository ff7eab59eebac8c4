/*
 * Works out what a wheel's sensors read by measuring its cells as angles on a MakeWheelGeometry
 * result and turning those angles into figures, tables and warnings. Build fills one WheelReport
 * that is passed by reference through the steps: sizes and ink per track first, then Counts, then
 * the narrow parts and the seam and code warnings. The order matters, because Counts sets the kind
 * of code, the position grid and the decode rows that later steps read. MakeWheelReport then
 * searches for the least sufficient resolution and puts the pixel warnings, whose advice quotes
 * it, ahead of the others.
 */
#include "report/WheelReport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "wheel/NumParse.h"
#include "wheel/WheelGeometry.h"

namespace tarvex {
namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;

// The arc comes out in the unit of the radius, so the same call serves millimetres and pixels: 90
// degrees at radius 100 gives 157.08.
double DegToArc(double deg, double radius) { return deg * kPi / 180.0 * radius; }

// Fixed decimals with a full stop, whatever the locale.
std::string Fmt(int decimals, double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  // to_chars writes no terminating zero, so the string is cut at the end pointer it returns.
  return std::string(buf, res.ptr);
}

std::string Num(int64_t v) { return std::to_string(v); }

// The cell of track t around an angle in degrees (0 <= angle < 360), 1..n,
// by the drawn single-precision edges.
int64_t CellAt(const TrackGeometry& t, double angle) {
  // The division only gives a first guess; the two loops then move it to the cell whose drawn
  // edges really enclose the angle. A cell owns its start edge but not its end edge: with four
  // cells of 90 degrees, an angle of exactly 90 belongs to cell 2.
  const int64_t n = t.Cells;
  if (n <= 1) return 1;
  int64_t j = static_cast<int64_t>(std::floor(angle / t.Step)) + 1;
  // Near 360 degrees the rounded quotient can reach n, which would give cell n + 1.
  j = std::clamp<int64_t>(j, 1, n);
  while (j > 1 && angle < t.Edge(j - 1)) --j;
  while (j < n && angle >= t.Edge(j)) ++j;
  return j;
}

// Runs of equal cells round the turn: the smallest filled and open run in
// degrees, the number of filled runs and of changes. A run through 0
// degrees counts once.
struct RunStats {
  // A change is counted per run, filled or open, so a track with both kinds has as many changes as
  // runs, and a uniform track has none.
  int64_t filledCells = 0, filledRuns = 0, changes = 0;
  // Set only when mixed is true; otherwise both stay 0 and say nothing about a width.
  double minFilledDeg = 0, minOpenDeg = 0;
  bool mixed = false;  // both filled and open cells
  double filledDeg = 0;
};

// Two passes: the first adds up the filled cells and their angle from cell 1 on, the second walks
// the ring from a change so that the run through 0 degrees is measured whole. For "1001" with
// cells of 90 degrees the second pass starts at cell 2 and finds one open run of 180 degrees and
// one filled run of 180 (cells 4 and 1), so two changes.
RunStats Runs(const TrackGeometry& t) {
  RunStats s;
  const int64_t n = t.Cells;
  if (t.Blank || n < 1) return s;
  // t.Filled and t.FilledRuns, read from the pattern here; each edge's
  // angle worked out once where a loop steps over it.
  const int64_t limit = t.FilledLimit();
  const char* pattern = t.Pattern.data();
  // Cells are numbered from 1 and pattern characters from 0. A cell past the limit counts as open,
  // and the bound also keeps the read inside the pattern.
  auto filled = [&](int64_t j) { return j >= 1 && j <= limit && pattern[j - 1] == '1'; };
  for (int64_t j = 1; j <= limit;) {
    if (pattern[j - 1] != '1') {
      ++j;
      continue;
    }
    const int64_t first = j;
    while (j <= limit && pattern[j - 1] == '1') ++j;
    s.filledCells += j - first;
    // Cell j runs from edge j - 1 to edge j, and here j is already one past the run. For "0110"
    // with cells of 90 degrees, first is 2 and j is 4, giving Edge(3) - Edge(1) = 180.
    s.filledDeg += static_cast<double>(t.Edge(j - 1)) - t.Edge(first - 1);
  }
  s.mixed = s.filledCells > 0 && s.filledCells < n;
  // A uniform ring has no change to start from, so the search below would never end. A full ring
  // counts as one filled run with no edges.
  if (!s.mixed) {
    s.filledRuns = s.filledCells > 0 ? 1 : 0;
    return s;
  }
  // Start at a change so that no run wraps: the first cell that differs
  // from the one before it.
  int64_t start = 1;
  while (filled(start) == filled(start == 1 ? n : start - 1)) ++start;
  // Start values above any real run; both get replaced, since a mixed ring has at least one run of
  // each kind.
  s.minFilledDeg = s.minOpenDeg = 1e300;
  int64_t j = start;
  float before = t.Edge(j - 1);  // edge j - 1
  // done counts the cells visited, not the cell number, so the walk covers the ring exactly once
  // wherever it starts.
  for (int64_t done = 0; done < n;) {
    const bool f = filled(j);
    int64_t len = 0;
    double deg = 0;
    while (done < n && filled(j) == f) {
      const float edge = t.Edge(j);
      deg += static_cast<double>(edge) - before;
      ++len;
      ++done;
      j = j == n ? 1 : j + 1;
      // After the last cell the angle starts again at edge 0. Keeping the edge near 360 would make
      // the width of cell 1 negative.
      before = j == 1 ? t.Edge(0) : edge;
    }
    if (f) {
      ++s.filledRuns;
      s.minFilledDeg = std::min(s.minFilledDeg, deg);
    } else {
      s.minOpenDeg = std::min(s.minOpenDeg, deg);
    }
    ++s.changes;
  }
  return s;
}

// The run figures of every track, by track number: they depend on the
// cells alone, not on the resolution.
using TrackRuns = std::array<RunStats, kMaxTracks + 1>;
// Entry 0 stays unused so that track numbers index the array directly.
TrackRuns RunsOf(const WheelGeometry& g) {
  TrackRuns runs{};
  for (int i = 1; i <= g.NumTracks; ++i) {
    // Tracks of the same cells (the unencoded type's, often) have the same
    // runs.
    const TrackGeometry& t = g.Tracks[i];
    // 0 means no earlier twin, which works because tracks count from 1. Cells, step and pattern
    // must all match exactly before the figures are copied.
    int same = 0;
    for (int k = 1; k < i && same == 0; ++k) {
      const TrackGeometry& o = g.Tracks[k];
      if (o.Blank == t.Blank && o.Cells == t.Cells && o.Step == t.Step && o.Pattern == t.Pattern)
        same = k;
    }
    runs[static_cast<size_t>(i)] = same != 0 ? runs[static_cast<size_t>(same)] : Runs(t);
  }
  return runs;
}

// The quadrature phase of an I/Q state, in the forward order the strings
// give: (I, Q) = (0, 1), (0, 0), (1, 0), (1, 1).
int PhaseOf(bool i, bool q) {
  // One step forward adds 1 to the phase, modulo 4, and changes only one of the two signals. A
  // phase difference of 2 therefore means that both changed at once.
  if (!i) return q ? 0 : 1;
  return q ? 3 : 2;
}

bool IsCodeTrackOfCustom(const WheelGeometry& g, int i) {
  return i <= g.NumTracks && !g.Tracks[i].Blank && g.Tracks[i].Cells > 0;
}

// The reading unit of a track in degrees: one position of an absolute or
// custom code, otherwise one of its own cells.
double UnitDeg(const WheelReport& r, const WheelGeometry& g, int i) {
  // On a code wheel a sensor has to be right at every position, so a track with longer cells is
  // still judged by the width of one position. This needs Kind and DegPerPosition, so Classify
  // must have run.
  if (r.Kind == CodeKind::Gray || r.Kind == CodeKind::Binary || r.Kind == CodeKind::Custom)
    return r.DegPerPosition;
  return g.Tracks[i].Step;
}

std::string PositionList(const std::vector<int64_t>& p, size_t most = 12) {
  // With the default limit, 13 positions are all written out, while 14 give twelve and "and 2
  // more".
  if (p.size() == most + 1) ++most;  // "and 1 more" says no less than the number
  std::string s;
  for (size_t k = 0; k < p.size() && k < most; ++k) {
    if (k) s += ", ";
    s += Num(p[k]);
  }
  if (p.size() > most) s += " and " + Num(static_cast<int64_t>(p.size() - most)) + " more";
  return s;
}

// What a coded track is for.
std::string RoleOf(int32_t type, int i) {
  // Both tables are in track order, outermost first. The two quadrature types share one table, and
  // the limit on i keeps "index" away from the type without an index track.
  static const char* const kIndexRoles[] = {"code", "index"};
  static const char* const kQuadRoles[] = {"I", "Q", "index"};
  switch (type) {
    case wtUnencoded: return "pulse";
    case wtIndex: return i <= 2 ? kIndexRoles[i - 1] : "";
    case wtQuad: return i <= 2 ? kQuadRoles[i - 1] : "";
    case wtQuadIndex: return i <= 3 ? kQuadRoles[i - 1] : "";
    default: return "bit " + Num(i - 1);
  }
}

}  // namespace

const char* CodeKindName(CodeKind k) {
  switch (k) {
    case CodeKind::None: return "none";
    case CodeKind::Quadrature: return "quadrature";
    case CodeKind::Gray: return "gray";
    case CodeKind::Binary: return "binary";
    case CodeKind::Custom: return "custom";
  }
  // Reached only for a value outside the enumeration.
  return "none";
}

// Matches the exact strings MakeWheelReport puts in Kind, so a pixel warning renamed or added
// there must be changed here too.
bool IsImageWarning(const ReportWarning& w) {
  return w.Kind == "narrow-cells" || w.Kind == "ink-share";
}

namespace {

// The per-track figures that depend on the pixel grid only, and the
// narrow-cell warnings from them.
void NarrowParts(WheelReport& r, const WheelGeometry& g, const TrackRuns& runs) {
  // The pen is centred on the edges of the ink, so each border between filled and open moves by
  // half a pen into the open side.
  const double w = r.Pen;
  for (TrackReport& tr : r.Tracks) {
    const TrackGeometry& t = g.Tracks[tr.Number];
    if (tr.Blank || r.Side <= 0) continue;
    const RunStats& s = runs[static_cast<size_t>(tr.Number)];
    // Without a border between filled and open there is nothing for the pen to narrow, and the
    // minimum widths are not set.
    if (!s.mixed) continue;
    // Cells are narrowest at the inner edge, but nothing inside the hole counts, so the larger of
    // the two radii is used.
    const double edge = std::max(t.InnerRadPx, g.HoleRad);
    // A run of one cell loses or gains half a pen at both ends, while one unit at the end of a
    // longer run is touched at one end only; the smaller result counts. With a 3-pixel pen and a
    // unit of 5 px, an open run of 5 px leaves min(2, 3.5) = 2 px, and one of 10 px leaves min(7,
    // 3.5) = 3.5 px.
    const double u = DegToArc(UnitDeg(r, g, tr.Number), edge);
    const double open = DegToArc(s.minOpenDeg, edge), filled = DegToArc(s.minFilledDeg, edge);
    tr.HaveParts = true;
    // A pen wider than the open part closes it: nothing of it stays open.
    tr.NarrowOpenPx = std::max(0.0, std::min(open - w, u - w / 2));
    tr.NarrowFilledPx = std::min(filled + w, u + w / 2);
  }
}

// HaveParts has to be tested first, because the widths of a track without parts are 0 and would
// look too narrow. The warning loop in MakeWheelReport uses the same test; if the two differ, the
// advised resolution no longer matches the warnings.
bool NarrowFires(const WheelReport& r) {
  for (const TrackReport& t : r.Tracks)
    if (t.HaveParts && (t.NarrowOpenPx < kNarrowLimitPx || t.NarrowFilledPx < kNarrowLimitPx))
      return true;
  return false;
}

// The kind of code and the position grid: the coded track with the most
// cells.
int Classify(WheelReport& r, const WheelDef& def, const WheelGeometry& g) {
  // Also used by the resolution search, so it sets only the kind and the grid and leaves the
  // costly decode table to CodeCounts.
  const int n = g.NumTracks;
  switch (def.WheelType) {
    case wtQuad:
    case wtQuadIndex: r.Kind = CodeKind::Quadrature; break;
    case wtGray: r.Kind = CodeKind::Gray; break;
    case wtBinary: r.Kind = CodeKind::Binary; break;
    case wtCustom: {
      int coded = 0;
      // -1 means no coded track seen yet. Comparing each track with the one before it is enough to
      // prove them all equal.
      int64_t cells = -1;
      bool same = true;
      for (int i = 1; i <= n; ++i) {
        if (!IsCodeTrackOfCustom(g, i)) continue;
        ++coded;
        if (cells >= 0 && g.Tracks[i].Cells != cells) same = false;
        cells = g.Tracks[i].Cells;
      }
      // Custom tracks form a code only when at least two carry cells and all of those have the
      // same count. Otherwise Kind stays None and there is no decode table.
      if (coded >= 2 && same) r.Kind = CodeKind::Custom;
      break;
    }
    default: break;
  }
  // Only a strictly larger count replaces the choice, so the outermost track wins a tie.
  int grid = 1;
  for (int i = 1; i <= n; ++i)
    if (!g.Tracks[i].Blank && g.Tracks[i].Cells > g.Tracks[grid].Cells) grid = i;
  if (r.Kind == CodeKind::Gray || r.Kind == CodeKind::Binary || r.Kind == CodeKind::Custom) {
    // Blank tracks count as bits too. That keeps bit i - 1 tied to track i, at the price of codes
    // that can never occur.
    r.CodeBits = n;
    r.Positions = g.Tracks[grid].Cells;
    r.DegPerPosition = g.Tracks[grid].Step;
  }
  return grid;
}

// The bits of every track at angle `mid`, track 1 first ('-' for a blank
// track), and the code they form (track i is bit i - 1).
void BitsAt(const WheelGeometry& g, double mid, std::string& bits, uint32_t& code) {
  const int n = g.NumTracks;
  // Blank tracks keep the '-' and add nothing to the code. Tracks read as "1-1" give code 1 + 4 =
  // 5.
  bits.assign(static_cast<size_t>(n), '-');
  code = 0;
  for (int i = 1; i <= n; ++i) {
    const TrackGeometry& t = g.Tracks[i];
    if (t.Blank || t.Cells < 1) continue;
    const bool f = t.Filled(CellAt(t, mid));
    bits[static_cast<size_t>(i - 1)] = f ? '1' : '0';
    if (f) code |= 1u << (i - 1);
  }
}

// The decode table of an absolute or custom wheel, on the cells of the grid
// track gt, and the direction the positions count.
void CodeCounts(WheelReport& r, const WheelDef& def, const WheelGeometry& g, const TrackGeometry& gt) {
  const int n = g.NumTracks;
  // The direction choice turns the numbering round for absolute types only; custom wheels keep the
  // order of their strings.
  const bool reversed = IsAbsoluteType(def.WheelType) && def.Direction == 1;
  // One entry for each code that n tracks can form, so any code from BitsAt is a valid index. The
  // table doubles with every track.
  r.Lookup.assign(size_t{1} << n, -1);
  r.Decode.resize(static_cast<size_t>(r.Positions));
  for (int64_t v = 0; v < r.Positions; ++v) {
    DecodeRow& row = r.Decode[static_cast<size_t>(v)];
    // With 8 positions, position 0 is cell 1 in the normal order and cell 8 when reversed, where
    // position 7 is cell 1.
    const int64_t j = reversed ? r.Positions - v : v + 1;
    row.Index = v;
    row.StartDeg = gt.Edge(j - 1);
    row.EndDeg = gt.Edge(j);
    // Read at the middle of the position, well away from the edges, where rounding could pick a
    // neighbouring cell of another track.
    BitsAt(g, 0.5 * (row.StartDeg + row.EndDeg), row.Bits, row.Code);
    // The first position to read a code keeps it, so later positions with the same code decode to
    // that first one and not to their own index.
    if (r.Lookup[row.Code] < 0) r.Lookup[row.Code] = v;
  }
  for (DecodeRow& row : r.Decode) row.DecodesTo = r.Lookup[row.Code];
  if (reversed)
    r.DirectionText =
        "The code counts up as the wheel turns counter-clockwise, seen from the printed side "
        "(\"Incr CCW\"): position 0 lies just below three o'clock and the positions follow "
        "clockwise round the wheel. Seen from the back every direction is the other way round.";
  else if (r.Kind == CodeKind::Custom)
    r.DirectionText =
        "Position p is character p + 1 of every track string. Position 0 lies just above three "
        "o'clock and the positions follow counter-clockwise round the wheel, so the position "
        "counts up as the wheel turns clockwise, seen from the printed side (the direction "
        "choice does not apply to custom wheels). Seen from the back every direction is the "
        "other way round.";
  else
    r.DirectionText =
        "The code counts up as the wheel turns clockwise, seen from the printed side "
        "(\"Incr CW\"): position 0 lies just above three o'clock and the positions follow "
        "counter-clockwise round the wheel. Seen from the back every direction is the other "
        "way round.";
}

// The counts of a quadrature wheel: cycles, edges, the decode table of the
// I/Q states and the steps of one turn, with the warning of an odd count.
void QuadratureCounts(WheelReport& r, const WheelDef& def, const WheelGeometry& g) {
  const int n = g.NumTracks;
  const TrackGeometry& ti = g.Tracks[1];
  const TrackGeometry& tq = g.Tracks[2];
  r.CodeBits = n;
  // The track holds two cells per entered count and four per cycle. 202 cells give an entered
  // count of 101 and 50.5 cycles; dividing by 4.0 keeps the half cycle that marks an odd count.
  r.EnteredCount = def.TrackCells[1] / 2;
  r.Cycles = def.TrackCells[1] / 4.0;
  r.EdgesI = Runs(ti).changes;
  r.EdgesQ = Runs(tq).changes;
  r.CountsX4 = r.EdgesI + r.EdgesQ;
  r.DegPerCount = ti.Step;
  const int64_t counts = ti.Cells;
  r.Decode.resize(static_cast<size_t>(counts));
  for (int64_t k = 0; k < counts; ++k) {
    DecodeRow& row = r.Decode[static_cast<size_t>(k)];
    row.Index = k;
    row.StartDeg = ti.Edge(k);
    row.EndDeg = ti.Edge(k + 1);
    BitsAt(g, 0.5 * (row.StartDeg + row.EndDeg), row.Bits, row.Code);
    // For quadrature this is the phase 0 to 3, not a position; the step loop below works on these
    // values. Count k is cell k + 1.
    row.DecodesTo = PhaseOf(ti.Filled(k + 1), tq.Filled(k + 1));
  }
  std::vector<int64_t> bad;
  for (int64_t k = 0; k < counts; ++k) {
    // The last count steps to count 0, so the seam at three o'clock is tested like any other step.
    const int64_t next = (k + 1) % counts;
    // The remainder of a negative number is negative in C++, hence the added 4: from phase 3 to
    // phase 0 is -3, which becomes 1, a step forward.
    const int64_t d = ((r.Decode[static_cast<size_t>(next)].DecodesTo -
                        r.Decode[static_cast<size_t>(k)].DecodesTo) % 4 + 4) % 4;
    // 1 is forward and 3 is one step back. 2 means both signals changed, so the direction is
    // unknown, and 0 means the state did not change. Everything but a forward step is kept for the
    // warning.
    if (d == 1) ++r.StepsForward;
    else if (d == 3) ++r.StepsBackward, bad.push_back(k);
    else if (d == 2) ++r.StepsInvalid, bad.push_back(k);
    else ++r.StepsNone, bad.push_back(k);
  }
  r.DirectionText =
      "Turning clockwise, seen from the printed side, the counts go up and I leads Q by a "
      "quarter cycle (I rises, then Q rises); turning counter-clockwise Q leads. Seen from the "
      "back every direction is the other way round.";
  if (!bad.empty()) {
    ReportWarning w;
    w.Kind = "seam";
    w.Summary = "odd count " + Num(r.EnteredCount) + ": " + Num(r.StepsBackward + r.StepsInvalid) +
                " wrong step" + (r.StepsBackward + r.StepsInvalid == 1 ? "" : "s") +
                " per turn at three o'clock";
    w.Reason = "The entered count " + Num(r.EnteredCount) +
               " is odd: the I and Q strings do not close into whole cycles at three o'clock, so "
               "one turn gives " + Num(r.StepsForward) + " forward, " + Num(r.StepsBackward) +
               " backward and " + Num(r.StepsInvalid) +
               " invalid steps; the count drifts on every revolution (steps after count " +
               PositionList(bad) + ").";
    w.Action = "Enter an even count: each entered cell is half an I/Q cycle.";
    w.Positions = bad;
    r.Warnings.push_back(w);
  }
}

// The index cell against the I/Q states or the code track's cells.
void IndexCounts(WheelReport& r, const WheelDef& def, const WheelGeometry& g) {
  const int n = g.NumTracks;
  // 0 stands for a wheel type without an index track.
  const int indexTrack = def.WheelType == wtIndex ? 2 : def.WheelType == wtQuadIndex ? 3 : 0;
  if (indexTrack && indexTrack <= n) {
    const TrackGeometry& ix = g.Tracks[indexTrack];
    const std::vector<CellRun> runs = ix.FilledRuns();
    if (!runs.empty()) {
      r.HaveIndex = true;
      // Only the first filled run is reported. Its First and Last are cell numbers, so the run
      // starts at the edge before First.
      r.IndexStartDeg = ix.Edge(runs.front().First - 1);
      r.IndexEndDeg = ix.Edge(runs.front().Last);
      const TrackGeometry& ct = g.Tracks[1];
      // Both ends are moved slightly inwards before the lookup, because an angle on an edge
      // belongs to the cell that follows. An index from 90 to 180 degrees over cells of 90 degrees
      // then gives cell 2 for both ends; without the shift the end would fall in cell 3.
      const int64_t first = CellAt(ct, r.IndexStartDeg + 1e-9 * ct.Step);
      int64_t last = CellAt(ct, std::max(0.0, r.IndexEndDeg - 1e-6 * ct.Step));
      if (last < first) last = first;
      if (def.WheelType == wtQuadIndex) {
        std::string states;
        // Lists eight cells at most to keep the text short; the range of counts in the sentence
        // still covers the whole index.
        for (int64_t k = first; k <= last && k <= first + 7; ++k) {
          if (!states.empty()) states += ", ";
          states += std::string("I=") + (g.Tracks[1].Filled(k) ? "1" : "0") +
                    " Q=" + (g.Tracks[2].Filled(k) ? "1" : "0");
        }
        r.IndexAgainst = "counts " + Num(first - 1) + " to " + Num(last - 1) + " (" + states +
                         "): the index is on for half a cycle, while I is 0";
      } else {
        std::string cells;
        for (int64_t k = first; k <= last && k <= first + 7; ++k) {
          if (!cells.empty()) cells += ", ";
          cells += Num(k) + (ct.Filled(k) ? " (filled)" : " (open)");
        }
        r.IndexAgainst = "code-track cell " + cells + ": the index is on while the code track is open";
      }
    }
  }
}

// Classify has to come first, since its result picks the branch and the grid track.
void Counts(WheelReport& r, const WheelDef& def, const WheelGeometry& g) {
  const int grid = Classify(r, def, g);
  if (r.Kind == CodeKind::Gray || r.Kind == CodeKind::Binary || r.Kind == CodeKind::Custom) {
    CodeCounts(r, def, g, g.Tracks[grid]);
  } else if (r.Kind == CodeKind::Quadrature) {
    QuadratureCounts(r, def, g);
  } else {
    r.DirectionText =
        def.WheelType == wtCustom
            ? "The tracks do not form one code; the cells of each track follow counter-clockwise "
              "from three o'clock, character 1 first, seen from the printed side."
            : "The pattern reads the same both ways round; it gives no direction.";
  }

  // Pulses and edges of the first track of the unencoded types.
  if (def.WheelType == wtUnencoded || def.WheelType == wtIndex) {
    // Only track 1 is counted here, even when an unencoded wheel has more tracks; the others have
    // their figures in their own TrackReport.
    const RunStats s = Runs(g.Tracks[1]);
    r.PulsesPerTurn = s.filledRuns;
    r.EdgesPerTurn = s.changes;
  }

  IndexCounts(r, def, g);
}

void SeamWarnings(WheelReport& r, const WheelDef& def, const WheelGeometry& g) {
  if (def.WheelType != wtUnencoded && def.WheelType != wtIndex) return;
  // On an index wheel only the code track is checked, since the index track is not an even row of
  // pulses.
  for (int i = 1; i <= (def.WheelType == wtIndex ? 1 : g.NumTracks); ++i) {
    const TrackGeometry& t = g.Tracks[i];
    // A single cell has no neighbour to make a double gap with. With 5 cells, cells 5 and 1 are
    // both open and meet at three o'clock.
    if (t.Blank || t.Cells < 2 || t.Cells % 2 == 0) continue;
    ReportWarning w;
    w.Kind = "seam";
    w.Track = i;
    w.Summary = "track " + Num(i) + ": odd count " + Num(t.Cells) +
                " leaves a double gap at three o'clock";
    w.Reason = "Track " + Num(i) + " has an odd count (" + Num(t.Cells) + "): cells " +
               Num(t.Cells) + " and 1 are both open, so the gap at three o'clock is twice as "
               "wide as the others and one pulse per turn is missing from the even spacing.";
    w.Action = "Enter an even count.";
    r.Warnings.push_back(w);
  }
}

void CustomCodeWarnings(WheelReport& r) {
  if (r.Kind != CodeKind::Custom) return;
  // The map is ordered, so the warnings come by rising code, and the positions under each code
  // rise because the decode rows do.
  std::map<uint32_t, std::vector<int64_t>> byCode;
  for (const DecodeRow& row : r.Decode) byCode[row.Code].push_back(row.Index);
  const int64_t codes = int64_t{1} << r.CodeBits;
  for (auto& [code, pos] : byCode) {
    if (pos.size() < 2) continue;
    ReportWarning w;
    w.Kind = "repeated-code";
    w.Summary = "positions " + PositionList(pos, 4) + " read the same code " + Num(code);
    w.Code = code;
    w.Reason = "Positions " + PositionList(pos) + (pos.size() == 2 ? " both" : " all") +
               " read code " + Num(code) + " (" +
               r.Decode[static_cast<size_t>(pos[0])].Bits +
               ", track 1 first): the sensors cannot tell them apart.";
    // If there are more positions than codes, no change of the strings can help: 10 positions on 3
    // tracks have only 8 codes to share. The advice then has to be about cells or tracks.
    w.Action = r.Positions > codes
                   ? Num(r.Positions) + " positions cannot all differ with " +
                         Num(r.CodeBits) + " tracks (" + Num(codes) +
                         " codes): use fewer cells or more tracks."
                   : std::string("Change the strings so that every position reads its own code.");
    w.Positions = pos;
    r.Warnings.push_back(w);
  }
  std::vector<int64_t> steps;
  const size_t n = r.Decode.size();
  // The exclusive or leaves a 1 for each track that changes: codes 3 and 4 differ in three bits.
  // Equal neighbours give 0 and are left to the repeated-code warning. The modulo includes the
  // step from the last position to 0.
  for (size_t v = 0; v < n; ++v)
    if (std::popcount(r.Decode[v].Code ^ r.Decode[(v + 1) % n].Code) > 1)
      steps.push_back(static_cast<int64_t>(v));
  if (!steps.empty()) {
    ReportWarning w;
    w.Kind = "multi-bit-step";
    w.Summary = "more than one bit changes after position " + PositionList(steps, 4);
    w.Reason = "More than one bit changes from position p to p + 1 for p = " + PositionList(steps) +
               " (the last position steps to 0): a sensor on the edge can read a code that is "
               "off by more than one position.";
    w.Action = "Order the code so that one bit changes per step (a Gray code).";
    w.Positions = steps;
    r.Warnings.push_back(w);
  }
}

WheelReport Build(const WheelDef& def, bool withDrawn) {
  WheelReport r;
  // No image beyond the size limit (a vector file needs none): no pixel figures.
  const int64_t fullSide = ImageSide(def.PixPerIn, def.OuterDia);
  // Side 0 is the mark for no image: NarrowParts and the drawn ink shares both skip it, while the
  // angles and millimetres are still filled in.
  const int32_t side = fullSide > kMaxImageSide || fullSide < 0 ? 0 : static_cast<int32_t>(fullSide);
  const WheelGeometry g = MakeWheelGeometry(def, side);
  const TrackRuns runs = RunsOf(g);
  r.WheelType = def.WheelType;
  r.NumTracks = g.NumTracks;
  r.OuterDiaIn = def.OuterDia;
  r.InnerDiaIn = def.InnerDia;
  r.PixPerIn = def.PixPerIn;
  r.Side = side;
  r.Direction = def.Direction;
  r.Negative = def.NegImage;
  r.OuterRadPx = g.OuterRad;
  r.HoleRadPx = g.HoleRad;
  r.TrackWidthPx = g.TrackWidth;
  r.OuterRadMm = g.OuterRadMm;
  r.HoleRadMm = g.HoleRadMm;
  r.TrackWidthMm = g.TrackWidthMm;

  for (int i = 1; i <= g.NumTracks; ++i) {
    const TrackGeometry& t = g.Tracks[i];
    TrackReport tr;
    tr.Number = i;
    tr.Blank = t.Blank || t.Cells < 1;
    tr.Cells = tr.Blank ? 0 : t.Cells;
    tr.OuterMm = t.OuterRadMm;
    tr.InnerMm = t.InnerRadMm;
    tr.MiddleMm = 0.5 * (t.OuterRadMm + t.InnerRadMm);
    tr.WidthMm = t.OuterRadMm - t.InnerRadMm;
    tr.OuterPx = t.OuterRadPx;
    tr.InnerPx = t.InnerRadPx;
    tr.WidthPx = t.OuterRadPx - t.InnerRadPx;
    tr.MiddlePx = 0.5 * (t.OuterRadPx + t.InnerRadPx);
    // A blank track keeps the zero defaults for all that follows from its cells, but has its
    // radii.
    if (!tr.Blank) {
      tr.PitchDeg = t.Step;
      tr.CellInnerMm = DegToArc(t.Step, tr.InnerMm);
      tr.CellOuterMm = DegToArc(t.Step, tr.OuterMm);
      tr.CellInnerPx = DegToArc(t.Step, tr.InnerPx);
      tr.CellOuterPx = DegToArc(t.Step, tr.OuterPx);
      const RunStats& s = runs[static_cast<size_t>(i)];
      tr.FilledCells = s.filledCells;
      tr.FilledRuns = s.filledRuns;
      tr.EdgesPerTurn = s.changes;
      tr.InkDesigned = 100.0 * s.filledDeg / 360.0;
    }
    tr.Role = tr.Blank ? std::string() : RoleOf(def.WheelType, i);
    r.Tracks.push_back(tr);
  }

  // The drawn ink first: its working memory is given back before the
  // decode table of a dense wheel is made (the report may be worked out
  // beside a full-size drawing).
  if (withDrawn && side > 0) {
    const std::vector<double> drawn = DrawnInkShares(g, r.Pen);
    for (TrackReport& tr : r.Tracks) {
      if (tr.Blank) continue;
      tr.InkDrawn = drawn[static_cast<size_t>(tr.Number)];
      tr.HaveDrawn = true;
    }
  }
  // Must run before NarrowParts, whose reading unit depends on Kind and DegPerPosition, and before
  // CustomCodeWarnings, which goes through the decode rows.
  Counts(r, def, g);
  NarrowParts(r, g, runs);
  SeamWarnings(r, def, g);
  CustomCodeWarnings(r);
  return r;
}

// The least resolution at which no track gets the narrow-cell warning, 0
// when none up to the size limit does.
int32_t MinimumResolution(const WheelDef& def) {
  if (def.OuterDia <= 0) return 0;
  // The highest resolution to try comes from dividing the size limit by the diameter; it is then
  // lowered until ImageSide itself, with its own rounding, stays within the limit.
  int32_t hi = static_cast<int32_t>(std::floor(kMaxImageSide / static_cast<double>(def.OuterDia)));
  while (hi > 1 && ImageSide(hi, def.OuterDia) > kMaxImageSide) --hi;
  WheelDef probe = def;
  std::optional<TrackRuns> runs;  // the same at every resolution
  // Fills just what the narrow-cell test reads: side, kind, grid and track numbers. No decode
  // table or drawn ink is worked out, which keeps each trial cheap.
  auto fires = [&](int32_t ppi) {
    probe.PixPerIn = ppi;
    WheelReport r;
    r.Side = static_cast<int32_t>(ImageSide(ppi, def.OuterDia));
    const WheelGeometry g = MakeWheelGeometry(probe, r.Side);
    Classify(r, probe, g);
    for (int i = 1; i <= g.NumTracks; ++i) {
      TrackReport t;
      t.Number = i;
      t.Blank = g.Tracks[i].Blank || g.Tracks[i].Cells < 1;
      r.Tracks.push_back(t);
    }
    if (!runs) runs = RunsOf(g);
    NarrowParts(r, g, *runs);
    return NarrowFires(r);
  };
  // If even the largest image is too coarse no resolution will do, and 0 reports that. The test of
  // hi comes first so that no trial runs at a resolution below 1.
  if (hi < 1 || fires(hi)) return 0;
  int32_t lo = 1;
  if (!fires(lo)) return lo;
  // The halving relies on a sufficient resolution staying sufficient when raised. With hi = 8 and
  // 5 as the answer it tries 4, 6 and 5, and stops with lo = 4 and hi = 5.
  while (hi - lo > 1) {  // fires(lo), !fires(hi)
    const int32_t mid = lo + (hi - lo) / 2;
    (fires(mid) ? lo : hi) = mid;
  }
  return hi;
}

}  // namespace

WheelReport MakeWheelReport(const WheelDef& def, bool withDrawn) {
  WheelReport r = Build(def, withDrawn);
  r.MinimumPixPerIn = MinimumResolution(def);

  // Collected apart from r.Warnings so that they can go in front of the seam and code warnings
  // Build has already added.
  std::vector<ReportWarning> pixel;
  const std::string raise =
      r.MinimumPixPerIn > 0
          ? "Raise the resolution to at least " + Num(r.MinimumPixPerIn) +
                " pixels per inch, or enlarge the outer diameter or the hole."
          : std::string("No resolution within the size limit is enough: enlarge the outer "
                        "diameter or the hole, or use fewer cells.");
  for (const TrackReport& t : r.Tracks) {
    if (t.HaveParts && (t.NarrowOpenPx < kNarrowLimitPx || t.NarrowFilledPx < kNarrowLimitPx)) {
      // A track gets one narrow-cell warning at most, about the narrower of the two parts; open
      // wins a tie.
      const bool open = t.NarrowOpenPx <= t.NarrowFilledPx;
      ReportWarning w;
      w.Kind = "narrow-cells";
      w.Track = t.Number;
      const double px = open ? t.NarrowOpenPx : t.NarrowFilledPx;
      w.Summary = "track " + Num(t.Number) + ": " + (open ? "open" : "filled") + " cells " +
                  Fmt(2, px) + " px wide at the inner edge";
      // The 3-pixel pen gives 1.5 px on each side.
      const std::string widened = "the " + Num(r.Pen) + "-pixel pen has widened every filled cell by " +
                                  Fmt(1, r.Pen / 2.0) + " px on each side";
      w.Reason = "Track " + Num(t.Number) + ": at its inner edge " +
                 (open && px <= 0 ? "no open part of a cell is left once " + widened
                                  : std::string("the narrowest ") + (open ? "open" : "filled") +
                                        " part of a cell is " + Fmt(2, px) + " px once " + widened) +
                 "; under " + Fmt(0, kNarrowLimitPx) +
                 " px a sensor at the cell's centre can read the wrong bit.";
      w.Action = raise;
      pixel.push_back(w);
    }
    // A shift either way counts, but one of exactly the limit does not: 50 % designed and 62 %
    // drawn is 12 points off and warns.
    if (t.HaveDrawn && std::fabs(t.InkDrawn - t.InkDesigned) > kInkShareLimit) {
      ReportWarning w;
      w.Kind = "ink-share";
      w.Track = t.Number;
      w.Summary = "track " + Num(t.Number) + ": " + Fmt(1, t.InkDrawn) + " % ink drawn against " +
                  Fmt(1, t.InkDesigned) + " % designed";
      w.Reason = "Track " + Num(t.Number) + " is drawn " + Fmt(1, t.InkDrawn) +
                 " % ink along its middle circle against " + Fmt(1, t.InkDesigned) +
                 " % designed: the pen's widening shifts its duty cycle by more than " +
                 Fmt(0, kInkShareLimit) + " points.";
      // A track whose cells are also too narrow gets the same advice twice,
      // never two that disagree.
      const bool narrowToo = !pixel.empty() && pixel.back().Kind == "narrow-cells" &&
                             pixel.back().Track == t.Number;
      w.Action = r.MinimumPixPerIn > 0 || narrowToo
                     ? raise
                     : std::string("Raise the resolution or enlarge the outer diameter.");
      pixel.push_back(w);
    }
  }
  r.Warnings.insert(r.Warnings.begin(), pixel.begin(), pixel.end());
  return r;
}

}  // namespace tarvex
