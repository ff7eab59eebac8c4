/*
 * Builds the complete text of an SVG, DXF or Gerber drawing in memory, passes PDF on to MakePdf,
 * and writes the finished result to disk. WriteVectorFile calls MakeVectorFile, which picks the
 * builder by format; each builder appends header, shapes and trailer in file order. The shapes
 * come in millimetres about the wheel's centre, with y up. TraceSector and TraceCircle walk their
 * boundaries, and the PathSink classes here turn that walk into each format's commands. A sink
 * appends to the same string as the builder around it, so the order of calls is the order in the
 * file.
 */
#include "vector/VectorFiles.h"

#include <cmath>
#include <cstdint>

#include "io/FileWriter.h"
#include "vector/ShapePath.h"

namespace tarvex {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Folds ASCII letters alone, whatever the locale; other bytes pass unchanged.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Text safe inside XML character data.
std::string XmlEscape(const std::string& s) {
  // Works byte by byte from the input, so the '&' of a replacement is not escaped again. Quotes
  // stay as they are, which suits text between tags but not an attribute value.
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// ---------------------------------------------------------------- SVG
// SVG's y axis points down: every y is negated, so a counter-clockwise arc of
// the wheel is a sweep-flag 0 arc on the page.
class SvgPath final : public PathSink {
 public:
  explicit SvgPath(std::string& out) : out_(out) {}
  void Move(PointMm p) override { Point('M', p); }
  void Line(PointMm p) override { Point('L', p); }
  // The large-arc flag is fixed at 0, which holds because TraceArc sends pieces of at most 90
  // degrees. A whole circle in one piece would not draw at all, since its end equals its start. On
  // radius 10, the piece from 0 to 90 degrees becomes "A10 10 0 0 0 0 -10".
  void Arc(PointMm p, double r, double fromDeg, double toDeg) override {
    out_ += 'A';
    AppendNumber(out_, r);
    out_ += ' ';
    AppendNumber(out_, r);
    out_ += toDeg > fromDeg ? " 0 0 0 " : " 0 0 1 ";
    XY(p);
  }
  void Close() override { out_ += 'Z'; }

 private:
  void Point(char c, PointMm p) {
    out_ += c;
    XY(p);
  }
  void XY(PointMm p) {
    AppendNumber(out_, p.X);
    out_ += ' ';
    AppendNumber(out_, -p.Y);
  }
  std::string& out_;
};

// Serves both the plain drawing and the negative's mask, so the colour is the caller's choice.
// Runs are filled areas; rings and cross-hair are stroked along their centre lines.
void SvgBody(const WheelShapes& s, const char* ink, std::string& out) {
  out += "<g id=\"cells\" fill=\"";
  out += ink;
  out += "\" stroke=\"none\">\n";
  for (const ShapeSector& sec : s.Runs) {
    out += "<path d=\"";
    SvgPath path(out);
    // A full annulus arrives as two contours of opposite direction. Under SVG's default nonzero
    // fill rule they cancel inside the inner circle, leaving it empty.
    TraceSector(sec, false, path);
    out += "\"/>\n";
  }
  out += "</g>\n";
  std::string width;
  AppendNumber(width, s.LineMm);
  out += "<g id=\"outlines\" fill=\"none\" stroke=\"";
  out += ink;
  out += "\" stroke-width=\"" + width + "\">\n";
  for (const ShapeRing& r : s.Rings) {
    out += "<circle cx=\"0\" cy=\"0\" r=\"";
    AppendNumber(out, r.Centre);
    out += "\"/>\n";
  }
  out += "</g>\n";
  out += "<g id=\"cross-hair\" fill=\"none\" stroke=\"";
  out += ink;
  out += "\" stroke-width=\"" + width + "\" stroke-linecap=\"butt\">\n";
  for (const ShapeStroke& k : s.CrossHair) {
    out += "<path d=\"";
    SvgPath path(out);
    path.Move({k.X0, k.Y0});
    path.Line({k.X1, k.Y1});
    out += "\"/>\n";
  }
  out += "</g>\n";
}

// ---------------------------------------------------------------- DXF
void DxfPair(std::string& out, int code, const std::string& value) {
  out += std::to_string(code);
  out += '\n';
  out += value;
  out += '\n';
}
void DxfNumber(std::string& out, int code, double v) {
  out += std::to_string(code);
  out += '\n';
  // Nine decimals rather than the default six, because bulges can be small: an arc of 0.1 degree
  // has bulge 0.000436332, of which six decimals would keep only three digits.
  AppendNumber(out, v, 9);
  out += '\n';
}

// Collects the vertices of one closed contour as a POLYLINE with bulges.
class DxfPolyline final : public PathSink {
 public:
  // Keeps the layer pointer without copying the text, so the name must outlive the sink; the
  // kLayer constants do.
  DxfPolyline(std::string& out, const char* layer) : out_(out), layer_(layer) {}
  // Opens the entity but writes no vertex yet, as the first one needs the bulge of the segment
  // after it. Code 66 announces that vertices follow. Each Move needs its Close, which ends the
  // vertex list and clears the pending point for the next contour.
  void Move(PointMm p) override {
    DxfPair(out_, 0, "POLYLINE");
    DxfPair(out_, 8, layer_);
    DxfPair(out_, 66, "1");
    DxfPair(out_, 70, "1");  // closed
    DxfNumber(out_, 10, 0);
    DxfNumber(out_, 20, 0);
    DxfNumber(out_, 30, 0);
    first_ = p;
    have_ = true;
    cur_ = p;
  }
  void Line(PointMm p) override { Vertex(0.0, p); }
  void Arc(PointMm p, double, double fromDeg, double toDeg) override {
    // A bulge is the tangent of a quarter of the arc's angle, positive when counter-clockwise: 90
    // degrees gives tan(22.5) = 0.414214, and -90 gives the negative. A full turn would need
    // tan(90), which has no finite value, so arcs must come in pieces.
    Vertex(std::tan((toDeg - fromDeg) * kPi / 180.0 / 4.0), p);
  }
  void Close() override {
    // The closing segment runs from the last vertex back to the first; a
    // contour already back at its start drops the repeated point.
    if (havePending_ && !(pending_.X == first_.X && pending_.Y == first_.Y)) Emit(pending_, 0.0);
    havePending_ = false;
    DxfPair(out_, 0, "SEQEND");
    DxfPair(out_, 8, layer_);
  }

 private:
  // A vertex carries the bulge of the segment that leaves it, so a vertex is
  // written once the segment after it is known.
  void Vertex(double bulge, PointMm to) {
    // The first segment leaves from the point Move set, later ones from the pending point. Move A,
    // Line B, Line C, Close writes A at the first Line, B at the second and C at Close.
    Emit(havePending_ ? pending_ : cur_, bulge);
    pending_ = to;
    havePending_ = true;
    cur_ = to;
  }
  void Emit(PointMm p, double bulge) {
    DxfPair(out_, 0, "VERTEX");
    DxfPair(out_, 8, layer_);
    DxfNumber(out_, 10, p.X);
    DxfNumber(out_, 20, p.Y);
    DxfNumber(out_, 30, 0);
    // A missing code 42 means bulge 0, a straight segment.
    if (bulge != 0.0) DxfNumber(out_, 42, bulge);
  }
  std::string& out_;
  const char* layer_;
  PointMm first_, cur_, pending_;
  bool have_ = false, havePending_ = false;
};

// DxfEntities puts shapes on these layers and DxfTables declares them, so a new name has to be
// added to the table as well.
constexpr const char* kLayerCells = "FILLED_CELLS";
constexpr const char* kLayerWheelEdge = "WHEEL_EDGE";
constexpr const char* kLayerTrackEdges = "TRACK_EDGES";
constexpr const char* kLayerHoleEdge = "HOLE_EDGE";
constexpr const char* kLayerCrossHair = "CROSS_HAIR";
constexpr const char* kLayerNegative = "NEGATIVE_SQUARE";

// ---------------------------------------------------------------- Gerber
// Format 4.6 in mm: coordinates are whole millionths of a millimetre.
int64_t GerberUnits(double mm) { return std::llround(mm * 1e6); }

// Holds positions in whole file units, so arc offsets and the closing test use exactly the numbers
// written. One object serves the whole file, because the interpolation mode and current point
// carry over from command to command in the reader too.
class GerberPath final : public PathSink {
 public:
  explicit GerberPath(std::string& out) : out_(out) {}
  void Move(PointMm p) override {
    At(p);
    out_ += "D02*\n";
    start_[0] = cur_[0];
    start_[1] = cur_[1];
  }
  void Line(PointMm p) override {
    Mode("G01");
    At(p);
    out_ += "D01*\n";
  }
  void Arc(PointMm p, double, double fromDeg, double toDeg) override {
    Mode(toDeg > fromDeg ? "G03" : "G02");
    // Must be taken before At(p) overwrites the current point. From (10, 0) to (0, 10)
    // counter-clockwise the command reads G03X0Y10000000I-10000000J0D01*.
    const int64_t i = -cur_[0], j = -cur_[1];  // the centre, the origin, from the start
    At(p);
    out_ += 'I';
    out_ += std::to_string(i);
    out_ += 'J';
    out_ += std::to_string(j);
    out_ += "D01*\n";
  }
  void Close() override {
    // Compared after rounding to units, so a circle whose end at 360 degrees differs from its
    // start by a floating-point residue counts as closed and gets no stray segment. Otherwise a
    // straight line back to the start closes the contour, as a region requires.
    if (cur_[0] != start_[0] || cur_[1] != start_[1]) {
      Mode("G01");
      out_ += 'X' + std::to_string(start_[0]) + 'Y' + std::to_string(start_[1]) + "D01*\n";
      cur_[0] = start_[0];
      cur_[1] = start_[1];
    }
  }

 private:
  void Mode(const char* m) {
    // The code is written only when it changes, as a prefix of the command that follows. The mode
    // starts empty, so the first drawn segment always states its own.
    if (mode_ != m) {
      out_ += m;
      mode_ = m;
    }
  }
  void At(PointMm p) {
    cur_[0] = GerberUnits(p.X);
    cur_[1] = GerberUnits(p.Y);
    out_ += 'X';
    out_ += std::to_string(cur_[0]);
    out_ += 'Y';
    out_ += std::to_string(cur_[1]);
  }
  std::string& out_;
  std::string mode_;
  int64_t cur_[2] = {0, 0}, start_[2] = {0, 0};
};

// A G04 comment may hold neither '*' nor '%'.
std::string GerberComment(const std::string& s) {
  std::string out;
  // Control characters, line breaks included, also become spaces, so the title stays on one line.
  for (char c : s) out += (c == '*' || c == '%' || c < ' ') ? ' ' : c;
  return out;
}

// The fourth side is left to Close: DXF draws it through the closed flag, Gerber as an explicit
// line.
void SquareContour(double half, PathSink& sink) {
  sink.Move({-half, -half});
  sink.Line({half, -half});
  sink.Line({half, half});
  sink.Line({-half, half});
  sink.Close();
}

}  // namespace

// A dot before the last slash belongs to a directory, so "out.d/wheel" has no extension and fails,
// while "WHEEL.SVG" is accepted. On failure the format is left untouched.
bool VectorFormatFromPath(const std::string& path, VectorFormat& format) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string ext = Lower(path.substr(dot));
  if (ext == ".svg") format = VectorFormat::Svg;
  else if (ext == ".pdf") format = VectorFormat::Pdf;
  else if (ext == ".dxf") format = VectorFormat::Dxf;
  else if (ext == ".gbr") format = VectorFormat::Gerber;
  else return false;
  return true;
}

