/*
 * Turns a finished WheelReport into a string in one of four forms: readable text, CSV, JSON or a C
 * header of decoding constants. The report is read and never changed, and each form is built by
 * appending to one string from top to bottom. Figures and TrackFigures list the named scalar
 * values once, and the CSV and JSON writers both walk those lists, so the two agree on names,
 * order and rounding. The text and C header writers compose their own lines from the same report
 * fields. Small helpers above them fix how numbers, quoting, padding and wrapping come out, and
 * FormatReport picks the writer.
 */
#include "report/ReportFormats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "wheel/WheelDef.h"

namespace tarvex {
namespace {

// Locale-free numbers: fixed with `prec` decimals, or the shortest form
// that reads back as the same single-precision value (cell angles).
std::string Fixed(double v, int prec) {
  // Infinity and NaN would come out as words, which neither JSON nor a C constant accepts, so they
  // become 0.
  if (!std::isfinite(v)) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, prec);
  std::string s(buf, res.ptr);
  // A small negative value can round to zero and keep its sign: -0.001 with 2 decimals gives
  // "-0.00". A string made up of nothing but '-', '0' and '.' is such a zero, and loses the sign
  // to become "0.00".
  if (s == "-0" || s.find_first_not_of("-0.") == std::string::npos) {
    if (!s.empty() && s[0] == '-') s.erase(0, 1);
  }
  return s;
}
std::string Angle(double v) {
  char buf[64];
  // The cast to float is what keeps the digits few: one third gives "0.33333334" here, against
  // sixteen decimals as a double. With no format given, to_chars takes the shorter notation, so
  // 0.0001 comes out as "1e-04", which JSON and C both read.
  auto res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
  return std::string(buf, res.ptr);
}
std::string Int(int64_t v) { return std::to_string(v); }

// A type outside the table gives an empty string and not null, so callers can build a std::string
// from the result without a test.
const char* Caption(int32_t t) {
  return t >= 0 && t < kWheelTypeCount ? kWheelTypeCaptions[t] : "";
}
const char* TypeCode(int32_t t) { return t >= 0 && t < kWheelTypeCount ? kWheelTypeCodes[t] : ""; }
// A value other than 1 counts as clockwise, the same test that sets TARVEX_CCW in the C header.
const char* DirectionName(int32_t d) { return d == 1 ? "Incr CCW" : "Incr CW"; }

// True for the kinds whose output has a position count and degrees per position. Figures,
// TextCounts and ReportCHeader all ask here, so a new kind of this sort has to be added in this
// one place.
bool HasPositions(const WheelReport& r) {
  return r.Kind == CodeKind::Gray || r.Kind == CodeKind::Binary || r.Kind == CodeKind::Custom;
}

// Says which track each bit of a code comes from. Quadrature is tested first, since its wording
// does not depend on CodeBits. Otherwise 8 code bits give "bit 7 = track 8 (innermost)", and 0
// bits give an empty string, which ReportCHeader takes as a sign to leave the line out.
std::string BitOrder(const WheelReport& r) {
  if (r.Kind == CodeKind::Quadrature)
    return "bit 0 = track 1 (I), bit 1 = track 2 (Q)" +
           std::string(r.WheelType == wtQuadIndex ? ", bit 2 = track 3 (index)" : "") +
           "; a bit is 1 over a filled cell";
  if (r.CodeBits == 0) return "";
  return "bit 0 = track 1 (outermost) ... bit " + Int(r.CodeBits - 1) + " = track " +
         Int(r.CodeBits) + " (innermost); a bit is 1 over a filled cell, a blank track reads 0";
}

// The separator goes between numbers and not after the last, so the result can be put in brackets
// as a JSON array; an empty list then gives "[]".
std::string Positions(const std::vector<int64_t>& p, char sep) {
  std::string s;
  for (size_t k = 0; k < p.size(); ++k) {
    if (k) s += sep;
    s += Int(p[k]);
  }
  return s;
}

// ---------------------------------------------------------------------------
// JSON.

std::string JsonString(std::string_view v) {
  std::string s = "\"";
  // Read as unsigned, bytes from 0x80 up stay above the 0x20 test and pass through unchanged,
  // which keeps UTF-8 text whole. As negative chars they would be escaped as control characters.
  for (unsigned char c : v) {
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\n': s += "\\n"; break;
      case '\t': s += "\\t"; break;
      case '\r': s += "\\r"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          s += buf;
        } else {
          s += static_cast<char>(c);
        }
    }
  }
  return s + "\"";
}

