// The drawing surface of a one-bit image: a pen (width in pixels, colour)
// and a brush (colour), with fill rectangle, circle, straight stroke and
// border flood fill. Everything outside the image is clipped away; an image
// of width or height 0 draws nothing.
//
// Rasterisation rules. Pixel (x, y) is the unit square whose centre is the
// point (x, y); a pixel belongs to a shape when its centre does. The pen
// width w is at least 1 (0 and negative widths draw as 1). Every rule
// depends on geometry only, never on colours, so a drawing made with the
// colours swapped is the exact pixel inverse of the original.
//  - Circle of radius R around c: a pixel at distance d from c is outline
//    when |d - R| <= w/2 and interior when d < R - w/2.
//  - Stroke from a to b, steep (|dy| >= |dx|): in every row y from a to b,
//    the w pixels x with -w/2 <= x - x(y) < w/2, x(y) being the column of
//    the segment in that row; shallow: the same with rows and columns
//    exchanged. The ends are square, through a and b. Across the stroke it
//    covers w pixels in every row (column); narrow cells of a wheel keep
//    room for their seed where a round pen would have covered it. With
//    w = 1 this is an 8-connected digital line through a and b, so it blocks
//    any 4-connected leak.
//  - Flood fill spreads to the four side neighbours of a pixel.
// All tests are exact integer arithmetic. Coordinates are clamped to
// +-2^26 and pen widths to 2^26, far past any image this tool makes.
//
// The surface assumes nobody else writes the image while it lives: it keeps,
// per row, a mask of the blocks of pixels (at most 64 a row) that may differ
// from the colour of the last whole-image FillRect, so that painting that
// colour over a large area touches only what can differ (the paper-coloured
// interiors of nested circles would otherwise rewrite the image many times
// over). The results are the same as painting every pixel.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/HelperThreads.h"
#include "render/MonoImage.h"
#include "render/Spans.h"

namespace tarvex {

class Canvas {
 public:
  // Whether line work is collected and laid on row by row (see Flush), and
  // StrokeAll shared among helper threads: by default the threads for
  // images beyond the caches, the collecting only for the largest images.
  enum class Batching { Auto, Never, Always };
  explicit Canvas(MonoImage& image, Batching batching = Batching::Auto);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Line work is collected and laid onto the image row by row, so that each
  // row is visited once while it is in the cache instead of once per stroke
  // that crosses it. The image shows every operation after Flush(), before
  // each FloodFill, and when the canvas is destroyed.
  void Flush();
  // Flush, and give the memory of the collected line work back to the
  // system (megabytes on a large image): the drawing has no more line
  // work, or little. More line work afterwards still works.
  void Trim();

  void SetPen(int32_t width, Color color) { penWidth_ = width; penColor_ = color; }
  void SetBrush(Color color) { brushColor_ = color; }
  int32_t PenWidth() const { return penWidth_; }
  Color PenColor() const { return penColor_; }
  Color BrushColor() const { return brushColor_; }

  // Every pixel with x0 <= x < x1 and y0 <= y < y1 takes the brush colour.
  // A rectangle given the wrong way round is empty.
  void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  // The circle inscribed in the bounding square (x0, y0)-(x1, y1), centre
  // ((x0 + x1) / 2, (y0 + y1) / 2) and radius |x1 - x0| / 2 (halves are
  // kept exactly): an outline of the pen's width and colour centred on the
  // circle, every pixel inside the outline in the brush colour. A square
  // given the wrong way round draws the circle of the absolute radius; of a
  // rectangle that is not square, the shorter side is the diameter.
  void Ellipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { DrawEllipse(x0, y0, x1, y1, true); }
  // Only the part of that circle in the brush colour: the same as Ellipse
  // when the outline is already there, drawn with this pen, and nothing
  // but the pen's colour has been drawn since. Right after the Ellipse of
  // that circle, with this pen and brush, and nothing but LineTo between,
  // only the part of each row's inside from the first to the last pixel
  // those strokes drew in is painted again: the rest of the inside is
  // still as that Ellipse left it.
  void EllipseInside(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    DrawEllipse(x0, y0, x1, y1, false);
  }

  // A straight stroke of the pen's width and colour from the current
  // position to (x, y), which becomes the current position.
  void MoveTo(int32_t x, int32_t y) { curX_ = x; curY_ = y; }
  void LineTo(int32_t x, int32_t y);