const char* VectorFormatName(VectorFormat format) {
  switch (format) {
    case VectorFormat::Svg: return "SVG";
    case VectorFormat::Pdf: return "PDF";
    case VectorFormat::Dxf: return "DXF";
    case VectorFormat::Gerber: return "Gerber";
  }
  return "";
}

// Has to agree with the extensions VectorFormatFromPath accepts.
const char* VectorFormatExtension(VectorFormat format) {
  switch (format) {
    case VectorFormat::Svg: return ".svg";
    case VectorFormat::Pdf: return ".pdf";
    case VectorFormat::Dxf: return ".dxf";
    case VectorFormat::Gerber: return ".gbr";
  }
  return "";
}

// Paper is upright. Fit yields 0 by 0, since its size depends on the wheel; MakePdf puts the
// wheel's side in its place.
void PaperSizeMm(PaperSize paper, double& width, double& height) {
  switch (paper) {
    case PaperSize::A4: width = 210.0; height = 297.0; return;
    case PaperSize::Letter: width = 215.9; height = 279.4; return;
    case PaperSize::Fit: break;
  }
  width = height = 0.0;
}

std::string MakeSvg(const WheelShapes& s) {
  std::string out;
  out.reserve(256 + s.Runs.size() * 160);
  std::string side, half;
  AppendNumber(side, s.SideMm);
  // Negative on purpose: it is the left and top edge of the view box. A side of 50 gives the view
  // box "-25 -25 50 50" on a 50mm page, so one user unit is one millimetre and the origin is the
  // centre.
  AppendNumber(half, -s.SideMm / 2);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + side +
         "mm\" height=\"" + side + "mm\" viewBox=\"" + half + ' ' + half + ' ' + side + ' ' +
         side + "\">\n";
  out += "<title>" + XmlEscape(s.Title) + "</title>\n";
  if (!s.Negative) {
    out += "<g id=\"wheel\">\n";
    SvgBody(s, "#000000", out);
    out += "</g>\n";
  } else {
    // The square in ink with every shape cut out through a mask: the cut-outs
    // are clear, not painted white.
    const std::string rect = "x=\"" + half + "\" y=\"" + half + "\" width=\"" + side +
                             "\" height=\"" + side + "\"";
    out += "<defs>\n<mask id=\"knockout\" maskUnits=\"userSpaceOnUse\" " + rect + ">\n";
    out += "<rect " + rect + " fill=\"#ffffff\"/>\n";
    // In a mask, white keeps and black removes, so black here means cut out rather than ink. The
    // white rectangle before it keeps the rest of the square.
    SvgBody(s, "#000000", out);
    out += "</mask>\n</defs>\n";
    out += "<rect id=\"negative\" " + rect + " fill=\"#000000\" mask=\"url(#knockout)\"/>\n";
  }
  out += "</svg>\n";
  return out;
}

