// The PDF file, drawn with cairo into memory and written by the one file
// writer. Vector paths only: cairo turns the arcs into Bezier curves, laid
// on with a tolerance far below a micrometre.
#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>

#include "vector/ShapePath.h"
#include "vector/VectorFiles.h"

namespace tarvex {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPointsPerMm = 72.0 / 25.4;
// cairo's tolerance for its curves, in points (0.35 micrometre), and the
// largest gap between an arc and its chord that a line may stand for
// (0.1 micrometre).
constexpr double kTolerancePt = 0.001;
constexpr double kChordMm = 1e-4;
// The largest page PDF readers take: 14400 units of 1/72 inch.
constexpr double kMaxPageMm = 14400 / kPointsPerMm;

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

class CairoPath final : public PathSink {
 public:
  explicit CairoPath(cairo_t* cr) : cr_(cr) {}
  void Move(PointMm p) override {
    cairo_new_sub_path(cr_);
    cairo_move_to(cr_, p.X, p.Y);
  }
  void Line(PointMm p) override { cairo_line_to(cr_, p.X, p.Y); }
  void Arc(PointMm p, double r, double fromDeg, double toDeg) override {
    const double a0 = fromDeg * kPi / 180.0, a1 = toDeg * kPi / 180.0;
    // An arc whose chord strays from it by less than kChordMm is its chord:
    // far closer than the curves cairo itself lays on (kTolerancePt).
    if (r * (1 - std::cos((a1 - a0) / 2)) < kChordMm) {
      cairo_line_to(cr_, p.X, p.Y);
      return;
    }
    if (a1 > a0) cairo_arc(cr_, 0, 0, r, a0, a1);
    else cairo_arc_negative(cr_, 0, 0, r, a0, a1);
  }
  void Close() override { cairo_close_path(cr_); }

 private:
  cairo_t* cr_;
};

// Everything is filled, the rings as annuli and the cross-hair as two
// rectangles: a filled outline is the exact shape in every reader, where a
// stroke may be moved to the pixel grid.
void DrawShapes(cairo_t* cr, const WheelShapes& s) {
  CairoPath path(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_new_path(cr);
  for (const ShapeSector& sec : s.Runs) TraceSector(sec, false, path);
  cairo_fill(cr);
  cairo_new_path(cr);
  for (const ShapeRing& r : s.Rings) {
    TraceCircle(r.Centre + r.Width / 2, true, path);
    TraceCircle(r.Centre - r.Width / 2, false, path);
  }
  cairo_fill(cr);
  cairo_new_path(cr);
  for (const ShapeStroke& k : s.CrossHair) {
    const double len = std::hypot(k.X1 - k.X0, k.Y1 - k.Y0);
    if (!(len > 0)) continue;
    const double nx = -(k.Y1 - k.Y0) / len * k.Width / 2, ny = (k.X1 - k.X0) / len * k.Width / 2;
    cairo_move_to(cr, k.X0 + nx, k.Y0 + ny);
    cairo_line_to(cr, k.X1 + nx, k.Y1 + ny);
    cairo_line_to(cr, k.X1 - nx, k.Y1 - ny);
    cairo_line_to(cr, k.X0 - nx, k.Y0 - ny);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
}

}  // namespace

bool MakePdf(const WheelShapes& s, PaperSize paper, std::string& out, std::string* reason) {
  double pw = 0, ph = 0;
  PaperSizeMm(paper, pw, ph);
  if (paper == PaperSize::Fit) pw = ph = s.SideMm;
  if (s.SideMm > kMaxPageMm) {
    if (reason) *reason = "a PDF page is at most 200 inches (5080 mm) across";
    return false;
  }
  if (s.SideMm > pw + 1e-9 || s.SideMm > ph + 1e-9) {
    if (reason) *reason = "the wheel does not fit on the paper";
    return false;
  }
  out.clear();
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      AppendToString, &out, pw * kPointsPerMm, ph * kPointsPerMm);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, s.Title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Tarvex Generator");
  cairo_t* cr = cairo_create(surface);
  // Millimetres, origin at the page's centre, y up.
  cairo_translate(cr, pw * kPointsPerMm / 2, ph * kPointsPerMm / 2);
  cairo_scale(cr, kPointsPerMm, -kPointsPerMm);
  cairo_set_tolerance(cr, kTolerancePt);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  const double half = s.SideMm / 2;
  if (s.Negative) {
    // The square in ink, the shapes in the paper's white over it.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, -half, -half, s.SideMm, s.SideMm);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
  } else {
    cairo_set_source_rgb(cr, 0, 0, 0);
  }
  DrawShapes(cr, s);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    if (reason) *reason = cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace tarvex