  // A stroke from (ax, ay) to (bx, by), as MoveTo then LineTo draw it.
  struct Segment {
    int32_t ax, ay, bx, by;
  };
  // Every segment's stroke, with the pen: the same pixels as MoveTo and
  // LineTo for each in turn (the current position is left alone). The
  // strokes of a large image are shared out among the helper threads by
  // rows, and each row's overlapping strokes are laid on as one span: the
  // way to draw many strokes, above all ones that lie close together.
  // Those of an image that fits the caches are drawn one after the other.
  void StrokeAll(const std::vector<Segment>& segs);
  // Every pixel of the stroke along seg with a pen of width `pen` lies
  // within the outline of the circle of radius rOut around (cx, cy) (on it
  // or inside it) and outside the inside of the circle of radius rIn there,
  // as Ellipse draws those circles with that pen (bounding squares
  // cx -+ r, cy -+ r): true only where that is sure.
  static bool StrokeWithinRing(const Segment& seg, int32_t pen, int32_t cx, int32_t cy,
                               int32_t rIn, int32_t rOut);

  // Border flood fill: from the seed, every pixel reachable through pixels
  // not of the border colour takes the brush colour. A seed of the border
  // colour, or outside the image, changes nothing. No recursion: span by
  // span with an explicit stack.
  void FloodFill(int32_t x, int32_t y, Color border);

  // FloodFill from each of the seeds. The outcome does not depend on the
  // order: a fill turns exactly the open region around its seed to the
  // border colour and leaves every other region as it was, so a seed whose
  // region an earlier fill took finds nothing left to do. A large image's
  // fills are therefore shared among a few threads.
  struct Point {
    int32_t x, y;
  };
  void FloodFillAll(const std::vector<Point>& seeds, Color border);
  // The same with the seeds already shared out: each share is filled by one
  // thread (shares of neighbouring regions, such as bands of rows, keep the
  // threads out of one another's cache lines); on at most `threads` threads
  // when given, each taking the next share left.
  void FloodFillShares(const std::vector<std::vector<Point>>& shares, Color border,
                       int threads = 0);

  // Fills from several threads at once, each in rows of its own: a thread's
  // seed stack, and the preparation (everything laid on, the image noted as
  // changing). BeginFills is false when no fill with this border can change
  // anything (the brush is of the other colour).
  class FillStack;
  bool BeginFills(Color border);
  // From the seed, the pixels of its open region that a fill reaches through
  // rows rowMin .. rowMax alone take the brush colour; the first pixel of
  // every open run just outside those rows that touches what was filled is
  // added to `spill`. FloodFill from each of those as well then ends as
  // FloodFill from the seed. After BeginFills; fills that run at once must
  // each keep to rows that no other one reads or writes (a fill reads one
  // row past each end of its own).
  void FloodFillRows(int32_t x, int32_t y, Color border, int32_t rowMin, int32_t rowMax,
                     FillStack& stack, std::vector<Point>& spill);

  // Every pixel of the rectangle x0 .. x1, y0 .. y1 (inclusive; at most 57
  // pixels wide) has colour c, as PixelAt reads them (White outside the
  // image). Reads whole bytes of each row.
  bool BlockIs(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Color c) {
    if (x0 < 0 || y0 < 0 || x1 >= width_ || y1 >= height_) {
      for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
          if (PixelAt(x, y) != c) return false;
      return true;
    }
    if (pendingCount_ != 0) Flush();
    const int32_t b0 = x0 >> 3, n = x1 - x0 + 1;
    const uint64_t want = c == Color::White ? ~uint64_t{0} >> (64 - n) : 0;
    for (int32_t y = y0; y <= y1; ++y) {
      const uint8_t* row = RowPtr(y);
      uint64_t w = 0;  // bytes b0 .. (x1 >> 3), big-endian, left-aligned at bit 63
      for (int32_t b = b0, k = 0; b <= (x1 >> 3); ++b, ++k) w |= uint64_t{row[b]} << (56 - 8 * k);
      if (((w << (x0 & 7)) >> (64 - n)) != want) return false;
    }
    return true;
  }