namespace {

// The DXF header: the version, millimetres, the drawing's extent.
void DxfHeader(const WheelShapes& s, std::string& out) {
  const double half = s.SideMm / 2;
  DxfPair(out, 999, s.Title);
  DxfPair(out, 0, "SECTION");
  DxfPair(out, 2, "HEADER");
  DxfPair(out, 9, "$ACADVER");
  // This version predates LWPOLYLINE, which is why contours are written as POLYLINE, VERTEX and
  // SEQEND.
  DxfPair(out, 1, "AC1009");
  DxfPair(out, 9, "$INSUNITS");
  DxfPair(out, 70, "4");  // millimetres
  DxfPair(out, 9, "$MEASUREMENT");
  DxfPair(out, 70, "1");  // metric
  DxfPair(out, 9, "$EXTMIN");
  DxfNumber(out, 10, -half);
  DxfNumber(out, 20, -half);
  DxfNumber(out, 30, 0);
  DxfPair(out, 9, "$EXTMAX");
  DxfNumber(out, 10, half);
  DxfNumber(out, 20, half);
  DxfNumber(out, 30, 0);
  DxfPair(out, 0, "ENDSEC");
}

// The one line type, solid, and a table of the layers.
void DxfTables(const WheelShapes& s, std::string& out) {
  std::vector<const char*> layers = {kLayerCells, kLayerWheelEdge, kLayerTrackEdges,
                                     kLayerHoleEdge, kLayerCrossHair};
  if (s.Negative) layers.push_back(kLayerNegative);
  // The line type table precedes the layers because each layer refers to CONTINUOUS by name.
  out +=
      "0\nSECTION\n2\nTABLES\n"
      "0\nTABLE\n2\nLTYPE\n70\n1\n"
      "0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid line\n72\n65\n73\n0\n40\n0\n"
      "0\nENDTAB\n"
      "0\nTABLE\n2\nLAYER\n";
  DxfPair(out, 70, std::to_string(layers.size()));
  for (const char* l : layers) {
    DxfPair(out, 0, "LAYER");
    DxfPair(out, 2, l);
    DxfPair(out, 70, "0");
    DxfPair(out, 62, "7");
    DxfPair(out, 6, "CONTINUOUS");
  }
  DxfPair(out, 0, "ENDTAB");
  DxfPair(out, 0, "ENDSEC");
}

// The entities: the negative's square, the filled runs, the circles and
// the cross-hair.
void DxfEntities(const WheelShapes& s, std::string& out) {
  DxfPair(out, 0, "SECTION");
  DxfPair(out, 2, "ENTITIES");
  // The square is one more outline on a layer of its own; nothing in the DXF subtracts the shapes
  // from it.
  if (s.Negative) {
    DxfPolyline square(out, kLayerNegative);
    SquareContour(s.SideMm / 2, square);
  }
  for (const ShapeSector& sec : s.Runs) {
    DxfPolyline poly(out, kLayerCells);
    // One contour, since each POLYLINE holds a single closed loop; a full annulus is joined by its
    // cut.
    TraceSector(sec, true, poly);
  }
  // The circles as the edges themselves: the lines a cutter follows. The
  // line width is the drawing's, not the cut's, and DXF circles carry none.
  for (const ShapeRing& r : s.Rings) {
    const char* layer = r.Kind == RingKind::OuterEdge  ? kLayerWheelEdge
                        : r.Kind == RingKind::HoleEdge ? kLayerHoleEdge
                                                       : kLayerTrackEdges;
    DxfPair(out, 0, "CIRCLE");
    DxfPair(out, 8, layer);
    DxfNumber(out, 10, 0);
    DxfNumber(out, 20, 0);
    DxfNumber(out, 30, 0);
    DxfNumber(out, 40, r.Edge);
  }
  for (const ShapeStroke& k : s.CrossHair) {
    DxfPair(out, 0, "LINE");
    DxfPair(out, 8, kLayerCrossHair);
    DxfNumber(out, 10, k.X0);
    DxfNumber(out, 20, k.Y0);
    DxfNumber(out, 30, 0);
    DxfNumber(out, 11, k.X1);
    DxfNumber(out, 21, k.Y1);
    DxfNumber(out, 31, 0);
  }
  DxfPair(out, 0, "ENDSEC");
}

}  // namespace