// Writes one JSON object straight into a string that the caller owns and must keep alive. The
// constructor writes the opening brace, and the closing one comes from Close(), which has to be
// called once, after the last member, as no destructor does it. A nested object is either built in
// a string of its own and handed to Raw, or written in place by an Array callback. The indent is
// the column of the closing brace; members sit two further in.
class JsonObject {
 public:
  explicit JsonObject(std::string& out, int indent) : out_(out), indent_(indent) { out_ += "{"; }
  // The value goes in as it stands, so it must already be valid JSON: a number, a literal, a
  // quoted string or a finished object. The comma is written ahead of each member but the first,
  // so the caller need not know which member is last.
  void Raw(const char* key, const std::string& value) {
    out_ += first_ ? "\n" : ",\n";
    first_ = false;
    out_.append(static_cast<size_t>(indent_ + 2), ' ');
    out_ += JsonString(key);
    out_ += ": ";
    out_ += value;
  }
  void Str(const char* key, std::string_view v) { Raw(key, JsonString(v)); }
  void Num(const char* key, int64_t v) { Raw(key, Int(v)); }
  void Dbl(const char* key, double v, int prec) { Raw(key, Fixed(v, prec)); }
  void Bool(const char* key, bool v) { Raw(key, v ? "true" : "false"); }
  void Null(const char* key) { Raw(key, "null"); }
  // An array of one element per item, each written by `item(element, out)`,
  // one a line, straight into the output: a decode table's array is
  // megabytes, not to be built apart and copied.
  template <class T, class F>
  void Array(const char* key, const std::vector<T>& items, F&& item) {
    // Works because Raw appends the value last: the output then ends right after the bracket, and
    // the elements follow on. The item callback receives the very string this object writes to, so
    // it must append one complete value and leave the rest alone.
    Raw(key, "[");
    for (size_t k = 0; k < items.size(); ++k) {
      // The fixed indents, 4 here and 2 for the closing bracket, suit an array that is a member of
      // an object at indent 0.
      out_ += k ? ",\n    " : "\n    ";
      item(items[k], out_);
    }
    // With no items the bracket closes on the same line, giving "[]".
    out_ += items.empty() ? "]" : "\n  ]";
  }
  void Close() {
    out_ += "\n";
    out_.append(static_cast<size_t>(indent_), ' ');
    out_ += "}";
  }

 private:
  std::string& out_;
  int indent_;
  bool first_ = true;
};


// ---------------------------------------------------------------------------
// CSV.

std::string CsvField(const std::string& v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos &&
      (v.empty() || (v.front() != ' ' && v.back() != ' ')))
    return v;
  std::string s = "\"";
  for (char c : v) {
    if (c == '"') s += '"';
    s += c;
  }
  return s + "\"";
}

// One CSV record. Rows of different sections share the same 13 columns, and a column that a
// section does not use stays empty, so the row still has its full number of commas.
struct CsvRow {
  std::string section, track, index, name, value, unit, start, end, bits, code, decodes, reason,
      action;
  void Append(std::string& out) const {
    // This order has to match the column names in the heading that ReportCsv writes. A new column
    // needs a change here, in the loop count below and in that heading.
    const std::string* f[] = {&section, &track, &index, &name,    &value,   &unit,  &start,
                              &end,     &bits,  &code,  &decodes, &reason, &action};
    for (size_t k = 0; k < 13; ++k) {
      if (k) out += ',';
      out += CsvField(*f[k]);
    }
    out += "\r\n";
  }
};

// "0011" becomes "0 0 1 1", which a spreadsheet keeps as text; without the spaces it would read a
// number and drop the leading zeros.
std::string SpacedBits(const std::string& bits) {
  std::string s;
  for (size_t k = 0; k < bits.size(); ++k) {
    if (k) s += ' ';
    s += bits[k];
  }
  return s;
}

// The scalar figures of the wheel and of its counts, shared by the text, CSV
// and JSON forms: (section, name, value, unit, JSON value).
struct Figure {
  // The pointers are not owned. Figures fills them with string literals, which outlive the list.
  const char* section;
  const char* name;
  std::string value;  // as text ("" when the figure does not apply)
  const char* unit;
  // When false, the value is written to JSON without quotes, so it must be a number, true or
  // false; an empty one becomes null.
  bool quoted;        // a string in JSON
};