  // Every pixel of the 3 x 3 block around (x, y) has colour c: BlockIs for
  // the block, in few instructions (the narrow-cell mend asks it millions of
  // times).
  bool Block3Is(int32_t x, int32_t y, Color c) {
    if (x < 1 || y < 1 || x + 1 >= width_ || y + 1 >= height_ || pendingCount_ != 0)
      return BlockIs(x - 1, y - 1, x + 1, y + 1, c);
    const int32_t b0 = (x - 1) >> 3;
    const bool two = ((x + 1) >> 3) != b0;
    const int shift = 13 - ((x - 1) & 7);  // of the block's bits in the 16-bit window at b0
    const unsigned want = c == Color::White ? 7u : 0u;
    const uint8_t* row = RowPtr(y - 1);
    for (int k = 0; k < 3; ++k, row -= stride_) {  // rows y - 1, y, y + 1 lie downwards in memory
      const unsigned w = unsigned{row[b0]} << 8 | (two ? row[b0 + 1] : 0u);
      if (((w >> shift) & 7u) != want) return false;
    }
    return true;
  }

  // What Block3Is(x, y, c) denies, for whole rows at once: for each row y
  // of y0 .. y1-1, BlockWords() words whose bit x (pixel 64k + i is bit
  // 63 - i of word k) is set when some pixel of the 3 x 3 block around
  // (x, y) is not of colour c, as PixelAt reads them (White outside the
  // image); row y0 first. Only reads the image: helper threads may call it
  // at once, once Flush has laid everything on.
  void BlocksNotOf(int32_t y0, int32_t y1, Color c, uint64_t* out) const;
  int32_t BlockWords() const { return (width_ + 63) >> 6; }

  // The pixels of the 3 x 3 block around (x, y) that are not of colour c,
  // as PixelAt reads them (White outside the image), as nine bits: pixel
  // (x + i, y + j) for i, j in -1 .. 1 is bit 3 (j + 1) + (1 - i).
  unsigned Block3Not(int32_t x, int32_t y, Color c) {
    unsigned m = 0;
    if (x < 1 || y < 1 || x + 1 >= width_ || y + 1 >= height_ || pendingCount_ != 0) {
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
          if (PixelAt(x + i, y + j) != c) m |= 1u << (3 * (j + 1) + (1 - i));
      return m;
    }
    const int32_t b0 = (x - 1) >> 3;
    const bool two = ((x + 1) >> 3) != b0;
    const int shift = 13 - ((x - 1) & 7);
    const unsigned flip = c == Color::White ? 7u : 0u;
    const uint8_t* row = RowPtr(y - 1);
    for (int k = 0; k < 3; ++k, row -= stride_) {
      const unsigned w = unsigned{row[b0]} << 8 | (two ? row[b0 + 1] : 0u);
      m |= (((w >> shift) & 7u) ^ flip) << (3 * k);
    }
    return m;
  }

  // Pixels x0 .. x0 + 63 of row y that lie in the image and are not of
  // colour c, pixel x0 + i as bit 63 - i (0 bits outside the image): the
  // narrow-cell mend reads the rows around a cell's middle with it.
  uint64_t NotOfWord(int32_t y, int32_t x0, Color c) {
    if (y < 0 || y >= height_ || x0 >= width_ || x0 <= -64) return 0;
    if (pendingCount_ != 0) Flush();
    const uint8_t* row = RowPtr(y);
    const int32_t rowBytes = static_cast<int32_t>(stride_);
    uint64_t w;
    if (x0 >= 0 && (x0 >> 3) + 9 <= rowBytes) [[likely]] {
      const int32_t b = x0 >> 3, sh = x0 & 7;
      w = spans::LoadBE(row, b, rowBytes) << sh;
      if (sh != 0) w |= uint64_t{row[b + 8]} >> (8 - sh);
    } else {  // by bytes, those outside the row as 0
      const int32_t b = x0 >= 0 ? x0 >> 3 : -((7 - x0) >> 3), sh = x0 - 8 * b;
      auto at = [&](int32_t k) -> uint64_t { return k >= 0 && k < rowBytes ? row[k] : 0u; };
      w = 0;
      for (int32_t k = b; k < b + 8; ++k) w = w << 8 | at(k);
      w <<= sh;
      if (sh != 0) w |= at(b + 8) >> (8 - sh);
    }
    if (c == Color::White) w = ~w;
    if (x0 < 0) w &= ~uint64_t{0} >> -x0;
    if (x0 > width_ - 64) w &= ~uint64_t{0} << (x0 - (width_ - 64));
    return w;
  }

