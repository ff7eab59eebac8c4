#include "render/Canvas.h"

#include <algorithm>
#include <cmath>

#include "render/Spans.h"

namespace tarvex {
namespace {

constexpr int64_t kCoordLimit = int64_t{1} << 26;

int64_t ClampCoord(int64_t v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }
int64_t ClampPen(int32_t w) { return std::clamp<int64_t>(w, 1, kCoordLimit); }

// floor(sqrt(n)) for n >= 0.
int64_t ISqrt(int64_t n) {
  int64_t s = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
  while (s > 0 && s * s > n) --s;
  while ((s + 1) * (s + 1) <= n) ++s;
  return s;
}

int64_t ISqrt128(__int128 n) {
  int64_t s = static_cast<int64_t>(std::sqrt(static_cast<long double>(n)));
  while (s > 0 && static_cast<__int128>(s) * s > n) --s;
  while (static_cast<__int128>(s + 1) * (s + 1) <= n) ++s;
  return s;
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  if ((a % b) < 0) --q;
  return q;
}

// Follows q = floor(N / K) while N grows by S per step, with no division
// per step (K > 0).
struct FloorStepper {
  int64_t q = 0, r = 0, k = 1, qs = 0, rs = 0;
  void Init(int64_t n0, int64_t s, int64_t kk) {
    k = kk;
    q = FloorDiv(n0, k);
    r = n0 - q * k;
    qs = FloorDiv(s, k);
    rs = s - qs * k;
  }
  void Step() {
    q += qs;
    r += rs;
    if (r >= k) {
      r -= k;
      ++q;
    }
  }
};

// One constraint u * k <= N(v), N(v) = n0 + s * v, on the column offset u of
// a row v; gives an upper bound (k > 0) or a lower bound (k < 0) on u, or,
// for k = 0, holds or fails for the whole row.
struct HalfPlane {
  int64_t k = 0;
  int64_t n = 0, s = 0;  // for k == 0: the current N(v)
  FloorStepper f;
  void Init(int64_t kk, int64_t n0, int64_t ss) {
    k = kk;
    n = n0;
    s = ss;
    if (k != 0) f.Init(n0, ss, k > 0 ? k : -k);
  }
  void Step() {
    if (k != 0) f.Step(); else n += s;
  }
  // Narrows [lo, hi]; false when the row is empty.
  bool Apply(int64_t& lo, int64_t& hi) const {
    if (k > 0) hi = std::min(hi, f.q);
    else if (k < 0) lo = std::max(lo, -f.q);
    else if (n < 0) return false;
    return true;
  }
};

}  // namespace

TCanvas::TCanvas(MonoImage& image) : image_(image) {
  width_ = image.Width();
  height_ = image.Height();
  stride_ = image.Stride();
  Color c;
  const bool uniform = image.UniformColor(&c);
  bits_ = image.Bits();  // forgets the image's own uniform mark: we write now
  ink_.resize(static_cast<size_t>(height_) * kMaxIntervals);
  inkCount_.assign(static_cast<size_t>(height_), 0);
  if (uniform) {
    base_ = c;
    clean_ = true;
  } else {  // unknown content: any pixel may differ from the base colour
    base_ = Color::White;
    clean_ = false;
    for (int32_t y = 0; y < height_ && width_ > 0; ++y) {
      ink_[static_cast<size_t>(y) * kMaxIntervals] = {0, width_};
      inkCount_[y] = 1;
    }
  }
}

// ---------------------------------------------------------------------------
// Span bookkeeping.

void TCanvas::MergeClosest(Interval* iv, uint8_t& n) {
  int best = 0;
  for (int i = 1; i + 1 < n; ++i)
    if (iv[i + 1].lo - iv[i].hi < iv[best + 1].lo - iv[best].hi) best = i;
  iv[best].hi = iv[best + 1].hi;
  std::copy(iv + best + 2, iv + n, iv + best + 1);
  --n;
}

void TCanvas::NoteInk(int32_t y, int32_t x0, int32_t x1) {
  clean_ = false;
  Interval* iv = &ink_[static_cast<size_t>(y) * kMaxIntervals];
  uint8_t& n = inkCount_[y];
  int i = 0;
  while (i < n && iv[i].hi < x0) ++i;  // intervals wholly left of the span
  int j = i;
  int32_t lo = x0, hi = x1;
  while (j < n && iv[j].lo <= x1) {  // overlapping or touching
    lo = std::min(lo, iv[j].lo);
    hi = std::max(hi, iv[j].hi);
    ++j;
  }
  if (j > i) {  // replace i .. j-1 by one
    iv[i] = {lo, hi};
    std::copy(iv + j, iv + n, iv + i + 1);
    n = static_cast<uint8_t>(n - (j - i - 1));
    return;
  }
  if (n == kMaxIntervals) {  // room for one more: merge the two closest first
    MergeClosest(iv, n);
    NoteInk(y, x0, x1);
    return;
  }
  std::copy_backward(iv + i, iv + n, iv + n + 1);
  iv[i] = {lo, hi};
  ++n;
}

void TCanvas::PaintBase(int32_t y, int32_t x0, int32_t x1) {
  Interval* iv = &ink_[static_cast<size_t>(y) * kMaxIntervals];
  uint8_t& n = inkCount_[y];
  uint8_t* row = RowPtr(y);
  int i = 0;
  while (i < n && iv[i].hi <= x0) ++i;
  while (i < n && iv[i].lo < x1) {
    const int32_t a = std::max(iv[i].lo, x0), b = std::min(iv[i].hi, x1);
    spans::Fill(row, a, b, base_);
    if (iv[i].lo >= x0 && iv[i].hi <= x1) {  // wholly painted: drop it
      std::copy(iv + i + 1, iv + n, iv + i);
      --n;
      continue;
    }
    if (iv[i].lo < x0 && iv[i].hi > x1) {  // split in two
      if (n == kMaxIntervals) return;  // keep it whole: still covers the ink
      std::copy_backward(iv + i + 1, iv + n, iv + n + 1);
      iv[i + 1] = {x1, iv[i].hi};
      iv[i].hi = x0;
      ++n;
      return;
    }
    if (iv[i].lo < x0) iv[i].hi = x0; else iv[i].lo = x1;
    ++i;
  }
}

void TCanvas::PaintSpan(int32_t y, int32_t x0, int32_t x1, Color c) {
  if (y < 0 || y >= height_) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width_);
  if (x1 <= x0) return;
  if (c == base_) {
    PaintBase(y, x0, x1);
  } else {
    spans::Fill(RowPtr(y), x0, x1, c);
    NoteInk(y, x0, x1);
  }
}