// A figure added here shows up in both the CSV and the JSON form, in the order of the calls. The
// section must be "wheel" or "counts", as ReportJson looks for just these two.
std::vector<Figure> Figures(const WheelReport& r) {
  std::vector<Figure> f;
  auto add = [&](const char* s, const char* n, std::string v, const char* u, bool q = false) {
    f.push_back({s, n, std::move(v), u, q});
  };
  add("wheel", "type", Int(r.WheelType), "");
  add("wheel", "caption", Caption(r.WheelType), "", true);
  add("wheel", "type_code", TypeCode(r.WheelType), "", true);
  add("wheel", "tracks", Int(r.NumTracks), "");
  add("wheel", "outer_diameter_in", Fixed(r.OuterDiaIn, 6), "in");
  add("wheel", "inner_diameter_in", Fixed(r.InnerDiaIn, 6), "in");
  add("wheel", "pixels_per_inch", Int(r.PixPerIn), "px/in");
  add("wheel", "image_side_px", Int(r.Side), "px");
  add("wheel", "pen_px", Int(r.Pen), "px");
  add("wheel", "direction", DirectionName(r.Direction), "", true);
  // Left unquoted, so that JSON gets a real boolean.
  add("wheel", "negative", r.Negative ? "true" : "false", "");
  add("wheel", "outer_radius_px", Int(r.OuterRadPx), "px");
  add("wheel", "hole_radius_px", Int(r.HoleRadPx), "px");
  add("wheel", "track_width_px", Int(r.TrackWidthPx), "px");
  add("wheel", "outer_radius_mm", Fixed(r.OuterRadMm, 4), "mm");
  add("wheel", "hole_radius_mm", Fixed(r.HoleRadMm, 4), "mm");
  add("wheel", "track_width_mm", Fixed(r.TrackWidthMm, 4), "mm");
  // Zero or less means that no resolution keeps the cells wide enough, so the value is left empty,
  // which JSON shows as null.
  add("wheel", "minimum_pixels_per_inch", r.MinimumPixPerIn > 0 ? Int(r.MinimumPixPerIn) : "",
      "px/in");
  // These flags decide which count figures apply. The names are listed for every wheel and the
  // ones that do not apply get an empty value, so a reader finds the same set of names in each
  // report.
  const bool quad = r.Kind == CodeKind::Quadrature, pos = HasPositions(r);
  const bool pulses = r.WheelType == wtUnencoded || r.WheelType == wtIndex;
  add("counts", "code", CodeKindName(r.Kind), "", true);
  add("counts", "code_bits", r.CodeBits ? Int(r.CodeBits) : "", "");
  // Being quoted, this one comes out in JSON as an empty string, not null, when there is no code.
  add("counts", "bit_order", BitOrder(r), "", true);
  add("counts", "positions_per_turn", pos ? Int(r.Positions) : "", "");
  add("counts", "degrees_per_position", pos ? Angle(r.DegPerPosition) : "", "deg");
  add("counts", "entered_count", quad ? Int(r.EnteredCount) : "", "");
  add("counts", "cycles_per_turn", quad ? Fixed(r.Cycles, 2) : "", "");
  add("counts", "edges_per_turn_i", quad ? Int(r.EdgesI) : "", "");
  add("counts", "edges_per_turn_q", quad ? Int(r.EdgesQ) : "", "");
  add("counts", "counts_x4", quad ? Int(r.CountsX4) : "", "");
  add("counts", "degrees_per_count", quad ? Angle(r.DegPerCount) : "", "deg");
  add("counts", "steps_forward", quad ? Int(r.StepsForward) : "", "");
  add("counts", "steps_backward", quad ? Int(r.StepsBackward) : "", "");
  add("counts", "steps_invalid", quad ? Int(r.StepsInvalid) : "", "");
  add("counts", "steps_none", quad ? Int(r.StepsNone) : "", "");
  add("counts", "pulses_per_turn", pulses ? Int(r.PulsesPerTurn) : "", "");
  add("counts", "edges_per_turn", pulses ? Int(r.EdgesPerTurn) : "", "");
  // ReportJson puts its "index" member just before this name, so renaming it here would drop that
  // member.
  add("counts", "direction_text", r.DirectionText, "", true);
  return f;
}

// Like Figure, but without a section or a quoted flag: ReportJson knows the one string value,
// "role", by its name.
struct TrackFigure {
  const char* name;
  std::string value;
  const char* unit;
};

// Lists the figures of one track, with the same names for each track. The report is needed as
// well, for its image side.
std::vector<TrackFigure> TrackFigures(const WheelReport& r, const TrackReport& t) {
  std::vector<TrackFigure> f;
  auto add = [&](const char* n, std::string v, const char* u) { f.push_back({n, std::move(v), u}); };
  // A blank track has no coded cells, so its pitch, cell widths, runs, edges and designed ink are
  // left empty. Its radii and width still hold.
  const bool coded = !t.Blank;
  add("blank", t.Blank ? "true" : "false", "");
  add("role", t.Role, "");
  add("cells", Int(t.Cells), "");
  add("pitch_deg", coded ? Angle(t.PitchDeg) : "", "deg");
  add("outer_radius_mm", Fixed(t.OuterMm, 4), "mm");
  add("inner_radius_mm", Fixed(t.InnerMm, 4), "mm");
  add("middle_radius_mm", Fixed(t.MiddleMm, 4), "mm");
  add("width_mm", Fixed(t.WidthMm, 4), "mm");
  add("outer_radius_px", Int(t.OuterPx), "px");
  add("inner_radius_px", Int(t.InnerPx), "px");
  add("middle_radius_px", Fixed(t.MiddlePx, 1), "px");
  add("width_px", Int(t.WidthPx), "px");
  add("cell_inner_mm", coded ? Fixed(t.CellInnerMm, 4) : "", "mm");
  add("cell_outer_mm", coded ? Fixed(t.CellOuterMm, 4) : "", "mm");
  // Cell widths in pixels also need an image, so they stay empty while Side is 0; the millimetre
  // widths above do not depend on it.
  add("cell_inner_px", coded && r.Side > 0 ? Fixed(t.CellInnerPx, 3) : "", "px");
  add("cell_outer_px", coded && r.Side > 0 ? Fixed(t.CellOuterPx, 3) : "", "px");
  add("filled_cells", coded ? Int(t.FilledCells) : "", "");
  add("filled_runs", coded ? Int(t.FilledRuns) : "", "");
  add("edges_per_turn", coded ? Int(t.EdgesPerTurn) : "", "");
  add("ink_designed_percent", coded ? Fixed(t.InkDesigned, 2) : "", "%");
  // The drawn ink and the narrowest parts have flags of their own, separate from Blank, and stay
  // empty until the report says that they are present.
  add("ink_drawn_percent", t.HaveDrawn ? Fixed(t.InkDrawn, 2) : "", "%");
  add("narrowest_open_px", t.HaveParts ? Fixed(t.NarrowOpenPx, 3) : "", "px");
  add("narrowest_filled_px", t.HaveParts ? Fixed(t.NarrowFilledPx, 3) : "", "px");
  return f;
}