  // NotOfWord of rows y0, y0 + dir, ... (count of them, dir -1 or 1) into
  // out, in that order.
  void NotOfWords(int32_t y0, int32_t dir, int32_t count, int32_t x0, Color c, uint64_t* out) {
    const int64_t yl = y0 + int64_t{dir} * (count - 1);
    if (count <= 0 || std::min<int64_t>(y0, yl) < 0 || std::max<int64_t>(y0, yl) >= height_ ||
        x0 < 0 || x0 > width_ - 64 || (x0 >> 3) + 9 > static_cast<int32_t>(stride_)) {
      for (int32_t i = 0; i < count; ++i) out[i] = NotOfWord(y0 + dir * i, x0, c);
      return;
    }
    if (pendingCount_ != 0) Flush();
    const int32_t b = x0 >> 3, sh = x0 & 7;
    const uint64_t flip = c == Color::White ? ~uint64_t{0} : 0;
    const uint8_t* row = RowPtr(y0) + b;
    const ptrdiff_t step = -dir * static_cast<ptrdiff_t>(stride_);
    for (int32_t i = 0; i < count; ++i, row += step) {
      uint64_t w;
      std::memcpy(&w, row, 8);
      w = __builtin_bswap64(w) << sh;
      if (sh != 0) w |= uint64_t{row[8]} >> (8 - sh);
      out[i] = w ^ flip;
    }
  }
  // Pixels x0 .. x1-1 of row y (within the image) take the border colour at
  // once, as FloodFill does to the runs of the region it fills: for a caller
  // that found a whole open region from the words above (the narrow-cell
  // mend's pockets) and fills it run by run. Only when the brush has the
  // border colour.
  void FillRun(int32_t y, int32_t x0, int32_t x1, Color border) {
    Unoutline();
    if (pendingCount_ != 0) Flush();
    if (border != base_) clean_ = false;
    ApplySpan(y, x0, x1, border);
  }

  // The helper threads of this surface, for work that only reads the image
  // (no drawing operation may run meanwhile; Flush first).
  HelperThreads& Helpers() { return helpers_; }
  // Starts, without waiting for them, the helper threads FloodFillAll of
  // many seeds takes on this image, if any: for a drawing that will fill,
  // so that they are running by then.
  void StartFillHelpers() {
    if (image_.ByteCount() > kFillThreadsAbove) helpers_.Start(HelperThreads::DefaultHelpers());
  }

  // The colour of a pixel as drawn so far (White outside the image).
  Color PixelAt(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::White;
    if (pendingCount_ != 0) Flush();
    const uint8_t* row = RowPtr(y);
    return (row[x >> 3] >> (7 - (x & 7))) & 1 ? Color::White : Color::Black;
  }