// ---------------------------------------------------------------------------
// Operations.

void TCanvas::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_);
  y1 = std::min(y1, height_);
  if (x1 <= x0 || y1 <= y0) return;
  if (x0 == 0 && y0 == 0 && x1 == width_ && y1 == height_) {
    if (!(clean_ && base_ == brushColor_)) {
      image_.Fill(brushColor_);
      bits_ = image_.Bits();
    }
    base_ = brushColor_;
    clean_ = true;
    std::fill(inkCount_.begin(), inkCount_.end(), 0);
    return;
  }
  for (int32_t y = y0; y < y1; ++y) PaintSpan(y, x0, x1, brushColor_);
}

void TCanvas::Ellipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (width_ <= 0 || height_ <= 0) return;
  // Doubled coordinates keep a centre or radius of half a pixel exact.
  const int64_t ax = ClampCoord(x0), ay = ClampCoord(y0), bx = ClampCoord(x1),
                by = ClampCoord(y1);
  const int64_t cx2 = ax + bx, cy2 = ay + by;
  const int64_t r2 = std::min(std::abs(bx - ax), std::abs(by - ay));  // 2R
  const int64_t w = ClampPen(penWidth_);
  const int64_t outer = r2 + w;  // 2(R + w/2)
  const int64_t inner = r2 - w;  // 2(R - w/2); interior only when > 0
  const int64_t parity = cx2 & 1;
  // Largest k <= floor(sqrt(q)) with the parity of the doubled centre, or -1.
  auto halfWidth = [parity](int64_t q) -> int64_t {
    if (q < 0) return -1;
    int64_t k = ISqrt(q);
    if ((k & 1) != parity) --k;
    return k;
  };
  // Rows whose doubled offset 2y - cy2 lies within +-outer.
  const int64_t yFirst = std::max<int64_t>(0, -FloorDiv(-(cy2 - outer), 2));
  const int64_t yLast = std::min<int64_t>(height_ - 1, FloorDiv(cy2 + outer, 2));
  for (int64_t y = yFirst; y <= yLast; ++y) {
    const int64_t dy = 2 * y - cy2;
    const int64_t k = halfWidth(outer * outer - dy * dy);  // outline: DX^2 <= outer^2 - DY^2
    if (k < 0) continue;
    const int64_t left = (cx2 - k) / 2, right = (cx2 + k) / 2;
    const int64_t qi = inner > 0 ? inner * inner - dy * dy - 1 : -1;  // interior: DX^2 < inner^2 - DY^2
    const int64_t m = halfWidth(qi);
    auto span = [&](int64_t a, int64_t b, Color c) {  // pixels a .. b inclusive
      a = std::max<int64_t>(a, 0);
      b = std::min<int64_t>(b, width_ - 1);
      if (a <= b) PaintSpan(static_cast<int32_t>(y), static_cast<int32_t>(a),
                            static_cast<int32_t>(b + 1), c);
    };
    if (m < 0) {
      span(left, right, penColor_);
    } else {
      const int64_t il = (cx2 - m) / 2, ir = (cx2 + m) / 2;
      span(left, il - 1, penColor_);
      span(il, ir, brushColor_);
      span(ir + 1, right, penColor_);
    }
  }
}