// Appends a value as a table cell, flush right unless `right` is false. A value wider than the
// column is written in full and pushes the rest of the line along, rather than losing digits.
void Pad(std::string& s, const std::string& v, size_t width, bool right = true) {
  if (right && v.size() < width) s.append(width - v.size(), ' ');
  s += v;
  if (!right && v.size() < width) s.append(width - v.size(), ' ');
}

// Words wrapped at `width` columns, each line after the first indented.
std::string Wrap(const std::string& text, size_t width, const std::string& indent) {
  std::string out, line;
  size_t start = 0;
  // The last word ends at text.size(), which sets start one past it and stops the loop. An empty
  // text goes round once and gives an empty string.
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n" + indent;
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    start = end + 1;
  }
  return out + line;
}

}  // namespace

// Chooses the format from the extension, without regard to ASCII case, so "A.CSV" is CSV; "-"
// means text. On false, `format` is left as it was.
bool ReportFormatForPath(const std::string& path, ReportFormat& format) {
  if (path == "-") {
    format = ReportFormat::Text;
    return true;
  }
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a directory, so "out.d/report" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext == "txt") format = ReportFormat::Text;
  else if (ext == "csv") format = ReportFormat::Csv;
  else if (ext == "json") format = ReportFormat::Json;
  else if (ext == "h") format = ReportFormat::CHeader;
  else return false;
  return true;
}

// Gives one wrapped paragraph per warning, and an empty string when there are none.
std::string ReportWarningsText(const WheelReport& r) {
  std::string s;
  for (const ReportWarning& w : r.Warnings)
    s += Wrap("warning: " + w.Reason + " What to do: " + w.Action, 78, "  ") + "\n";
  return s;
}

namespace {

// How bad a warning is, larger is worse: a cell the pen narrows below the
// limit misreads first (the narrower the worse), then an ink share off its
// design (the farther the worse), then the code's own faults in the order
// the report lists them.
double Severity(const WheelReport& r, const ReportWarning& w) {
  // Tracks are matched by their number, not by their place in the list. A warning that names no
  // listed track leaves this null and falls through to the lowest band.
  const TrackReport* t = nullptr;
  for (const TrackReport& tr : r.Tracks)
    if (tr.Number == w.Track) t = &tr;
  // The bands are 1000 apart so that the kind of warning decides first and the amount only within
  // a kind. Here a part 0.5 px wide scores 1 more than one of 1.5 px.
  if (w.Kind == "narrow-cells" && t)
    return 3000 + (kNarrowLimitPx - std::min(t->NarrowOpenPx, t->NarrowFilledPx));
  // Ink shares are percentages, so dividing by 100 keeps the added part small: 5 points off the
  // design gives 2000.05, well short of the narrow-cell band.
  if (w.Kind == "ink-share" && t) return 2000 + std::fabs(t->InkDrawn - t->InkDesigned) / 100;
  return 1000;
}

}  // namespace

// One line for the worst warning, with its first letter made a capital and the number of others
// added: three warnings end in " - 2 more warnings". No warnings give an empty string.
std::string ReportWarningSummary(const WheelReport& r) {
  if (r.Warnings.empty()) return "";
  const ReportWarning* worst = &r.Warnings.front();
  // Only a strictly greater score replaces the choice, so among equals the first in the report's
  // list stays.
  for (const ReportWarning& w : r.Warnings)
    if (Severity(r, w) > Severity(r, *worst)) worst = &w;
  std::string s = worst->Summary;
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  if (r.Warnings.size() > 1)
    s += " - " + Int(static_cast<int64_t>(r.Warnings.size() - 1)) + " more warning" +
         (r.Warnings.size() > 2 ? "s" : "");
  return s;
}