 private:
  uint8_t* RowPtr(int32_t y) const {
    return bits_ + static_cast<size_t>(height_ - 1 - y) * stride_;
  }
  // Pixels x0 .. x1-1 of row y take colour c (clipped), at the next Flush.
  void DrawEllipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool outline);
  // The common cases are inline, a span laid on at once and one of the
  // largest images added to its band's open chunk: the strokes and circles
  // make a span a row each.
  void PaintSpan(int32_t y, int32_t x0, int32_t x1, Color c) {
    if (y < 0 || y >= height_) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    if (x1 <= x0) return;
    if (!queue_) {  // at once
      if (c != base_) clean_ = false;
      ApplySpan(y, x0, x1, c);
      return;
    }
    if (pendingCount_ < kMaxPending) {
      const int32_t last = bandLast_[y / kBandRows];
      if (last >= 0 && chunks_[last]->count < kChunkSpans) {
        Chunk& ch = *chunks_[last];
        ch.span[ch.count++] = Packed(y, x0, x1, c);
        ++pendingCount_;
        return;
      }
    }
    PaintClippedSpan(y, x0, x1, c);
  }
  // Pixels lo .. hi (inclusive, clipped) of a row take the pen colour.
  void PenSpan(int64_t row, int64_t lo, int64_t hi);
  struct InkRows;
  // The sink of the pen's strokes laid on at once (LineTo, StrokeAll), the
  // outlined circle's inside noted while there is one.
  InkRows StrokeInk();
  // The circle Ellipse drew last, while only LineTo has drawn since, its
  // rows first .. last, and per row its inside and the pixels of the
  // inside those strokes drew in (from lo to hi): EllipseInside of the
  // same circle paints those alone.
  struct Outlined {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, pen = 0;
    Color brush = Color::White;
    bool valid = false;
    int32_t first = 0, last = -1;
  };
  struct RowInside {
    int32_t il, ir;  // the inside's pixels il .. ir (within the image; none: il > ir)
    int32_t lo, hi;  // of those, the strokes drew in lo .. hi at most (none: lo > hi)
    // Pixels a .. b of the row (within the image) were drawn in.
    void Note(int32_t a, int32_t b) {
      a = std::max(a, il);
      b = std::min(b, ir);
      if (a > b) return;
      lo = std::min(lo, a);
      hi = std::max(hi, b);
    }
  };
  Outlined outlined_;
  std::vector<RowInside> inside_;  // per row, of rows outlined_.first .. last
  // The inside of the circle drawn last, while nothing has been drawn
  // since: every pixel with DX^2 + DY^2 < inner^2 around the doubled centre
  // (cx2, cy2) (doubled offsets DX, DY) has colour `color`. A circle of the
  // same centre and brush whose inside lies within it need not paint its
  // own (the circles of a wheel, drawn from the outside in).
  struct Disc {
    int64_t cx2 = 0, cy2 = 0, inner = 0;
    Color color = Color::White;
    bool valid = false;
  };
  Disc disc_;
  // Something other than LineTo was drawn: neither fact holds any more
  // (LineTo keeps the first, see Outlined, and drops the second).
  void Unoutline() {
    outlined_.valid = false;
    disc_.valid = false;
  }
  // The stroke of LineTo (pen width w) along seg, in rows rowMin .. rowMax
  // only: calls sink(row, lo, hi) for the pixels lo .. hi (inclusive, not
  // clipped) of each row. Steep with ay <= by, shallow with ax < bx.
  template <class Sink>
  void StrokeRows(const Segment& seg, int64_t w, int64_t rowMin, int64_t rowMax, Sink& sink) const;
  template <class Sink>
  void StrokeSteep(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t w, int64_t rowMin,
                   int64_t rowMax, Sink& sink) const;
  template <class Sink>
  void StrokeShallow(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t w, int64_t rowMin,
                     int64_t rowMax, Sink& sink) const;
  // The rest of PaintSpan, for a span of a large image within the image.
  void PaintClippedSpan(int32_t y, int32_t x0, int32_t x1, Color c);
  static uint64_t Packed(int32_t y, int32_t x0, int32_t x1, Color c) {
    return static_cast<uint64_t>(y) << 42 | static_cast<uint64_t>(x0) << 21 |
           static_cast<uint64_t>(x1) << 1 | static_cast<uint64_t>(c);
  }
  // The same at once (within the image).
  void ApplySpan(int32_t y, int32_t x0, int32_t x1, Color c) {
    if (c == base_) {
      if (dirty_[y] & BlockMask(x0, x1)) PaintBase(y, x0, x1);  // else all base_ already
    } else {
      spans::Fill(RowPtr(y), x0, x1, c);
      NoteInk(y, x0, x1);
    }
  }
  // Pixels x0 .. x1-1 of row y (within the image) may now differ from base_.
  // (clean_ is cleared by the callers: the flush lays bands on in parallel.)
  void NoteInk(int32_t y, int32_t x0, int32_t x1) { dirty_[y] |= BlockMask(x0, x1); }
  uint64_t BlockMask(int32_t x0, int32_t x1) const {  // blocks of pixels x0 .. x1-1
    const int b0 = x0 >> blockShift_, b1 = (x1 - 1) >> blockShift_;
    return (~uint64_t{0} >> (63 - b1)) & (~uint64_t{0} << b0);
  }
  void PaintBase(int32_t y, int32_t x0, int32_t x1);

  MonoImage& image_;
  uint8_t* bits_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  size_t stride_ = 0;  // [in bytes]

  // Outside the blocks marked in dirty_[y] every pixel of row y has colour
  // base_. Block b of a row holds pixels b << blockShift_ up to the next.
  Color base_ = Color::White;
  bool clean_ = false;  // no block is marked: the image is all base_
  int blockShift_ = 6;
  std::vector<uint64_t> dirty_;  // per row