void TCanvas::LineTo(int32_t x, int32_t y) {
  int64_t ax = ClampCoord(curX_), ay = ClampCoord(curY_);
  int64_t bx = ClampCoord(x), by = ClampCoord(y);
  curX_ = x;
  curY_ = y;
  if (width_ <= 0 || height_ <= 0) return;
  if (ay > by) {  // the stroke is symmetric: walk it downwards
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const int64_t w = ClampPen(penWidth_);
  const int64_t w2 = w * w;
  const int64_t dx = bx - ax, dy = by - ay;
  const int64_t len2 = dx * dx + dy * dy;
  // The band of the segment: 0 <= (p - a).d <= |d|^2 and |(p - a) x d| <= cm,
  // cm = floor(w |d| / 2) (the cross product is an integer).
  const int64_t cm = ISqrt128(static_cast<__int128>(w2) * len2) / 2;
  const int64_t half = w / 2;  // no pixel lies farther than w/2 above or below the segment
  const int64_t yFirst = std::max<int64_t>(0, ay - half);
  const int64_t yLast = std::min<int64_t>(height_ - 1, by + half);
  if (yFirst > yLast) return;
  // Per row v = y - ay, with u = x - ax, in the form u * k <= N(v):
  HalfPlane band[4];
  const int64_t v0 = yFirst - ay;
  band[0].Init(-dx, dy * v0, dy);          // (p - a).d >= 0
  band[1].Init(dx, len2 - dy * v0, -dy);   // (p - a).d <= |d|^2
  band[2].Init(-dy, cm - dx * v0, -dx);    // (p - a) x d >= -cm
  band[3].Init(dy, cm + dx * v0, dx);      // (p - a) x d <= cm
  for (int64_t yy = yFirst; yy <= yLast; ++yy) {
    int64_t lo = INT64_MAX, hi = INT64_MIN;  // union of the row's pieces, in x
    auto cap = [&](int64_t cx, int64_t cy) {  // the round end around (cx, cy)
      const int64_t v = yy - cy;
      const int64_t q = w2 - 4 * v * v;  // 4u^2 <= w^2 - 4v^2
      if (q < 0) return;
      const int64_t k = ISqrt(q) / 2;
      lo = std::min(lo, cx - k);
      hi = std::max(hi, cx + k);
    };
    cap(ax, ay);
    cap(bx, by);
    if (len2 > 0) {
      int64_t ulo = INT64_MIN, uhi = INT64_MAX;
      bool ok = true;
      for (const HalfPlane& h : band) ok = ok && h.Apply(ulo, uhi);
      if (ok && ulo <= uhi) {
        lo = std::min(lo, ax + ulo);
        hi = std::max(hi, ax + uhi);
      }
      for (HalfPlane& h : band) h.Step();
    }
    if (lo > hi) continue;
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, width_ - 1);
    if (lo <= hi)
      PaintSpan(static_cast<int32_t>(yy), static_cast<int32_t>(lo), static_cast<int32_t>(hi + 1),
                penColor_);
  }
}

void TCanvas::FloodFill(int32_t x, int32_t y, Color border) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // In a two-colour image the pixels not of the border colour all have the
  // other colour; a brush of that colour changes none of them.
  if (brushColor_ != border) return;
  const Color open = Inverse(border);
  if (spans::Get(RowPtr(y), x) != open) return;
  stack_.clear();
  stack_.push_back(x);
  stack_.push_back(y);
  while (!stack_.empty()) {
    const int32_t sy = stack_.back();
    stack_.pop_back();
    const int32_t sx = stack_.back();
    stack_.pop_back();
    uint8_t* row = RowPtr(sy);
    if (spans::Get(row, sx) != open) continue;  // filled since it was pushed
    const int32_t xl = spans::FindPrev(row, sx, 0, border) + 1;
    const int32_t xr = spans::FindNext(row, sx, width_, border);
    PaintSpan(sy, xl, xr, border);
    for (int32_t ny = sy - 1; ny <= sy + 1; ny += 2) {
      if (ny < 0 || ny >= height_) continue;
      const uint8_t* nrow = RowPtr(ny);
      int32_t p = xl;
      while (p < xr) {  // one seed per run of open pixels above or below
        p = spans::FindNext(nrow, p, xr, open);
        if (p >= xr) break;
        stack_.push_back(p);
        stack_.push_back(ny);
        p = spans::FindNext(nrow, p, xr, border);
      }
    }
  }
}

}  // namespace tarvex