namespace {

// The text report's heading: the wheel, its image and radii.
void TextHeading(const WheelReport& r, std::string& s) {
  s += "Wheel report: \"" + std::string(Caption(r.WheelType)) + "\", " + Int(r.NumTracks) +
       (r.NumTracks == 1 ? " track" : " tracks") + "\n";
  // The millimetre diameters are twice the reported radii; they are not converted from the inches
  // beside them.
  s += "Outer diameter " + Fixed(r.OuterDiaIn, 4) + " in (" + Fixed(2 * r.OuterRadMm, 3) +
       " mm), hole " + Fixed(r.InnerDiaIn, 4) + " in (" + Fixed(2 * r.HoleRadMm, 3) + " mm), " +
       Int(r.PixPerIn) + " pixels per inch:\nimage " + Int(r.Side) + " x " + Int(r.Side) +
       " px, pen " + Int(r.Pen) + " px" + (r.Negative ? ", negative" : "") + "\n";
  s += "Radii: outer " + Int(r.OuterRadPx) + " px, hole " + Int(r.HoleRadPx) + " px, track width " +
       Int(r.TrackWidthPx) + " px (" + Fixed(r.TrackWidthMm, 3) + " mm)\n";
  // A minimum of 1 means that even the lowest resolution has no narrow cell, hence the "any"
  // wording; 0 or less means that none was found.
  if (r.MinimumPixPerIn > 0)
    s += "Least resolution without narrow cells: " +
         (r.MinimumPixPerIn == 1 ? std::string("any (no cell is narrow)")
                                 : Int(r.MinimumPixPerIn) + " pixels per inch") + "\n";
  else
    s += "No resolution within the size limit keeps every cell 2 px wide\n";
  s += "\n";

}

// The "  - " mark takes 4 columns and the text 74, so a line ends by column 78, and the 4 space
// indent sets later lines under the first word.
void TextWarnings(const WheelReport& r, std::string& s) {
  s += "Warnings:";
  if (r.Warnings.empty()) s += " none\n";
  else s += "\n";
  for (const ReportWarning& w : r.Warnings)
    s += "  - " + Wrap(w.Reason + " What to do: " + w.Action, 74, "    ") + "\n";
  s += "\n";

}

// Writes the branch that fits the kind of code, testing in the same order as ReportCHeader:
// quadrature, then positions, then plain pulses by wheel type. What remains is a wheel whose
// tracks form no single code.
void TextCounts(const WheelReport& r, std::string& s) {
  s += "Counts:\n";
  const bool quad = r.Kind == CodeKind::Quadrature;
  if (quad) {
    s += "  Entered count " + Int(r.EnteredCount) + ": " + Fixed(r.Cycles, 1) +
         " I/Q cycles per turn, " +
         (r.EdgesI == r.EdgesQ ? Int(r.EdgesI) + " edges per turn on each of I and Q,\n  "
                               : Int(r.EdgesI) + " edges per turn on I and " + Int(r.EdgesQ) +
                                     " on Q,\n  ") +
         Int(r.CountsX4) + " counts per turn with x4 decoding, " + Angle(r.DegPerCount) +
         " degrees per count\n";
    s += "  Steps per turn: " + Int(r.StepsForward) + " forward, " + Int(r.StepsBackward) +
         " backward, " + Int(r.StepsInvalid) + " invalid\n";
  } else if (HasPositions(r)) {
    s += "  " + Int(r.Positions) + " positions per turn, " + Angle(r.DegPerPosition) +
         " degrees per position, " + Int(r.CodeBits) + "-bit " +
         (r.Kind == CodeKind::Gray ? "Gray" : r.Kind == CodeKind::Binary ? "binary" : "custom") +
         " code\n";
  } else if (r.WheelType == wtUnencoded || r.WheelType == wtIndex) {
    s += "  Track 1: " + Int(r.PulsesPerTurn) + " pulses and " + Int(r.EdgesPerTurn) +
         " edges per turn\n";
  } else {
    s += "  The tracks do not form one code (their cell counts differ)\n";
  }
  // The indents here and below are as long as the label before the text, so that wrapped lines
  // stand under its first word.
  if (r.CodeBits > 0) s += "  Bit order: " + Wrap(BitOrder(r), 64, "             ") + "\n";
  if (r.HaveIndex)
    s += "  Index cell: " +
         Wrap(Angle(r.IndexStartDeg) + " to " + Angle(r.IndexEndDeg) + " degrees, against " +
                  r.IndexAgainst, 64, "              ") + "\n";
  s += "  Direction: " + Wrap(r.DirectionText, 64, "             ") + "\n\n";

}

void TextTracks(const WheelReport& r, std::string& s) {
  s += "Tracks (radii from the centre; cell widths along the arc; ink along the middle circle):\n";
  // These column names are spaced by hand to fit the Pad widths in the loop: "cells" ends at
  // column 20, which is 2 + 5 + 1 + 6 + 6. A changed width needs the same change in this heading.
  s += "  track role   cells  pitch deg  outer mm  inner mm  outer px  inner px  cell in mm  "
       "cell in px  ink design  ink drawn  open px\n";
  for (const TrackReport& t : r.Tracks) {
    std::string line = "  ";
    Pad(line, Int(t.Number), 5);
    line += ' ';
    // Words are set flush left and the numbers after them flush right, so that the digits line up.
    Pad(line, t.Blank ? "blank" : t.Role, 6, false);
    Pad(line, Int(t.Cells), 6);
    Pad(line, t.Blank ? "-" : Angle(t.PitchDeg), 11);
    Pad(line, Fixed(t.OuterMm, 3), 10);
    Pad(line, Fixed(t.InnerMm, 3), 10);
    Pad(line, Int(t.OuterPx), 10);
    Pad(line, Int(t.InnerPx), 10);
    Pad(line, t.Blank ? "-" : Fixed(t.CellInnerMm, 4), 12);
    Pad(line, t.Blank ? "-" : Fixed(t.CellInnerPx, 2), 12);
    Pad(line, t.Blank ? "-" : Fixed(t.InkDesigned, 1) + " %", 12);
    Pad(line, t.HaveDrawn ? Fixed(t.InkDrawn, 1) + " %" : "-", 11);
    Pad(line, t.HaveParts ? Fixed(t.NarrowOpenPx, 2) : "-", 9);
    s += line + "\n";
  }
  s += "  (middle radius, width and outer cell widths: see the CSV or JSON form; open px: the\n"
       "  narrowest open part of a cell at the inner edge after the pen's widening)\n";

}

void TextDecodeTable(const WheelReport& r, std::string& s) {
  const bool quad = r.Kind == CodeKind::Quadrature;
  // With no rows nothing is written, not even the heading. The leading line break makes the gap
  // after the track table, which ends without a blank line.
  if (!r.Decode.empty()) {
    s += "\nDecode table (" + std::string(quad ? "one row per count; decodes to the I/Q phase 0..3"
                                              : "one row per position") +
         "; bits track 1 first):\n";
    s += "  index   start deg     end deg  bits       code  decodes to\n";
    for (const DecodeRow& d : r.Decode) {
      std::string line = "  ";
      Pad(line, Int(d.Index), 5);
      Pad(line, Angle(d.StartDeg), 12);
      Pad(line, Angle(d.EndDeg), 12);
      line += "  ";
      Pad(line, d.Bits, 9, false);
      Pad(line, Int(d.Code), 6);
      // A negative DecodesTo means that there is no decoded value; 0 is a real one and is printed.
      Pad(line, d.DecodesTo >= 0 ? Int(d.DecodesTo) : "-", 12);
      s += line + "\n";
    }
  }
}

}  // namespace