  struct Seed {
    int32_t x, y;
    int32_t dir;     // the row this seed came from is y - dir (0: the first seed)
    int32_t pl, pr;  // the span filled there: pixels pl .. pr-1
    int32_t left;    // x is the left end of its run when left != 0
    int32_t end;     // the border pixel that ends the run, or -1 when not known
    int32_t unused = 0;  // 32 bytes: whole loads of a seed just stored
  };
  std::vector<Seed> stack_;  // flood-fill seeds
  // FloodFillAll may fill by rows (not under Batching::Always, whose fills
  // go span by span as on the largest images).
  bool rowFills_;
  // FloodFillAll on an image up to kFillThreadsAbove: every seed's region at
  // once, in sweeps of whole rows of pixels as bits.
  void FillAllByRows(const std::vector<Point>& seeds, Color border);
  // The fill from (x, y) when its region is one run of its row (the pockets
  // the narrow-cell mend fills mostly are): true when done so, false, with
  // nothing changed, when the region may go on in another row.
  bool FillLoneRun(int32_t x, int32_t y, Color border);
  // One fill from (x, y) on the seed stack given; Shared: other threads
  // fill other regions of the image at the same time. With `spill`, only
  // through rows rowMin .. rowMax (see FloodFillRows).
  template <bool Shared>
  void FillFrom(int32_t x, int32_t y, Color border, std::vector<Seed>& stack,
                int32_t rowMin = 0, int32_t rowMax = INT32_MAX, std::vector<Point>* spill = nullptr);

 public:
  class FillStack {
    friend class Canvas;
    std::vector<Seed> seeds_;
  };

 private:

  // Collected line work: spans packed as y << 42 | x0 << 21 | x1 << 1 | colour,
  // kept per band of kBandRows rows in chunks, in the order drawn.
  static constexpr int kBandRows = 32;  // a band of the largest image: 115 KB
  static constexpr int kChunkSpans = 510;
  struct Chunk {
    uint64_t span[kChunkSpans];
    int32_t count = 0;
    int32_t next = -1;  // the band's next chunk
  };
  // An image that fits the caches is drawn at once and its strokes by one
  // thread (defer_ false): collecting would only cost, and so would helpers.
  static constexpr size_t kDeferAbove = size_t{2} << 20;  // [in bytes]
  // Line work is collected only on the largest images (queue_): on those
  // up to this size, drawn at once with the rows asked for ahead, the
  // 8-track Gray wheel took 0.87 (4800 px) and 0.96 (9600 px) of the time
  // with it collected, whole process, and less memory.
  static constexpr size_t kQueueAbove = size_t{16} << 20;  // [in bytes]
  // Images above this size fill many seeds on the helper threads; up to it
  // FloodFillAll fills by rows (FillAllByRows) on the caller's thread. The
  // 8-track Gray wheel at 4800 px (2.9 MB) so took 0.81-0.98 of the wall
  // time and 0.77-0.83 of the processor time of the helpers' fills span by
  // span and their start, whole process, on a busy machine.
  static constexpr size_t kFillThreadsAbove = size_t{4} << 20;  // [in bytes]
  // At most this many spans wait (8 MB): the largest image (104 MB) and its
  // collected line work stay well within 125 MB. A pass more over the image
  // for every million spans costs less than the time it takes to make them.
  static constexpr size_t kMaxPending = size_t{1} << 20;
  bool defer_ = false;  // a large image: threads for StrokeAll
  bool queue_ = false;  // line work collected (implies defer_)
  size_t pendingCount_ = 0;
  std::vector<Chunk*> chunks_;       // all chunks; the first chunksUsed_ hold spans
  size_t chunksUsed_ = 0;
  // The chunks live in slabs of kSlabChunks, mapped from the system and
  // unmapped again on release, so that their memory really goes back.
  static constexpr size_t kSlabChunks = 256;  // 1 MB
  std::vector<void*> slabs_;
  void AddSlab();
  std::vector<int32_t> bandFirst_, bandLast_;  // chunk indices, -1 when empty
  void ApplyBand(int32_t band);
  void ApplyBands(int32_t from, int32_t to);  // bands to - 1 down to from
  void ReleaseChunks();

  // Shared by the flushes and fills of this surface, started when first
  // needed.
  HelperThreads helpers_{HelperThreads::ComputeHelpers()};

  int32_t penWidth_ = 1;
  Color penColor_ = Color::Black;
  Color brushColor_ = Color::White;
  int32_t curX_ = 0, curY_ = 0;
};

}  // namespace tarvex
