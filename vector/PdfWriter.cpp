// The PDF file, drawn with cairo into memory and written by the one file
// writer. Vector paths only: cairo turns the arcs into Bezier curves, laid
// on with a tolerance far below a micrometre.
//
// cairo is loaded when the first PDF is made, not when the program starts:
// it brings some twenty libraries (fonts, X), whose loading every other run
// of tarvex-render would pay for nothing.
#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>

#include <cmath>
#include <mutex>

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

// The cairo functions the writer calls, looked up once.
#define TARVEX_CAIRO_FUNCTIONS(X)                                                        \
  X(cairo_pdf_surface_create_for_stream) X(cairo_pdf_surface_set_metadata) X(cairo_create) \
  X(cairo_translate) X(cairo_scale) X(cairo_set_tolerance) X(cairo_set_source_rgb)       \
  X(cairo_rectangle) X(cairo_fill) X(cairo_show_page) X(cairo_destroy)                   \
  X(cairo_surface_finish) X(cairo_surface_status) X(cairo_surface_destroy)               \
  X(cairo_status_to_string) X(cairo_new_sub_path) X(cairo_move_to) X(cairo_line_to)      \
  X(cairo_arc) X(cairo_arc_negative) X(cairo_close_path) X(cairo_set_fill_rule)          \
  X(cairo_new_path)

struct Cairo {
#define TARVEX_CAIRO_POINTER(name) decltype(&::name) name = nullptr;
  TARVEX_CAIRO_FUNCTIONS(TARVEX_CAIRO_POINTER)
#undef TARVEX_CAIRO_POINTER
  bool ok = false;
};

// cairo, or null with the loader's reason.
const Cairo* LoadCairo(std::string* reason) {
  static Cairo api;
  static std::string failure;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* e = dlerror();
      failure = std::string("cannot load cairo: ") + (e ? e : "libcairo.so.2 not found");
      return;
    }
#define TARVEX_CAIRO_LOOKUP(name)                                              \
    api.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));       \
    if (!api.name) {                                                         \
      failure = "cannot load cairo: no " #name " in libcairo.so.2";          \
      return;                                                                \
    }
    TARVEX_CAIRO_FUNCTIONS(TARVEX_CAIRO_LOOKUP)
#undef TARVEX_CAIRO_LOOKUP
    api.ok = true;
  });
  if (api.ok) return &api;
  if (reason) *reason = failure;
  return nullptr;
}

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

class CairoPath final : public PathSink {
 public:
  CairoPath(const Cairo& c, cairo_t* cr) : c_(c), cr_(cr) {}
  void Move(PointMm p) override {
    c_.cairo_new_sub_path(cr_);
    c_.cairo_move_to(cr_, p.X, p.Y);
  }
  void Line(PointMm p) override { c_.cairo_line_to(cr_, p.X, p.Y); }
  void Arc(PointMm p, double r, double fromDeg, double toDeg) override {
    const double a0 = fromDeg * kPi / 180.0, a1 = toDeg * kPi / 180.0;
    // An arc whose chord strays from it by less than kChordMm is its chord:
    // far closer than the curves cairo itself lays on (kTolerancePt).
    if (r * (1 - std::cos((a1 - a0) / 2)) < kChordMm) {
      c_.cairo_line_to(cr_, p.X, p.Y);
      return;
    }
    if (a1 > a0) c_.cairo_arc(cr_, 0, 0, r, a0, a1);
    else c_.cairo_arc_negative(cr_, 0, 0, r, a0, a1);
  }
  void Close() override { c_.cairo_close_path(cr_); }

 private:
  const Cairo& c_;
  cairo_t* cr_;
};

// Everything is filled, the rings as annuli and the cross-hair as two
// rectangles: a filled outline is the exact shape in every reader, where a
// stroke may be moved to the pixel grid.
void DrawShapes(const Cairo& c, cairo_t* cr, const WheelShapes& s) {
  CairoPath path(c, cr);
  c.cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  c.cairo_new_path(cr);
  for (const ShapeSector& sec : s.Runs) TraceSector(sec, false, path);
  c.cairo_fill(cr);
  c.cairo_new_path(cr);
  for (const ShapeRing& r : s.Rings) {
    TraceCircle(r.Centre + r.Width / 2, true, path);
    TraceCircle(r.Centre - r.Width / 2, false, path);
  }
  c.cairo_fill(cr);
  c.cairo_new_path(cr);
  for (const ShapeStroke& k : s.CrossHair) {
    const double len = std::hypot(k.X1 - k.X0, k.Y1 - k.Y0);
    if (!(len > 0)) continue;
    const double nx = -(k.Y1 - k.Y0) / len * k.Width / 2, ny = (k.X1 - k.X0) / len * k.Width / 2;
    c.cairo_move_to(cr, k.X0 + nx, k.Y0 + ny);
    c.cairo_line_to(cr, k.X1 + nx, k.Y1 + ny);
    c.cairo_line_to(cr, k.X1 - nx, k.Y1 - ny);
    c.cairo_line_to(cr, k.X0 - nx, k.Y0 - ny);
    c.cairo_close_path(cr);
  }
  c.cairo_fill(cr);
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
  const Cairo* api = LoadCairo(reason);
  if (!api) return false;
  const Cairo& c = *api;
  out.clear();
  cairo_surface_t* surface = c.cairo_pdf_surface_create_for_stream(
      AppendToString, &out, pw * kPointsPerMm, ph * kPointsPerMm);
  c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, s.Title.c_str());
  c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Tarvex Generator");
  cairo_t* cr = c.cairo_create(surface);
  // Millimetres, origin at the page's centre, y up.
  c.cairo_translate(cr, pw * kPointsPerMm / 2, ph * kPointsPerMm / 2);
  c.cairo_scale(cr, kPointsPerMm, -kPointsPerMm);
  c.cairo_set_tolerance(cr, kTolerancePt);
  const double half = s.SideMm / 2;
  if (s.Negative) {
    // The square in ink, the shapes in the paper's white over it.
    c.cairo_set_source_rgb(cr, 0, 0, 0);
    c.cairo_rectangle(cr, -half, -half, s.SideMm, s.SideMm);
    c.cairo_fill(cr);
    c.cairo_set_source_rgb(cr, 1, 1, 1);
  } else {
    c.cairo_set_source_rgb(cr, 0, 0, 0);
  }
  DrawShapes(c, cr, s);
  c.cairo_show_page(cr);
  c.cairo_destroy(cr);
  c.cairo_surface_finish(surface);
  const cairo_status_t status = c.cairo_surface_status(surface);
  c.cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    if (reason) *reason = c.cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace tarvex