// The parts each end or begin with their own blank line, so a change of order also changes the
// spacing between them.
std::string ReportText(const WheelReport& r) {
  std::string s;
  TextHeading(r, s);
  TextWarnings(r, s);
  TextCounts(r, s);
  TextTracks(r, s);
  TextDecodeTable(r, s);
  return s;
}

// Everything goes into one flat table, and the section column tells a reader which of the other
// columns to look at: "wheel", "counts", "track", "warning" or "decode".
std::string ReportCsv(const WheelReport& r) {
  std::string s = "section,track,index,name,value,unit,start_deg,end_deg,bits,code,decodes_to,reason,action\r\n";
  for (const Figure& f : Figures(r)) {
    CsvRow row;
    row.section = f.section;
    row.name = f.name;
    row.value = f.value;
    row.unit = f.unit;
    row.Append(s);
  }
  for (const TrackReport& t : r.Tracks)
    for (const TrackFigure& f : TrackFigures(r, t)) {
      CsvRow row;
      row.section = "track";
      row.track = Int(t.Number);
      row.name = f.name;
      row.value = f.value;
      row.unit = f.unit;
      row.Append(s);
    }
  for (const ReportWarning& w : r.Warnings) {
    CsvRow row;
    row.section = "warning";
    // Track 0 stands for a warning that is not about one track, and leaves the column empty.
    row.track = w.Track ? Int(w.Track) : "";
    // Several positions share one field, and the space between them avoids the quoting that a
    // comma would bring on.
    row.index = Positions(w.Positions, ' ');
    row.name = w.Kind;
    row.value = w.Summary;
    // 0 is a valid code, so a missing one is marked by a negative number.
    row.code = w.Code >= 0 ? Int(w.Code) : "";
    row.reason = w.Reason;
    row.action = w.Action;
    row.Append(s);
  }
  for (const DecodeRow& d : r.Decode) {
    CsvRow row;
    row.section = "decode";
    row.index = Int(d.Index);
    row.start = Angle(d.StartDeg);
    row.end = Angle(d.EndDeg);
    row.bits = SpacedBits(d.Bits);
    row.code = Int(d.Code);
    row.decodes = d.DecodesTo >= 0 ? Int(d.DecodesTo) : "";
    row.Append(s);
  }
  return s;
}