std::string MakeDxf(const WheelShapes& s) {
  std::string out;
  out.reserve(1024 + s.Runs.size() * 400);
  DxfHeader(s, out);
  DxfTables(s, out);
  DxfEntities(s, out);
  DxfPair(out, 0, "EOF");
  return out;
}

bool MakeGerber(const WheelShapes& s, std::string& out, std::string* reason) {
  // Format 4.6 leaves four digits for whole millimetres. Adding the line width leaves room for
  // strokes past the square's edge, and the negated test also turns away NaN. The output is not
  // yet cleared when this fails.
  if (!(s.SideMm / 2 + s.LineMm < 9999.0)) {
    if (reason) *reason = "the wheel is too large for Gerber coordinates (format 4.6, under 10 m)";
    return false;
  }
  out.clear();
  out.reserve(1024 + s.Runs.size() * 200);
  out += "%TF.GenerationSoftware,Tarvex,Tarvex Generator," TARVEX_VERSION_STRING "*%\n";
  out += "%TF.FileFunction,Other,Encoder wheel*%\n";
  out += "%TF.FilePolarity,Positive*%\n";
  out += "%TF.Part,Other,Encoder wheel*%\n";
  out += "G04 " + GerberComment(s.Title) + "*\n";
  // Absolute coordinates with leading zeros omitted, four integer and six decimal digits, in
  // millimetres. This must match the factor 1e6 in GerberUnits.
  out += "%FSLAX46Y46*%\n%MOMM*%\n";
  // The aperture is defined only if something will be drawn with it; with a line width of zero,
  // rings and cross-hair are left out.
  const bool lines = s.LineMm > 0 && !(s.Rings.empty() && s.CrossHair.empty());
  if (lines) {
    out += "%TA.AperFunction,Other,Outline*%\n%ADD10C,";
    AppendNumber(out, s.LineMm);
    out += "*%\n%TD*%\n";
  }
  out += "G75*\n%LPD*%\n";
  GerberPath path(out);
  if (s.Negative) {
    out += "G36*\n";
    SquareContour(s.SideMm / 2, path);
    // From here on, clear polarity makes runs and lines erase what is already drawn, so the square
    // has to come first.
    out += "G37*\n%LPC*%\n";
  }
  for (const ShapeSector& sec : s.Runs) {
    out += "G36*\n";
    TraceSector(sec, true, path);
    out += "G37*\n";
  }
  if (lines) {
    out += "D10*\n";
    // Outside a region the same walk is a stroke: the round aperture follows the centre line and
    // gives the ring its width.
    for (const ShapeRing& r : s.Rings) TraceCircle(r.Centre, true, path);
    for (const ShapeStroke& k : s.CrossHair) {
      path.Move({k.X0, k.Y0});
      path.Line({k.X1, k.Y1});
    }
  }
  out += "M02*\n";
  return true;
}

bool MakeVectorFile(const WheelShapes& shapes, VectorFormat format, PaperSize paper,
                    std::string& contents, std::string* reason) {
  // SVG and DXF cannot fail and leave the reason alone. The paper size matters to PDF only.
  switch (format) {
    case VectorFormat::Svg: contents = MakeSvg(shapes); return true;
    case VectorFormat::Dxf: contents = MakeDxf(shapes); return true;
    case VectorFormat::Gerber: return MakeGerber(shapes, contents, reason);
    case VectorFormat::Pdf: return MakePdf(shapes, paper, contents, reason);
  }
  return false;
}

bool WriteVectorFile(const std::string& path, const WheelShapes& shapes, VectorFormat format,
                     PaperSize paper, std::string* reason) {
  std::string contents;
  // The contents are complete before the writer is called, so a failed build never reaches the
  // output path.
  if (!MakeVectorFile(shapes, format, paper, contents, reason)) return false;
  return WriteOutputFile(path, contents, reason);
}

}  // namespace tarvex