// Builds the document in one string, with `top` holding a reference to it. The wheel and counts
// sections are first made in a string of their own, as they are small, while the three arrays are
// written straight into the output.
std::string ReportJson(const WheelReport& r) {
  std::string s;
  s.reserve(65536 + 128 * r.Decode.size());  // the decode table is nearly all of it
  JsonObject top(s, 0);
  top.Str("format", "tarvex-wheel-report");
  top.Num("version", 1);
  const std::vector<Figure> figures = Figures(r);
  for (const char* section : {"wheel", "counts"}) {
    std::string body;
    JsonObject o(body, 2);
    for (const Figure& f : figures) {
      // Wrapping one side in a string_view makes this compare the characters; two plain pointers
      // would be compared by address.
      if (std::string_view(f.section) != section) continue;
      // The index is an object and so has no place in the flat figure list. It is slipped in ahead
      // of direction_text, or as null when the wheel has none, so the member is there either way.
      if (std::string_view(f.name) == "direction_text" && r.HaveIndex) {
        std::string idx;
        JsonObject io(idx, 4);
        io.Raw("start_deg", Angle(r.IndexStartDeg));
        io.Raw("end_deg", Angle(r.IndexEndDeg));
        io.Str("against", r.IndexAgainst);
        io.Close();
        o.Raw("index", idx);
      } else if (std::string_view(f.name) == "direction_text") {
        o.Null("index");
      }
      // The quoted case has to come first: an empty string value stays "", while an empty number
      // turns into null.
      if (f.quoted) o.Str(f.name, f.value);
      else if (f.value.empty()) o.Null(f.name);
      else o.Raw(f.name, f.value);
    }
    o.Close();
    top.Raw(section, body);
  }
  // `o` is the same string that `top` writes to, so `top` must not be used inside the callback.
  // The indent of 4 matches where Array places its elements.
  top.Array("tracks", r.Tracks, [&](const TrackReport& t, std::string& o) {
    JsonObject to(o, 4);
    to.Num("track", t.Number);
    for (const TrackFigure& f : TrackFigures(r, t)) {
      if (std::string_view(f.name) == "role") to.Str(f.name, f.value);
      else if (f.value.empty()) to.Null(f.name);
      else to.Raw(f.name, f.value);
    }
    to.Close();
  });
  top.Array("warnings", r.Warnings, [&](const ReportWarning& w, std::string& o) {
    JsonObject wo(o, 4);
    wo.Str("kind", w.Kind);
    wo.Str("summary", w.Summary);
    if (w.Track) wo.Num("track", w.Track);
    else wo.Null("track");
    wo.Str("reason", w.Reason);
    wo.Str("action", w.Action);
    if (w.Code >= 0) wo.Num("code", w.Code);
    else wo.Null("code");
    wo.Raw("positions", "[" + Positions(w.Positions, ',') + "]");
    wo.Close();
  });
  top.Array("decode", r.Decode, [&](const DecodeRow& d, std::string& o) {
    // Written by hand on one line per row, which keeps a long table far shorter than one member a
    // line would.
    o += "{\"index\": " + Int(d.Index) + ", \"start_deg\": " + Angle(d.StartDeg) +
         ", \"end_deg\": " + Angle(d.EndDeg) + ", \"bits\": " + JsonString(d.Bits) +
         ", \"code\": " + Int(d.Code) +
         ", \"decodes_to\": " + (d.DecodesTo >= 0 ? Int(d.DecodesTo) : "null") + "}";
  });
  if (r.Lookup.empty()) top.Null("lookup");
  else top.Raw("lookup", "[" + Positions(r.Lookup, ',') + "]");
  top.Close();
  s += "\n";
  return s;
}

// Produces a header that C code can include as it is. Which constants appear depends on the kind
// of code, so a program using them must be written for that kind of wheel.
std::string ReportCHeader(const WheelReport& r) {
  std::string s;
  // Later lines start with " * " to stay inside the comment. The text must not hold a comment end
  // mark, which would close it early.
  auto comment = [&](const std::string& text) {
    s += "/* " + Wrap(text, 74, " * ") + " */\n";
  };
  s += "/* Decoding constants of one encoder wheel, written by Tarvex Generator.\n";
  s += " * Wheel: \"" + std::string(Caption(r.WheelType)) + "\", " + Int(r.NumTracks) +
       " tracks, outer diameter " + Fixed(r.OuterDiaIn, 4) + " in, hole " + Fixed(r.InnerDiaIn, 4) +
       " in, " + Int(r.PixPerIn) + " pixels per inch. */\n";
  s += "#ifndef TARVEX_WHEEL_H\n#define TARVEX_WHEEL_H\n\n#include <stdint.h>\n\n";
  if (!BitOrder(r).empty()) comment("Bit order: " + BitOrder(r) + ".");
  comment("Direction: " + r.DirectionText);
  for (const ReportWarning& w : r.Warnings) comment("Warning: " + w.Reason + " " + w.Action);
  s += "\n";
  s += "#define TARVEX_WHEEL_TYPE " + Int(r.WheelType) + "\n";
  s += "#define TARVEX_TRACKS " + Int(r.NumTracks) + "\n";
  s += "#define TARVEX_CCW " + Int(r.Direction == 1 ? 1 : 0) + "\n";
  if (r.CodeBits > 0) s += "#define TARVEX_CODE_BITS " + Int(r.CodeBits) + "\n";
  if (r.Kind == CodeKind::Quadrature) {
    s += "#define TARVEX_ENTERED_COUNT " + Int(r.EnteredCount) + "\n";
    s += "#define TARVEX_COUNTS_PER_TURN " + Int(r.CountsX4) + " /* x4 decoding */\n";
    s += "#define TARVEX_CYCLES_PER_TURN " + Fixed(r.Cycles, 2) + "\n";
    s += "#define TARVEX_EDGES_PER_TURN_I " + Int(r.EdgesI) + "\n";
    s += "#define TARVEX_EDGES_PER_TURN_Q " + Int(r.EdgesQ) + "\n";
    s += "#define TARVEX_DEG_PER_COUNT " + Angle(r.DegPerCount) + "\n";
    if (r.HaveIndex) {
      s += "#define TARVEX_INDEX_START_DEG " + Angle(r.IndexStartDeg) + "\n";
      s += "#define TARVEX_INDEX_END_DEG " + Angle(r.IndexEndDeg) + "\n";
      comment("Index: " + r.IndexAgainst + ".");
    }
    s += "\n";
    comment("The phase 0..3 of an I/Q state, indexed by (I | Q << 1). One step is "
            "(phase(now) - phase(before)) & 3: 1 forward (clockwise, seen from the printed "
            "side), 3 backward, 2 a missed state.");
    s += "static const int8_t tarvex_quad_phase[4] = {1, 2, 0, 3};\n";
  } else if (HasPositions(r)) {
    s += "#define TARVEX_POSITIONS " + Int(r.Positions) + "\n";
    s += "#define TARVEX_DEG_PER_POSITION " + Angle(r.DegPerPosition) + "\n\n";
    comment("The position read for each code, -1 for a code that no position reads" +
            std::string(r.Kind == CodeKind::Custom ? "; a code read at several positions gives the first" : "") +
            ".");
    // Indexed by the code itself, so its length is the size of the lookup and not the number of
    // positions.
    s += "static const int32_t tarvex_position_of_code[" + Int(static_cast<int64_t>(r.Lookup.size())) +
         "] = {";
    for (size_t k = 0; k < r.Lookup.size(); ++k) {
      // Breaks the line before each 16th entry, the first included.
      s += k % 16 == 0 ? "\n    " : " ";
      s += Int(r.Lookup[k]);
      if (k + 1 < r.Lookup.size()) s += ",";
    }
    s += "\n};\n\n";
    comment("The code read at each position.");
    // The length comes from Positions and the entries from Decode, so the report must hold one
    // decode row per position, in position order. The codes have to fit in 16 bits.
    s += "static const uint16_t tarvex_code_of_position[" + Int(r.Positions) + "] = {";
    for (size_t k = 0; k < r.Decode.size(); ++k) {
      s += k % 16 == 0 ? "\n    " : " ";
      s += Int(r.Decode[k].Code);
      if (k + 1 < r.Decode.size()) s += ",";
    }
    s += "\n};\n";
  } else if (r.WheelType == wtUnencoded || r.WheelType == wtIndex) {
    s += "#define TARVEX_PULSES_PER_TURN " + Int(r.PulsesPerTurn) + "\n";
    s += "#define TARVEX_EDGES_PER_TURN " + Int(r.EdgesPerTurn) + "\n";
    if (r.HaveIndex) {
      s += "#define TARVEX_INDEX_START_DEG " + Angle(r.IndexStartDeg) + "\n";
      s += "#define TARVEX_INDEX_END_DEG " + Angle(r.IndexEndDeg) + "\n";
    }
  }
  s += "\n#endif /* TARVEX_WHEEL_H */\n";
  return s;
}

// The single entry point that takes the format as a value, such as the one ReportFormatForPath
// finds.
std::string FormatReport(const WheelReport& r, ReportFormat format) {
  switch (format) {
    case ReportFormat::Text: return ReportText(r);
    case ReportFormat::Csv: return ReportCsv(r);
    case ReportFormat::Json: return ReportJson(r);
    case ReportFormat::CHeader: return ReportCHeader(r);
  }
  // Reached only with a value that matches none of the cases, which then gets the text form.
  return ReportText(r);
}

}  // namespace tarvex
