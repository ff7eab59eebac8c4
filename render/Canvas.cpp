#include "render/Canvas.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "render/CpuFeatures.h"
#include "render/Spans.h"

namespace tarvex {
namespace {

constexpr int64_t kCoordLimit = int64_t{1} << 26;
constexpr int32_t kAhead = 6;  // rows a flood fill asks the memory for ahead of itself
// Rows the line work drawn at once asks for ahead of itself: rows lie far
// apart in memory, and on an image beyond the caches each waited for alone
// (a 6000 px Gray wheel's circles: 4.1 -> 1.5 ms).
constexpr int32_t kInkAhead = 8;
// Strokes and circles ask for rows ahead on images beyond the second-level
// cache only: on smaller ones, the rows are there already.
constexpr size_t kInkAheadAbove = size_t{512} << 10;  // [in bytes]

// Asks the memory for the bytes that hold pixels a .. b-1 (a < b) of a row.
// Called from plain statements of the fills: GCC 12 dropped these
// prefetches altogether when they sat in a lambda there.
inline void PrefetchPixels(const uint8_t* row, int32_t a, int32_t b) {
  for (int32_t k = a >> 3; k <= (b - 1) >> 3; k += 64) __builtin_prefetch(row + k);
  __builtin_prefetch(row + ((b - 1) >> 3));
}

int64_t ClampCoord(int64_t v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }
int64_t ClampPen(int32_t w) { return std::clamp<int64_t>(w, 1, kCoordLimit); }

// floor(sqrt(n)) for n >= 0.
int64_t ISqrt(int64_t n) {
  int64_t s = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
  while (s > 0 && s * s > n) --s;
  while ((s + 1) * (s + 1) <= n) ++s;
  return s;
}

// floor(sqrt(q)) for q >= 0 that changes little from call to call (the rows
// of a circle): a few steps from the last root, ISqrt when that is not
// enough.
struct RootStepper {
  int64_t s = -1;
  int64_t Of(int64_t q) {
    if (s >= 0) {
      for (int i = 0; i < 4; ++i) {
        if (s * s > q) --s;
        else if ((s + 1) * (s + 1) <= q) ++s;
        else return s;
      }
    }
    return s = ISqrt(q);
  }
};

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
  void Step() {  // without a branch: the carry is as good as random
    q += qs;
    r += rs;
    const int64_t carry = r >= k;
    r -= carry * k;
    q += carry;
  }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARVEX_WIDE_ROWS 1
#endif

// The open spans of a band of rows while its strokes are merged (StrokeAll):
// per row one span lo .. hi (lo > hi: none yet), which takes in every piece
// that overlaps or touches it; a piece apart from it lays it on (apply) and
// opens in its place. Only the union of the pieces reaches the image, so
// eight rows of one stroke may be merged at once where each of them
// overlaps or touches its row's open span, which is where the strokes lie
// close together.
template <class Apply>
class BandRows {
 public:
  BandRows(int32_t r0, int32_t r1, int32_t width, Apply& apply)
      : r0_(r0), r1_(r1), width_(width), apply_(apply),
        lo_(static_cast<size_t>(r1 - r0), INT32_MAX), hi_(lo_.size(), INT32_MIN) {}

  // Pixels lo .. hi of a row (inclusive, not clipped).
  void operator()(int64_t row, int64_t lo, int64_t hi) {
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, width_ - 1);
    if (lo > hi) return;
    int32_t& ol = lo_[static_cast<size_t>(row - r0_)];
    int32_t& oh = hi_[static_cast<size_t>(row - r0_)];
    if (ol <= oh) {
      if (lo <= oh + 1 && hi + 1 >= ol) {
        ol = std::min(ol, static_cast<int32_t>(lo));
        oh = std::max(oh, static_cast<int32_t>(hi));
        return;
      }
      apply_(static_cast<int32_t>(row), ol, oh + 1);
    }
    ol = static_cast<int32_t>(lo);
    oh = static_cast<int32_t>(hi);
  }

  // The rows row .. last of a steep stroke, the piece of each starting at
  // -first.q (then first.Step()) and w pixels wide, in whole groups of
  // eight rows where the lanes hold them (none otherwise): returns the
  // first row not taken, `first` left there.
  int64_t SteepRows(int64_t row, int64_t last, FloorStepper& first, int64_t w);
  // Likewise for a shallow stroke from column ax, dx columns long: the
  // piece of a row is ax + (ulo .. uhi) within 0 .. dx, ulo = lower.q + 1
  // and uhi = upper.q when rising, else ulo = -upper.q and uhi = -lower.q - 1.
  int64_t ShallowRows(int64_t row, int64_t last, FloorStepper& lower, FloorStepper& upper,
                      int64_t ax, int64_t dx, bool rising, int64_t w);

  // Lays on the open spans of rows y0 .. y1-1, which start afresh.
  void Close(int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const size_t i = static_cast<size_t>(y - r0_);
      if (lo_[i] <= hi_[i]) apply_(y, lo_[i], hi_[i] + 1);
      lo_[i] = INT32_MAX;
      hi_[i] = INT32_MIN;
    }
  }

 private:
  // Eight rows' stepper states side by side, and the step of eight rows.
  struct Lanes {
    alignas(32) int32_t q[8];
    alignas(32) int32_t r[8];
    int32_t q8 = 0, r8 = 0, k = 1;
    // The states of rows s, s + 1, ..., s + 7 (s advanced by 8 rows).
    void Init(FloorStepper& s) {
      for (int j = 0; j < 8; ++j) {
        q[j] = static_cast<int32_t>(s.q);
        r[j] = static_cast<int32_t>(s.r);
        s.Step();
      }
      const int64_t step8 = 8 * (s.qs * s.k + s.rs);
      q8 = static_cast<int32_t>(FloorDiv(step8, s.k));
      r8 = static_cast<int32_t>(step8 - int64_t{q8} * s.k);
      k = static_cast<int32_t>(s.k);
    }
    void Put(FloorStepper& s) const {  // s at lane 0's row
      s.q = q[0];
      s.r = r[0];
    }
  };
  // The least and greatest quotient of s over its next `rows` rows (a
  // quotient follows its row monotonically, by qs or qs + 1 a row), and
  // whether those rows, and eight rows more, fit the lanes: quotients
  // within +-2^30, remainders below 2^29.
  static bool Fits(const FloorStepper& s, int64_t rows, int64_t& qMin, int64_t& qMax) {
    constexpr int64_t kLimit = int64_t{1} << 30;
    if (s.k >= kLimit / 2 || std::abs(s.qs) >= kLimit / 16) return false;
    const int64_t a = s.q + (rows + 8) * s.qs, b = s.q + (rows + 8) * (s.qs + 1);
    qMin = std::min(s.q, a);
    qMax = std::max(s.q, b);
    return qMin > -kLimit && qMax < kLimit;
  }
#if defined(TARVEX_WIDE_ROWS)
  static bool Wide() { return HaveAvx2(); }
  // Merges whole groups of eight rows from index i (of lo_) on, the lanes
  // left at the row after them. The pieces of a group that meet their open
  // spans are merged all at once; those apart lay their rows' spans on.
  void MergeSteep(size_t i, int64_t groups, Lanes& l, int32_t w) __attribute__((target("avx2")));
  void MergeShallow(size_t i, int64_t groups, Lanes& lower, Lanes& upper, int32_t ax, int32_t dx,
                    bool rising) __attribute__((target("avx2")));
  // The open spans of the rows of group i whose bits are set in `apart`
  // laid on (the lanes' new pieces are stored by the caller).
  void LayApart(size_t i, unsigned apart) {
    for (; apart != 0; apart &= apart - 1) {
      const size_t k = i + static_cast<size_t>(__builtin_ctz(apart));
      apply_(r0_ + static_cast<int32_t>(k), lo_[k], hi_[k] + 1);
    }
  }
#endif

  int32_t r0_, r1_, width_;
  Apply& apply_;
  std::vector<int32_t> lo_, hi_;
};

template <class Apply>
int64_t BandRows<Apply>::SteepRows(int64_t row, int64_t last, FloorStepper& first, int64_t w) {
#if defined(TARVEX_WIDE_ROWS)
  const int64_t groups = (last - row + 1) / 8;
  // Every piece inside the image, so that none is clipped.
  int64_t qMin = 0, qMax = 0;
  if (groups < 2 || !Wide() || w > 4096 || !Fits(first, last - row, qMin, qMax) || qMax > 0 ||
      -qMin + w > width_)
    return row;
  Lanes l;
  l.Init(first);
  MergeSteep(static_cast<size_t>(row - r0_), groups, l, static_cast<int32_t>(w));
  l.Put(first);
  return row + 8 * groups;
#else
  (void)last, (void)first, (void)w;
  return row;
#endif
}

template <class Apply>
int64_t BandRows<Apply>::ShallowRows(int64_t row, int64_t last, FloorStepper& lower,
                                     FloorStepper& upper, int64_t ax, int64_t dx, bool rising,
                                     int64_t w) {
#if defined(TARVEX_WIDE_ROWS)
  (void)w;
  const int64_t groups = (last - row + 1) / 8;
  int64_t qMin = 0, qMax = 0;
  if (groups < 2 || !Wide() || ax < 0 || ax + dx > width_ - 1 ||
      !Fits(lower, last - row, qMin, qMax) || !Fits(upper, last - row, qMin, qMax))
    return row;
  Lanes lo, up;
  lo.Init(lower);
  up.Init(upper);
  MergeShallow(static_cast<size_t>(row - r0_), groups, lo, up, static_cast<int32_t>(ax),
               static_cast<int32_t>(dx), rising);
  lo.Put(lower);
  up.Put(upper);
  return row + 8 * groups;
#else
  (void)last, (void)lower, (void)upper, (void)ax, (void)dx, (void)rising, (void)w;
  return row;
#endif
}

#if defined(TARVEX_WIDE_ROWS)
// Eight lanes' floor steppers (quotients q, remainders r) advanced eight
// rows: q8 and r8 added, and a carry from r into q where r reaches k (k1 is
// k - 1).
__attribute__((target("avx2"), always_inline)) inline void StepEightRows(
    __m256i& q, __m256i& r, __m256i q8, __m256i r8, __m256i k, __m256i k1) {
  q = _mm256_add_epi32(q, q8);
  r = _mm256_add_epi32(r, r8);
  const __m256i carry = _mm256_cmpgt_epi32(r, k1);  // -1 where r >= k
  r = _mm256_sub_epi32(r, _mm256_and_si256(carry, k));
  q = _mm256_sub_epi32(q, carry);
}

template <class Apply>
void BandRows<Apply>::MergeSteep(size_t i, int64_t groups, Lanes& l, int32_t w) {
  __m256i q = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.q));
  __m256i r = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.r));
  const __m256i q8 = _mm256_set1_epi32(l.q8), r8 = _mm256_set1_epi32(l.r8);
  const __m256i k = _mm256_set1_epi32(l.k), k1 = _mm256_set1_epi32(l.k - 1);
  const __m256i width = _mm256_set1_epi32(w - 1), one = _mm256_set1_epi32(1);
  const __m256i zero = _mm256_setzero_si256();
  int32_t* const los = lo_.data();
  int32_t* const his = hi_.data();
  for (int64_t g = 0; g < groups; ++g, i += 8) {
    __m256i* pl = reinterpret_cast<__m256i*>(los + i);
    __m256i* ph = reinterpret_cast<__m256i*>(his + i);
    const __m256i ol = _mm256_loadu_si256(pl), oh = _mm256_loadu_si256(ph);
    const __m256i lo = _mm256_sub_epi32(zero, q), hi = _mm256_add_epi32(lo, width);
    // Apart: lo > oh + 1 or ol > hi + 1, on a row with an open span.
    const __m256i apart = _mm256_andnot_si256(
        _mm256_cmpgt_epi32(ol, oh),
        _mm256_or_si256(_mm256_cmpgt_epi32(lo, _mm256_add_epi32(oh, one)),
                        _mm256_cmpgt_epi32(ol, _mm256_add_epi32(hi, one))));
    if (_mm256_testz_si256(apart, apart)) {
      _mm256_storeu_si256(pl, _mm256_min_epi32(ol, lo));
      _mm256_storeu_si256(ph, _mm256_max_epi32(oh, hi));
    } else {
      LayApart(i, static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(apart))));
      _mm256_storeu_si256(pl, _mm256_blendv_epi8(_mm256_min_epi32(ol, lo), lo, apart));
      _mm256_storeu_si256(ph, _mm256_blendv_epi8(_mm256_max_epi32(oh, hi), hi, apart));
    }
    StepEightRows(q, r, q8, r8, k, k1);
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(l.q), q);
  _mm256_store_si256(reinterpret_cast<__m256i*>(l.r), r);
}

template <class Apply>
void BandRows<Apply>::MergeShallow(size_t i, int64_t groups, Lanes& lower, Lanes& upper,
                                   int32_t ax, int32_t dx, bool rising) {
  __m256i ql = _mm256_load_si256(reinterpret_cast<const __m256i*>(lower.q));
  __m256i rl = _mm256_load_si256(reinterpret_cast<const __m256i*>(lower.r));
  __m256i qu = _mm256_load_si256(reinterpret_cast<const __m256i*>(upper.q));
  __m256i ru = _mm256_load_si256(reinterpret_cast<const __m256i*>(upper.r));
  const __m256i q8 = _mm256_set1_epi32(lower.q8), r8 = _mm256_set1_epi32(lower.r8);
  const __m256i k = _mm256_set1_epi32(lower.k), k1 = _mm256_set1_epi32(lower.k - 1);
  const __m256i one = _mm256_set1_epi32(1), zero = _mm256_setzero_si256();
  const __m256i left = _mm256_set1_epi32(ax), length = _mm256_set1_epi32(dx);
  int32_t* const los = lo_.data();
  int32_t* const his = hi_.data();
  for (int64_t g = 0; g < groups; ++g, i += 8) {
    __m256i* pl = reinterpret_cast<__m256i*>(los + i);
    __m256i* ph = reinterpret_cast<__m256i*>(his + i);
    const __m256i ol = _mm256_loadu_si256(pl), oh = _mm256_loadu_si256(ph);
    __m256i ulo, uhi;
    if (rising) {
      ulo = _mm256_add_epi32(ql, one);
      uhi = qu;
    } else {
      ulo = _mm256_sub_epi32(zero, qu);
      uhi = _mm256_sub_epi32(_mm256_sub_epi32(zero, ql), one);
    }
    ulo = _mm256_max_epi32(ulo, zero);
    uhi = _mm256_min_epi32(uhi, length);
    const __m256i empty = _mm256_cmpgt_epi32(ulo, uhi);  // no pixel in this row
    const __m256i lo = _mm256_add_epi32(left, ulo), hi = _mm256_add_epi32(left, uhi);
    const __m256i apart = _mm256_andnot_si256(
        _mm256_or_si256(empty, _mm256_cmpgt_epi32(ol, oh)),
        _mm256_or_si256(_mm256_cmpgt_epi32(lo, _mm256_add_epi32(oh, one)),
                        _mm256_cmpgt_epi32(ol, _mm256_add_epi32(hi, one))));
    // Rows without a pixel keep their open span; pieces apart open anew.
    __m256i nl = _mm256_blendv_epi8(_mm256_min_epi32(ol, lo), ol, empty);
    __m256i nh = _mm256_blendv_epi8(_mm256_max_epi32(oh, hi), oh, empty);
    if (!_mm256_testz_si256(apart, apart)) {
      LayApart(i, static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(apart))));
      nl = _mm256_blendv_epi8(nl, lo, apart);
      nh = _mm256_blendv_epi8(nh, hi, apart);
    }
    _mm256_storeu_si256(pl, nl);
    _mm256_storeu_si256(ph, nh);
    StepEightRows(ql, rl, q8, r8, k, k1);
    StepEightRows(qu, ru, q8, r8, k, k1);
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(lower.q), ql);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lower.r), rl);
  _mm256_store_si256(reinterpret_cast<__m256i*>(upper.q), qu);
  _mm256_store_si256(reinterpret_cast<__m256i*>(upper.r), ru);
}
#endif

}  // namespace

Canvas::Canvas(MonoImage& image, Batching batching)
    : image_(image), rowFills_(batching != Batching::Always) {
  width_ = image.Width();
  height_ = image.Height();
  stride_ = image.Stride();
  while ((int64_t{64} << blockShift_) < width_) ++blockShift_;
  defer_ = batching == Batching::Always ||
           (batching == Batching::Auto && image.ByteCount() > kDeferAbove);
  defer_ = defer_ && width_ < (1 << 20) && height_ < (1 << 20);
  queue_ = defer_ && (batching == Batching::Always || image.ByteCount() > kQueueAbove);
  if (queue_) {
    const int32_t bands = (height_ + kBandRows - 1) / kBandRows;
    bandFirst_.assign(static_cast<size_t>(bands), -1);
    bandLast_.assign(static_cast<size_t>(bands), -1);
  }
  Color c;
  const bool uniform = image.UniformColor(&c);
  bits_ = image.Bits();  // forgets the image's own uniform mark: we write now
  if (uniform) {
    base_ = c;
    clean_ = true;
    dirty_.assign(static_cast<size_t>(height_), 0);
  } else {  // unknown content: any pixel may differ from the base colour
    base_ = Color::White;
    clean_ = false;
    dirty_.assign(static_cast<size_t>(height_), width_ > 0 ? BlockMask(0, width_) : 0);
  }
}

// ---------------------------------------------------------------------------
// Span bookkeeping.

void Canvas::PaintBase(int32_t y, int32_t x0, int32_t x1) {
  uint64_t& d = dirty_[y];
  uint64_t m = d & BlockMask(x0, x1);
  uint8_t* row = RowPtr(y);
  while (m) {  // each run of marked blocks
    const int b0 = __builtin_ctzll(m);
    const uint64_t from = m >> b0;
    const int len = ~from ? __builtin_ctzll(~from) : 64 - b0;
    const int b1 = b0 + len;  // blocks b0 .. b1-1
    m &= b1 >= 64 ? 0 : ~uint64_t{0} << b1;
    const int64_t lo = int64_t{b0} << blockShift_, hi = int64_t{b1} << blockShift_;
    spans::Fill(row, static_cast<int32_t>(std::max<int64_t>(lo, x0)),
                static_cast<int32_t>(std::min<int64_t>(hi, x1)), base_);
  }
  // Blocks wholly painted are plain again.
  const int32_t first = (x0 + (1 << blockShift_) - 1) >> blockShift_;  // first whole block
  const int32_t end = x1 == width_ ? ((x1 - 1) >> blockShift_) + 1 : x1 >> blockShift_;
  if (first < end) d &= ~(BlockMask(first << blockShift_, end << blockShift_));
}

Canvas::~Canvas() {
  // Flushing allocates nothing and a helper that cannot start only leaves
  // its share to the caller; after a failed drawing the image is abandoned
  // anyway.
  try {
    Flush();
  } catch (...) {
  }
  ReleaseChunks();
}

void Canvas::ReleaseChunks() {
  for (void* slab : slabs_) munmap(slab, kSlabChunks * sizeof(Chunk));
  slabs_.clear();
  chunks_.clear();
  chunksUsed_ = 0;
}

void Canvas::AddSlab() {
  // Room in the lists first, so that a slab once mapped cannot be lost.
  slabs_.reserve(slabs_.size() + 1);
  chunks_.reserve(chunks_.size() + kSlabChunks);
  // Handed out whole at once: the spans fill most of a slab, and taking
  // its pages one fault at a time costs several times as long (a
  // millisecond and more of a 4800 px wheel).
  void* slab = mmap(nullptr, kSlabChunks * sizeof(Chunk), PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (slab == MAP_FAILED) throw std::bad_alloc();
  slabs_.push_back(slab);
  Chunk* first = static_cast<Chunk*>(slab);
  for (size_t i = 0; i < kSlabChunks; ++i) chunks_.push_back(new (first + i) Chunk);
}

void Canvas::Trim() {
  Flush();
  ReleaseChunks();
}

void Canvas::PaintClippedSpan(int32_t y, int32_t x0, int32_t x1, Color c) {
  if (pendingCount_ >= kMaxPending) Flush();
  const int32_t band = y / kBandRows;
  int32_t last = bandLast_[band];
  if (last < 0 || chunks_[last]->count == kChunkSpans) {
    if (chunksUsed_ == chunks_.size()) AddSlab();
    const int32_t fresh = static_cast<int32_t>(chunksUsed_++);
    chunks_[fresh]->count = 0;
    chunks_[fresh]->next = -1;
    if (last < 0) bandFirst_[band] = fresh; else chunks_[last]->next = fresh;
    bandLast_[band] = last = fresh;
  }
  Chunk& ch = *chunks_[last];
  ch.span[ch.count++] = Packed(y, x0, x1, c);
  ++pendingCount_;
}

// Lays on the collected spans band by band in memory order, each band's in
// the order drawn (the only order that matters: rows do not affect one
// another). While one band is painted, the next is asked for line by line,
// so the image streams through the cache once instead of being visited at
// random once per stroke that crosses a row.
void Canvas::Flush() {
  if (pendingCount_ == 0) return;
  clean_ = false;
  const int32_t bands = static_cast<int32_t>(bandFirst_.size());
  // Bands share no row, so a large batch is laid on by a few threads, each
  // on a contiguous stretch of memory; the caller waits for all of them.
  const int threads = pendingCount_ < (size_t{1} << 18) ? 1 : HelperThreads::DefaultHelpers() + 1;
  helpers_.Run(threads, [this, threads, bands](int t) {
    ApplyBands(static_cast<int32_t>(int64_t{bands} * t / threads),
               static_cast<int32_t>(int64_t{bands} * (t + 1) / threads));
  });
  std::fill(bandFirst_.begin(), bandFirst_.end(), -1);
  std::fill(bandLast_.begin(), bandLast_.end(), -1);
  chunksUsed_ = 0;
  pendingCount_ = 0;
}

void Canvas::ApplyBands(int32_t from, int32_t to) {
  for (int32_t band = to - 1; band >= from; --band) ApplyBand(band);  // bottom rows first
}

void Canvas::ApplyBand(int32_t band) {
  // The next band in memory holds the rows just above this one: one
  // contiguous block right after it.
  const uint8_t* ahead = nullptr;
  const uint8_t* aheadEnd = nullptr;
  if (band > 0) {
    ahead = RowPtr(band * kBandRows - 1);
    aheadEnd = RowPtr((band - 1) * kBandRows) + stride_;
  }
  for (int32_t c = bandFirst_[band]; c >= 0; c = chunks_[c]->next) {
    const Chunk& ch = *chunks_[c];
    for (int32_t i = 0; i < ch.count; ++i) {
      if (ahead < aheadEnd) {
        __builtin_prefetch(ahead, 1);
        ahead += 64;
      }
      const uint64_t v = ch.span[i];
      ApplySpan(static_cast<int32_t>(v >> 42), static_cast<int32_t>((v >> 21) & 0x1FFFFF),
                static_cast<int32_t>((v >> 1) & 0xFFFFF), static_cast<Color>(v & 1));
    }
  }
}

// ---------------------------------------------------------------------------
// Operations.

void Canvas::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Unoutline();
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_);
  y1 = std::min(y1, height_);
  if (x1 <= x0 || y1 <= y0) return;
  if (x0 == 0 && y0 == 0 && x1 == width_ && y1 == height_) {
    if (queue_) {  // all painted over
      std::fill(bandFirst_.begin(), bandFirst_.end(), -1);
      std::fill(bandLast_.begin(), bandLast_.end(), -1);
      chunksUsed_ = 0;
      pendingCount_ = 0;
    }
    if (!(clean_ && base_ == brushColor_)) {
      image_.Fill(brushColor_);
      bits_ = image_.Bits();
    }
    base_ = brushColor_;
    clean_ = true;
    std::fill(dirty_.begin(), dirty_.end(), 0);
    return;
  }
  for (int32_t y = y0; y < y1; ++y) PaintSpan(y, x0, x1, brushColor_);
}

// Pixels lo .. hi (inclusive, not clipped) of a row take the pen's colour
// at once, which is not the base colour; with `inside`, the pixels of the
// outlined circle's inside drawn in are noted as PenSpan notes them.
struct Canvas::InkRows {
  uint8_t* bits;
  size_t stride;
  int32_t rowBytes;
  int32_t top, last;  // the image's last row and column
  int shift;          // blockShift_
  uint64_t* dirty;
  Color color;
  RowInside* inside;
  int64_t first, final;  // the rows of `inside`
  // The rows come in rising order, on an image beyond the caches: the row
  // kInkAhead on is asked for.
  bool ahead;
  __attribute__((always_inline)) void operator()(int64_t row, int64_t lo, int64_t hi) const {
    const int32_t a = static_cast<int32_t>(std::max<int64_t>(lo, 0));
    const int32_t b = static_cast<int32_t>(std::min<int64_t>(hi, last));
    if (a > b) return;
    if (inside && row >= first && row <= final) inside[row].Note(a, b);
    uint8_t* const p = bits + static_cast<size_t>(top - row) * stride;
    if (ahead && row + kInkAhead <= top) __builtin_prefetch(p - kInkAhead * stride + (a >> 3), 1);
    spans::FillShort(p, rowBytes, a, b + 1, color);
    // Blocks a >> shift .. b >> shift (2 << 63 wraps to 0).
    dirty[row] |= (uint64_t{2} << (b >> shift)) - (uint64_t{1} << (a >> shift));
  }
  // The rows row .. end of a steep stroke, the piece of each starting at
  // -col.q (then col.Step()) and w pixels wide, when all of them lie
  // inside the image with room for FillShort's 8 bytes: nothing to clip,
  // and the row's address stepped instead of worked out (the rows of most
  // strokes); returns the first row not taken, `col` left there.
  int64_t SteepRows(int64_t row, int64_t end, FloorStepper& col, int64_t w) const;
  // Likewise the rows row .. end of a shallow stroke from column ax, dx
  // columns long, when all its columns lie inside the image: the piece of
  // a row is ax + (ulo .. uhi) within 0 .. dx, ulo = lower.q + 1 and
  // uhi = upper.q when rising, else ulo = -upper.q and uhi = -lower.q - 1.
  int64_t ShallowRows(int64_t row, int64_t end, FloorStepper& lower, FloorStepper& upper,
                      int64_t ax, int64_t dx, bool rising, int64_t w) const;
};

int64_t Canvas::InkRows::SteepRows(int64_t row, int64_t end, FloorStepper& col,
                                   int64_t w) const {
  // The quotient moves by qs or qs + 1 a row, the same way throughout.
  const int64_t n = end - row;
  if (n < 0 || row < 0 || end > top || w > 57) return row;
  const int64_t qEnd0 = col.q + n * col.qs, qEnd1 = qEnd0 + n;
  const int32_t loMin = static_cast<int32_t>(-std::max(col.q, qEnd1));
  const int32_t loMax = static_cast<int32_t>(-std::min(col.q, qEnd0));
  const int32_t pen = static_cast<int32_t>(w);
  if (loMin < 0 || loMax + pen - 1 > last || (loMax >> 3) + 8 > rowBytes) return row;
  // Every row's blocks marked as the stroke's columns' blocks: more than
  // the row's own now and then, which only says that they may differ.
  const uint64_t blocks =
      (uint64_t{2} << ((loMax + pen - 1) >> shift)) - (uint64_t{1} << (loMin >> shift));
  const uint64_t set = color == Color::White ? ~uint64_t{0} : 0;
  // The rows of the outlined circle's inside looked up only where the
  // stroke's rows are not all within them or all outside.
  const bool note = inside && end >= first && row <= final;
  const bool always = note && row >= first && end <= final;
  uint8_t* p = bits + static_cast<size_t>(top - row) * stride;
  for (; row <= end; ++row, p -= stride) {
    const int32_t a = static_cast<int32_t>(-col.q);
    col.Step();
    if (note && (always || (row >= first && row <= final))) inside[row].Note(a, a + pen - 1);
    if (ahead && row + kInkAhead <= top) __builtin_prefetch(p - kInkAhead * stride + (a >> 3), 1);
    const uint64_t m = __builtin_bswap64((~uint64_t{0} >> (64 - pen)) << (64 - pen - (a & 7)));
    uint64_t v;
    std::memcpy(&v, p + (a >> 3), 8);
    v = (v & ~m) | (set & m);
    std::memcpy(p + (a >> 3), &v, 8);
    dirty[row] |= blocks;
  }
  return row;
}

int64_t Canvas::InkRows::ShallowRows(int64_t row, int64_t end, FloorStepper& lower,
                                     FloorStepper& upper, int64_t ax, int64_t dx, bool rising,
                                     int64_t) const {
  if (row > end || row < 0 || end > top || ax < 0 || ax + dx > last) return row;
  const uint64_t blocks = (uint64_t{2} << ((ax + dx) >> shift)) - (uint64_t{1} << (ax >> shift));
  const bool note = inside && end >= first && row <= final;
  const bool always = note && row >= first && end <= final;
  uint8_t* p = bits + static_cast<size_t>(top - row) * stride;
  for (; row <= end; ++row, p -= stride) {
    int64_t ulo, uhi;
    if (rising) {
      ulo = lower.q + 1;
      uhi = upper.q;
    } else {
      ulo = -upper.q;
      uhi = -lower.q - 1;
    }
    lower.Step();
    upper.Step();
    ulo = std::max<int64_t>(ulo, 0);
    uhi = std::min(uhi, dx);
    if (ulo > uhi) continue;
    const int32_t a = static_cast<int32_t>(ax + ulo), b = static_cast<int32_t>(ax + uhi);
    if (note && (always || (row >= first && row <= final))) inside[row].Note(a, b);
    if (ahead && row + kInkAhead <= top) __builtin_prefetch(p - kInkAhead * stride + (a >> 3), 1);
    spans::FillShort(p, rowBytes, a, b + 1, color);
    dirty[row] |= blocks;
  }
  return row;
}

inline Canvas::InkRows Canvas::StrokeInk() {
  return {bits_, stride_, static_cast<int32_t>(stride_), height_ - 1, width_ - 1, blockShift_,
          dirty_.data(), penColor_, outlined_.valid ? inside_.data() : nullptr, outlined_.first,
          outlined_.last, image_.ByteCount() > kInkAheadAbove};
}

void Canvas::DrawEllipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool outline) {
  // The inside alone of the circle just outlined: only where strokes drew since.
  const bool since = !outline && outlined_.valid && outlined_.x0 == x0 && outlined_.y0 == y0 &&
                     outlined_.x1 == x1 && outlined_.y1 == y1 && outlined_.pen == penWidth_ &&
                     outlined_.brush == brushColor_;
  const Disc disc = disc_;
  Unoutline();
  if (width_ <= 0 || height_ <= 0) return;
  // Doubled coordinates keep a centre or radius of half a pixel exact.
  const int64_t ax = ClampCoord(x0), ay = ClampCoord(y0), bx = ClampCoord(x1),
                by = ClampCoord(y1);
  const int64_t cx2 = ax + bx, cy2 = ay + by;
  const int64_t r2 = std::min(std::abs(bx - ax), std::abs(by - ay));  // 2R
  const int64_t w = ClampPen(penWidth_);
  const int64_t outer = r2 + w;  // 2(R + w/2)
  const int64_t inner = r2 - w;  // 2(R - w/2); interior only when > 0
  // Every pixel of the inside is of the brush colour already.
  const bool painted = disc.valid && disc.color == brushColor_ && disc.cx2 == cx2 &&
                       disc.cy2 == cy2 && inner <= disc.inner;
  if (!outline && painted) {
    disc_ = disc;
    return;
  }
  // Whatever the inside held, it is of the brush colour now.
  if (inner > 0) disc_ = {cx2, cy2, inner, brushColor_, true};
  const int64_t parity = cx2 & 1;
  // Largest k <= floor(sqrt(q)) with the parity of the doubled centre, or
  // -1: of the outline and of the inside, row after row.
  RootStepper outerRoot, innerRoot;
  auto halfWidth = [parity](RootStepper& root, int64_t q) -> int64_t {
    if (q < 0) return -1;
    int64_t k = root.Of(q);
    if ((k & 1) != parity) --k;
    return k;
  };
  // Rows whose doubled offset 2y - cy2 lies within +-outer.
  const int64_t yFirst = std::max<int64_t>(0, -FloorDiv(-(cy2 - outer), 2));
  const int64_t yLast = std::min<int64_t>(height_ - 1, FloorDiv(cy2 + outer, 2));
  if (since) {  // only the pixels of the inside the strokes drew in
    for (int64_t y = yFirst; y <= yLast; ++y) {
      const RowInside& r = inside_[static_cast<size_t>(y)];
      if (r.lo <= r.hi) PaintSpan(static_cast<int32_t>(y), r.lo, r.hi + 1, brushColor_);
    }
    return;
  }
  if (outline) {
    outlined_ = {x0, y0, x1, y1, penWidth_, brushColor_, true, static_cast<int32_t>(yFirst),
                 static_cast<int32_t>(yLast)};
    inside_.resize(static_cast<size_t>(height_));
    for (int64_t y = yFirst; y <= yLast; ++y)
      inside_[static_cast<size_t>(y)] = {1, 0, INT32_MAX, INT32_MIN};
  }
  // The outline's ink at once where the image takes spans at once.
  const bool direct = outline && !queue_ && penColor_ != base_;
  if (direct) clean_ = false;
  const bool ahead = direct && image_.ByteCount() > kInkAheadAbove;
  const InkRows ink{bits_, stride_, static_cast<int32_t>(stride_), height_ - 1, width_ - 1,
                    blockShift_, dirty_.data(), penColor_, nullptr, 0, -1, false};
  // Row y with the half widths k of the outline and m of the inside.
  auto paintRow = [&](int64_t y, int64_t k, int64_t m) __attribute__((always_inline)) {
    const int64_t left = (cx2 - k) / 2, right = (cx2 + k) / 2;
    auto span = [&](int64_t a, int64_t b, Color c) {  // pixels a .. b inclusive
      a = std::max<int64_t>(a, 0);
      b = std::min<int64_t>(b, width_ - 1);
      if (a <= b) PaintSpan(static_cast<int32_t>(y), static_cast<int32_t>(a),
                            static_cast<int32_t>(b + 1), c);
    };
    auto pen = [&](int64_t a, int64_t b) __attribute__((always_inline)) {
      if (direct) ink(y, a, b);
      else span(a, b, penColor_);
    };
    if (m < 0) {
      if (outline) pen(left, right);
      return;
    }
    // The three spans do not overlap: the inside first, so that painting
    // it finds no block just marked by the outline.
    const int64_t il = (cx2 - m) / 2, ir = (cx2 + m) / 2;
    if (!painted) span(il, ir, brushColor_);
    if (!outline) return;
    pen(left, il - 1);
    pen(ir + 1, right);
    RowInside& r = inside_[static_cast<size_t>(y)];
    r.il = static_cast<int32_t>(std::max<int64_t>(il, 0));
    r.ir = static_cast<int32_t>(std::min<int64_t>(ir, width_ - 1));
  };
  // Rows y and cy2 - y lie as far above the centre as below it: their half
  // widths are worked out once, when the upper one is reached.
  for (int64_t y = yFirst; y <= yLast; ++y) {
    const int64_t dy = 2 * y - cy2, mirror = cy2 - y;
    if (dy > 0 && mirror >= yFirst) continue;  // drawn with its mirror
    const int64_t k = halfWidth(outerRoot, outer * outer - dy * dy);  // outline: DX^2 <= outer^2 - DY^2
    if (k < 0) continue;
    const int64_t qi = inner > 0 ? inner * inner - dy * dy - 1 : -1;  // interior: DX^2 < inner^2 - DY^2
    const int64_t m = halfWidth(innerRoot, qi);
    if (ahead) {  // the outline's bytes some rows on, in both halves
      const int64_t lb = std::clamp<int64_t>((cx2 - k) / 2, 0, width_ - 1) >> 3;
      const int64_t rb = std::clamp<int64_t>((cx2 + k) / 2, 0, width_ - 1) >> 3;
      if (y + kInkAhead < height_) {
        __builtin_prefetch(RowPtr(static_cast<int32_t>(y + kInkAhead)) + lb, 1);
        __builtin_prefetch(RowPtr(static_cast<int32_t>(y + kInkAhead)) + rb, 1);
      }
      if (mirror - kInkAhead >= 0 && mirror - kInkAhead < height_) {
        __builtin_prefetch(RowPtr(static_cast<int32_t>(mirror - kInkAhead)) + lb, 1);
        __builtin_prefetch(RowPtr(static_cast<int32_t>(mirror - kInkAhead)) + rb, 1);
      }
    }
    paintRow(y, k, m);
    if (dy < 0 && mirror <= yLast) paintRow(mirror, k, m);
  }
}

__attribute__((flatten)) void Canvas::LineTo(int32_t x, int32_t y) {
  const Segment seg{curX_, curY_, x, y};
  curX_ = x;
  curY_ = y;
  disc_.valid = false;
  if (width_ <= 0 || height_ <= 0) return;
  const int64_t w = ClampPen(penWidth_);
  if (queue_ || penColor_ == base_) {
    auto pen = [this](int64_t row, int64_t lo, int64_t hi) { PenSpan(row, lo, hi); };
    StrokeRows(seg, w, 0, height_ - 1, pen);
    return;
  }
  // Ink laid on at once, row by row: what PenSpan does, with everything
  // that stays the same along the stroke held in the sink's own copies
  // (the row writes could otherwise change this canvas's fields, as far as
  // the compiler knows, and they would be read again row after row).
  clean_ = false;
  const InkRows ink = StrokeInk();
  StrokeRows(seg, w, 0, height_ - 1, ink);
}

inline __attribute__((always_inline)) void Canvas::PenSpan(int64_t row, int64_t lo, int64_t hi) {
  lo = std::max<int64_t>(lo, 0);
  hi = std::min<int64_t>(hi, width_ - 1);
  if (lo > hi) return;
  if (outlined_.valid && row >= outlined_.first && row <= outlined_.last)
    inside_[static_cast<size_t>(row)].Note(static_cast<int32_t>(lo), static_cast<int32_t>(hi));
  PaintSpan(static_cast<int32_t>(row), static_cast<int32_t>(lo), static_cast<int32_t>(hi + 1),
            penColor_);
}

template <class Sink>
void Canvas::StrokeRows(const Segment& seg, int64_t w, int64_t rowMin, int64_t rowMax,
                        Sink& sink) const {
  const int64_t ax = ClampCoord(seg.ax), ay = ClampCoord(seg.ay);
  const int64_t bx = ClampCoord(seg.bx), by = ClampCoord(seg.by);
  if (std::abs(by - ay) >= std::abs(bx - ax)) {
    if (ay <= by) StrokeSteep(ax, ay, bx, by, w, rowMin, rowMax, sink);
    else StrokeSteep(bx, by, ax, ay, w, rowMin, rowMax, sink);
  } else {
    if (ax <= bx) StrokeShallow(ax, ay, bx, by, w, rowMin, rowMax, sink);
    else StrokeShallow(bx, by, ax, ay, w, rowMin, rowMax, sink);
  }
}

// In each row from a to b (ay <= by) the w pixels whose centres lie within
// -w/2 <= x - x(y) < w/2 of the segment's column x(y).
template <class Sink>
void Canvas::StrokeSteep(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t w,
                         int64_t rowMin, int64_t rowMax, Sink& sink) const {
  const int64_t dx = bx - ax, dy = by - ay;
  const int64_t yFirst = std::max(rowMin, ay), yLast = std::min(rowMax, by);
  if (yFirst > yLast) return;
  if (dy == 0) {  // a single point: one row of w pixels
    sink(ay, ax - w / 2, ax - w / 2 + w - 1);
    return;
  }
  // First column: ceil((2 ax dy + 2 v dx - w dy) / (2 dy)) = -floor(N / (2 dy)),
  // N = w dy - 2 ax dy - 2 v dx, v = y - ay.
  FloorStepper first;
  const int64_t v0 = yFirst - ay;
  first.Init(w * dy - 2 * ax * dy - 2 * v0 * dx, -2 * dx, 2 * dy);
  int64_t row = yFirst;
  if constexpr (requires { sink.SteepRows(row, yLast, first, w); })
    row = sink.SteepRows(row, yLast, first, w);  // many rows at a time, then the rest here
  for (; row <= yLast; ++row) {
    const int64_t lo = -first.q;
    sink(row, lo, lo + w - 1);
    first.Step();
  }
}

// In each column from a to b (ax < bx, |dy| < dx) the w pixels whose
// centres lie within -w/2 <= y - y(x) < w/2 of the segment's row y(x). Row
// by row that is the columns u = x - ax in 0 .. dx with
// (2v - w) dx < 2 u dy <= (2v + w) dx.
template <class Sink>
void Canvas::StrokeShallow(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t w,
                           int64_t rowMin, int64_t rowMax, Sink& sink) const {
  const int64_t dx = bx - ax, dy = by - ay;
  const int64_t half = (w + 1) / 2;
  const int64_t yFirst = std::max(rowMin, std::min(ay, by) - half);
  const int64_t yLast = std::min(rowMax, std::max(ay, by) + half);
  if (yFirst > yLast) return;
  const int64_t v0 = yFirst - ay;
  if (dy == 0) {
    for (int64_t row = yFirst; row <= yLast; ++row) {
      const int64_t v = row - ay;
      if (2 * v - w < 0 && 0 <= 2 * v + w) sink(row, ax, bx);
    }
    return;
  }
  const int64_t ady = std::abs(dy);
  // Both bounds as floor((2v -+ w) dx / (2 |dy|)).
  FloorStepper lower, upper;
  lower.Init((2 * v0 - w) * dx, 2 * dx, 2 * ady);
  upper.Init((2 * v0 + w) * dx, 2 * dx, 2 * ady);
  int64_t row = yFirst;
  if constexpr (requires { sink.ShallowRows(row, yLast, lower, upper, ax, dx, dy > 0, w); })
    row = sink.ShallowRows(row, yLast, lower, upper, ax, dx, dy > 0, w);
  for (; row <= yLast; ++row) {
    int64_t ulo, uhi;
    if (dy > 0) {  // u > L / (2dy) and u <= R / (2dy)
      ulo = lower.q + 1;
      uhi = upper.q;
    } else {       // u >= -R / (2|dy|) and u < -L / (2|dy|)
      ulo = -upper.q;
      uhi = -lower.q - 1;  // whole quotient or not, the last u below -L / 2|dy|
    }
    ulo = std::max<int64_t>(ulo, 0);
    uhi = std::min(uhi, dx);
    if (ulo <= uhi) sink(row, ax + ulo, ax + uhi);
    lower.Step();
    upper.Step();
  }
}

// The strokes are all of the pen's colour, so their order does not matter:
// the rows are shared out in bands, and each band draws every stroke's part
// in it, keeping per row one open span that takes in every span overlapping
// or touching it and is laid on when a span lies apart, or at the end. The
// line work collected before is laid on first, each band its own rows'.
void Canvas::StrokeAll(const std::vector<Segment>& segs) {
  if (segs.empty() || width_ <= 0 || height_ <= 0) return;
  Unoutline();
  if (pendingCount_ != 0 || penColor_ != base_) clean_ = false;
  const int64_t w = ClampPen(penWidth_);
  // The rows of line work: a dense wheel's strokes cross millions, work
  // for every processor.
  int64_t strokeRows = 0;
  for (const Segment& seg : segs) strokeRows += std::abs(int64_t{seg.by} - seg.ay) + w;
  const int threads = !defer_ ? 1 : HelperThreads::ThreadsFor(strokeRows >> 21);
  if (!defer_ && penColor_ != base_) {
    // An image that fits the caches, its ink laid on at once: stroke after
    // stroke as LineTo draws them, each row's pieces written where they
    // lie, costs less than merging them first.
    const InkRows ink = StrokeInk();  // nothing outlined: unoutlined above
    for (const Segment& seg : segs) StrokeRows(seg, w, 0, height_ - 1, ink);
    return;
  }
  const int32_t parts = threads == 1 ? 1 : 4 * threads;  // uneven parts even out
  // The parts are whole bands of kBandRows rows (those of the collected
  // spans), about as many strokes crossing each: the strokes of one track
  // often cover a small part of the image's rows.
  std::vector<int32_t> first(static_cast<size_t>(parts) + 1, height_);  // part p: rows first[p] ..
  first[0] = 0;
  const int64_t half = (w + 1) / 2;  // a shallow stroke reaches this far above and below
  // The rows y0 .. y1 a stroke may reach, false when none.
  auto rowsOf = [&](const Segment& seg, int64_t& y0, int64_t& y1) {
    const int64_t ay = ClampCoord(seg.ay), by = ClampCoord(seg.by);
    y0 = std::max<int64_t>(0, std::min(ay, by) - half);
    y1 = std::min<int64_t>(height_ - 1, std::max(ay, by) + half);
    return y0 <= y1;
  };
  if (parts > 1) {
    const int32_t bands = (height_ + kBandRows - 1) / kBandRows;
    std::vector<int64_t> work(static_cast<size_t>(bands) + 1, 0);  // strokes starting, ending
    int64_t y0 = 0, y1 = 0;
    for (const Segment& seg : segs) {
      if (!rowsOf(seg, y0, y1)) continue;
      ++work[static_cast<size_t>(y0 / kBandRows)];
      --work[static_cast<size_t>(y1 / kBandRows + 1)];
    }
    int64_t crossing = 0, total = 0;
    for (int32_t b = 0; b < bands; ++b) {  // work of band b: 1 + the strokes crossing it
      crossing += work[static_cast<size_t>(b)];
      work[static_cast<size_t>(b)] = 1 + crossing;
      total += 1 + crossing;
    }
    int64_t done = 0;
    int32_t part = 1;
    for (int32_t b = 0; b < bands && part < parts; ++b) {
      done += work[static_cast<size_t>(b)];
      while (part < parts && done * parts >= total * part)
        first[static_cast<size_t>(part++)] = std::min(height_, (b + 1) * kBandRows);
    }
  }
  const int32_t spanBands = static_cast<int32_t>(bandFirst_.size());
  helpers_.Run(parts, [&](int part) {
    const int32_t r0 = first[static_cast<size_t>(part)], r1 = first[static_cast<size_t>(part) + 1];
    if (r0 >= r1) return;  // rows r0 .. r1-1
    if (pendingCount_ != 0)
      ApplyBands(r0 / kBandRows, std::min(spanBands, (r1 + kBandRows - 1) / kBandRows));
    auto apply = [this](int32_t y, int32_t x0, int32_t x1) { ApplySpan(y, x0, x1, penColor_); };
    BandRows<decltype(apply)> band(r0, r1, width_, apply);
    int64_t y0 = 0, y1 = 0;
    for (const Segment& seg : segs)
      if (rowsOf(seg, y0, y1) && y1 >= r0 && y0 < r1) StrokeRows(seg, w, r0, r1 - 1, band);
    band.Close(r0, r1);
  });
  if (pendingCount_ != 0) {  // all laid on
    std::fill(bandFirst_.begin(), bandFirst_.end(), -1);
    std::fill(bandLast_.begin(), bandLast_.end(), -1);
    chunksUsed_ = 0;
    pendingCount_ = 0;
  }
}

bool Canvas::StrokeWithinRing(const Segment& seg, int32_t pen, int32_t cx, int32_t cy,
                              int32_t rIn, int32_t rOut) {
  // Far inside the clamps, so that the stroke and the circles are drawn
  // from these very coordinates.
  constexpr int64_t kFar = int64_t{1} << 24;
  for (const int64_t v : {int64_t{seg.ax}, int64_t{seg.ay}, int64_t{seg.bx}, int64_t{seg.by},
                          int64_t{cx}, int64_t{cy}, int64_t{rIn}, int64_t{rOut}, int64_t{pen}})
    if (v <= -kFar || v >= kFar) return false;
  if (rIn < 0 || rOut < 0) return false;
  const int64_t w = ClampPen(pen);
  // Doubled coordinates around the doubled centre. The stroke's pixel
  // centres all lie in the parallelogram of its end pieces: steep, rows ay
  // .. by, each within w/2 of the segment's column; shallow, the same with
  // rows and columns exchanged.
  const int64_t ax = 2 * int64_t{seg.ax} - 2 * cx, ay = 2 * int64_t{seg.ay} - 2 * cy;
  const int64_t bx = 2 * int64_t{seg.bx} - 2 * cx, by = 2 * int64_t{seg.by} - 2 * cy;
  const bool steep = std::abs(by - ay) >= std::abs(bx - ax);
  const int64_t hx = steep ? w : 0, hy = steep ? 0 : w;
  const int64_t vx[4] = {ax - hx, ax + hx, bx + hx, bx - hx};
  const int64_t vy[4] = {ay - hy, ay + hy, by + hy, by - hy};
  // On or inside the outline of rOut: every corner (the squared distance
  // is convex), DX^2 + DY^2 <= (2 rOut + w)^2 as Ellipse tests it.
  const int64_t outer = 2 * int64_t{rOut} + w;
  for (int i = 0; i < 4; ++i)
    if (vx[i] * vx[i] + vy[i] * vy[i] > outer * outer) return false;
  // Outside the inside of rIn, DX^2 + DY^2 >= (2 rIn - w)^2: the centre not
  // in the parallelogram, and every side at least that far from it.
  const int64_t inner = 2 * int64_t{rIn} - w;
  if (inner <= 0) return true;  // that circle has no inside
  using Wide = __int128;
  int positive = 0, negative = 0;
  for (int i = 0; i < 4; ++i) {
    const int64_t px = vx[i], py = vy[i], dx = vx[(i + 1) % 4] - px, dy = vy[(i + 1) % 4] - py;
    const int64_t cross = px * dy - py * dx;  // the centre's side of this edge
    positive += cross > 0;
    negative += cross < 0;
    const int64_t along = -(px * dx + py * dy), length2 = dx * dx + dy * dy;
    Wide dist2num, dist2den = 1;  // squared distance of the centre from this side
    if (along <= 0 || length2 == 0) {
      dist2num = Wide{px} * px + Wide{py} * py;
    } else if (along >= length2) {
      const int64_t qx = px + dx, qy = py + dy;
      dist2num = Wide{qx} * qx + Wide{qy} * qy;
    } else {
      dist2num = Wide{cross} * cross;
      dist2den = length2;
    }
    if (dist2num < Wide{inner} * inner * dist2den) return false;
  }
  return positive != 4 && negative != 4;  // all on one side: the centre inside
}

void Canvas::BlocksNotOf(int32_t y0, int32_t y1, Color c, uint64_t* out) const {
  const int32_t words = BlockWords();
  if (words == 0) return;
  // Outside the image every pixel is White: not of c when c is Black.
  const uint64_t outside = c == Color::Black ? ~uint64_t{0} : 0;
  const uint64_t flip = c == Color::Black ? 0 : ~uint64_t{0};  // pixels not of c become 1 bits
  const int32_t tail = width_ & 63;                            // pixels in the last word, 0: 64
  const uint64_t past = tail == 0 ? 0 : ~uint64_t{0} >> tail;  // the last word's bits past the row
  const int32_t rowBytes = static_cast<int32_t>(stride_);
  // The three rows around y, ORed word by word, into v.
  std::vector<uint64_t> v(static_cast<size_t>(words));
  for (int32_t y = y0; y < y1; ++y) {
    std::fill(v.begin(), v.end(), 0);
    for (int32_t ry = y - 1; ry <= y + 1; ++ry) {
      if (ry < 0 || ry >= height_) {
        if (outside) std::fill(v.begin(), v.end(), outside);
        continue;
      }
      const uint8_t* row = RowPtr(ry);
      for (int32_t k = 0; k < words; ++k) v[static_cast<size_t>(k)] |= spans::LoadBE(row, 8 * k, rowBytes) ^ flip;
      v[static_cast<size_t>(words - 1)] = (v[static_cast<size_t>(words - 1)] & ~past) | (outside & past);
    }
    // Each pixel's row neighbours: pixel x + 1 is the next lower bit, x - 1
    // the next higher one, across the words' ends.
    uint64_t* o = out + static_cast<size_t>(y - y0) * static_cast<size_t>(words);
    uint64_t before = outside;  // the word left of the current one
    for (int32_t k = 0; k < words; ++k) {
      const uint64_t w = v[static_cast<size_t>(k)];
      const uint64_t after = k + 1 < words ? v[static_cast<size_t>(k + 1)] : outside;
      o[k] = w | (w << 1) | (after >> 63) | (w >> 1) | (before << 63);
      before = w;
    }
  }
}

void Canvas::FloodFill(int32_t x, int32_t y, Color border) {
  Unoutline();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // In a two-colour image the pixels not of the border colour all have the
  // other colour; a brush of that colour changes none of them.
  if (brushColor_ != border) return;
  Flush();
  if (border != base_) clean_ = false;
  if (FillLoneRun(x, y, border)) return;
  FillFrom<false>(x, y, border, stack_);
}

namespace {


// The words of one row of a sweep (FillAllByRows): n words, the first
// `whole` of them wholly within the row's bytes.
struct RowWords {
  int32_t n, whole, rowBytes;
  uint64_t flip;      // open pixels become 1 bits
  uint64_t lastMask;  // the pixels of the last word within the row
};

// The row's open pixels into open, and those of them in `last` (when
// given) into got; returns the OR of got.
__attribute__((always_inline)) inline uint64_t OpenAndTake(const RowWords& r, const uint8_t* row,
                                                           const uint64_t* last, uint64_t* open,
                                                           uint64_t* got) {
  for (int32_t k = 0; k < r.whole; ++k) {
    uint64_t w;
    std::memcpy(&w, row + 8 * k, 8);
    open[k] = __builtin_bswap64(w) ^ r.flip;
  }
  for (int32_t k = r.whole; k < r.n; ++k) open[k] = spans::LoadBE(row, 8 * k, r.rowBytes) ^ r.flip;
  open[r.n - 1] &= r.lastMask;
  uint64_t any = 0;
  if (last) {
    for (int32_t k = 0; k < r.n; ++k) any |= got[k] = last[k] & open[k];
  } else {
    for (int32_t k = 0; k < r.n; ++k) got[k] = 0;
  }
  return any;
}

// The open pixels of a row that reach a pixel of f through open pixels of
// the row, into f, then the whole words of the row given the border colour
// where f has bits (white: the bits set); returns the blocks of the row
// (of 64 << shift pixels) with bits of f. Each word is closed alone
// (without a branch: which words hold bits is as good as random), then the
// runs that go on across the words' ends are followed, rightwards and then
// leftwards (a run followed one way holds the pixel it came from, so it
// gives the other way nothing). When `behindOpen` is given, *behind tells
// whether any pixel of f lies next to one of it (behindOpen and not
// behindFilled).
__attribute__((always_inline)) inline uint64_t CloseAndFill(const RowWords& r, const uint64_t* open,
                                                            uint64_t* f, uint8_t* row, bool white,
                                                            int shift, const uint64_t* behindOpen,
                                                            const uint64_t* behindFilled,
                                                            bool* behind) {
  constexpr uint64_t kLeft = uint64_t{1} << 63;  // a word's leftmost pixel
  const int32_t n = r.n;
  for (int32_t k = 0; k < n; ++k) f[k] = spans::RunsThrough(open[k], f[k]);
  uint64_t right = 0, left = 0;  // word k's last pixel reached, k + 1's first open, not yet
  for (int32_t k = 0; k + 1 < n; ++k) {
    right |= (f[k] << 63) & open[k + 1] & ~f[k + 1];
    left |= (f[k + 1] >> 63) & open[k] & ~f[k];
  }
  if (right | left) [[unlikely]] {
    for (int32_t k = 0; k + 1 < n; ++k)
      if ((f[k] << 63) & open[k + 1] & ~f[k + 1])
        f[k + 1] = spans::RunsThrough(open[k + 1], f[k + 1] | kLeft);
    for (int32_t k = n - 1; k > 0; --k)
      if ((f[k] >> 63) & open[k - 1] & ~f[k - 1])
        f[k - 1] = spans::RunsThrough(open[k - 1], f[k - 1] | 1);
  }
  if (behindOpen) {
    uint64_t b = 0;
    for (int32_t k = 0; k < n; ++k) b |= f[k] & behindOpen[k] & ~behindFilled[k];
    *behind = b != 0;
  }
  uint64_t marks = 0;
  for (int32_t k = 0; k < n; ++k) marks |= uint64_t{f[k] != 0} << (k >> shift);
  for (int32_t k = 0; k < r.whole; ++k) {  // written whether changed or not
    uint64_t v;
    std::memcpy(&v, row + 8 * k, 8);
    const uint64_t m = __builtin_bswap64(f[k]);
    v = white ? v | m : v & ~m;
    std::memcpy(row + 8 * k, &v, 8);
  }
  return marks;
}

uint64_t OpenAndTakeBase(const RowWords& r, const uint8_t* row, const uint64_t* last,
                         uint64_t* open, uint64_t* got) {
  return OpenAndTake(r, row, last, open, got);
}
uint64_t CloseAndFillBase(const RowWords& r, const uint64_t* open, uint64_t* f, uint8_t* row,
                          bool white, int shift, const uint64_t* behindOpen,
                          const uint64_t* behindFilled, bool* behind) {
  return CloseAndFill(r, open, f, row, white, shift, behindOpen, behindFilled, behind);
}
#if defined(TARVEX_WIDE_ROWS)
__attribute__((target("avx2"))) uint64_t OpenAndTakeWide(const RowWords& r, const uint8_t* row,
                                                         const uint64_t* last, uint64_t* open,
                                                         uint64_t* got) {
  return OpenAndTake(r, row, last, open, got);
}
__attribute__((target("avx2"))) uint64_t CloseAndFillWide(const RowWords& r, const uint64_t* open,
                                                          uint64_t* f, uint8_t* row, bool white,
                                                          int shift, const uint64_t* behindOpen,
                                                          const uint64_t* behindFilled,
                                                          bool* behind) {
  return CloseAndFill(r, open, f, row, white, shift, behindOpen, behindFilled, behind);
}
#endif

}  // namespace

// Sweeps of the rows, down and up in turn, that fill the image as they go.
// A row takes, of the open pixels it has left, those next to the pixels
// the row before it in the sweep has just filled, and spreads them along
// its open runs; what it fills next to open pixels of the row behind it is
// noted for the next sweep the other way. The seeds are such notes for the
// first sweep down. A sweep starts at its first note and goes on while rows
// fill anything, from note to note; once no sweep leaves notes, every
// pixel filled has no open neighbour, and the pixels filled are exactly
// the union of the seeds' open regions, as one FloodFill from each seed
// would fill it.
void Canvas::FillAllByRows(const std::vector<Point>& seeds, Color border) {
  if (width_ <= 0 || height_ <= 0) return;
  const int32_t n = (width_ + 63) >> 6;  // words a row
  const int32_t rowBytes = static_cast<int32_t>(stride_);
  const bool white = border == Color::White;
  const uint64_t flip = white ? ~uint64_t{0} : 0;  // open pixels become 1 bits
  const uint64_t lastMask = (width_ & 63) ? ~(~uint64_t{0} >> (width_ & 63)) : ~uint64_t{0};
  const int shift = blockShift_ - 6;  // words to a block, as a power of two
  // Word k of a row's open pixels, as they are now.
  auto openWord = [&](const uint8_t* row, int32_t k) {
    const uint64_t w = spans::LoadBE(row, 8 * k, rowBytes) ^ flip;
    return k == n - 1 ? w & lastMask : w;
  };
  struct Note {
    int32_t y, k;   // word k of row y
    uint64_t bits;  // open pixels there next to filled ones
  };
  // The notes for sweeps down ([0]) and up ([1]), each taken from its back:
  // a sweep leaves its notes in the order the next sweep meets them last.
  std::vector<Note> notes[2];
  {
    // The seeds by rows, the last row first (a count of each row's).
    std::vector<int32_t> at(static_cast<size_t>(height_) + 1, 0);
    for (const Point& p : seeds)
      if (p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_) ++at[static_cast<size_t>(p.y)];
    int32_t total = 0;
    for (int32_t y = height_ - 1; y >= 0; --y) {  // at[y]: where row y's go
      const int32_t c = at[static_cast<size_t>(y)];
      at[static_cast<size_t>(y)] = total;
      total += c;
    }
    notes[0].resize(static_cast<size_t>(total));
    for (const Point& p : seeds)
      if (p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_)
        notes[0][static_cast<size_t>(at[static_cast<size_t>(p.y)]++)] = {
            p.y, p.x >> 6, uint64_t{1} << 63 >> (p.x & 63)};
  }
  std::vector<uint64_t> open(static_cast<size_t>(n)), got(static_cast<size_t>(n)),
      last(static_cast<size_t>(n)),  // the pixels the last row filled
      before(static_cast<size_t>(n));  // its open pixels before that
  const RowWords words{n, std::min(rowBytes >> 3, n), rowBytes, flip, lastMask};
#if defined(TARVEX_WIDE_ROWS)
  const bool wide = HaveAvx2();
  auto openAndTake = wide ? OpenAndTakeWide : OpenAndTakeBase;
  auto closeAndFill = wide ? CloseAndFillWide : CloseAndFillBase;
#else
  auto openAndTake = OpenAndTakeBase;
  auto closeAndFill = CloseAndFillBase;
#endif
  // Row y takes what `last` (when `onward`: row y - dir filled it) and its
  // notes in `in` give it, fills it, and notes for the row behind it
  // (y - dir) in `out`; true when it filled any.
  auto take = [&](int32_t y, int32_t dir, bool onward, std::vector<Note>& in,
                  std::vector<Note>& out) {
    uint8_t* row = RowPtr(y);
    // The sweep will likely want the rows ahead soon: rows lie far apart
    // in memory, and one beyond the caches waited for alone costs more
    // than the work on it.
    if (const int32_t far = y + kAhead * dir; far >= 0 && far < height_) {
      const uint8_t* p = RowPtr(far);
      for (int32_t b = 0; b < rowBytes; b += 64) __builtin_prefetch(p + b, 1);
    }
    uint64_t any = openAndTake(words, row, onward ? last.data() : nullptr, open.data(), got.data());
    for (; !in.empty() && in.back().y == y; in.pop_back()) {
      const Note& e = in.back();
      any |= got[e.k] |= e.bits & open[e.k];
    }
    if (!any) return false;
    const int32_t behind = y - dir;
    const uint8_t* brow = behind >= 0 && behind < height_ ? RowPtr(behind) : nullptr;
    // What is open behind: that row's words as they were less what it
    // filled then, when it was the row before.
    bool notesBehind = brow != nullptr;
    dirty_[y] |= closeAndFill(words, open.data(), got.data(), row, white, shift,
                              brow && onward ? before.data() : nullptr, last.data(), &notesBehind);
    if (notesBehind) {
      for (int32_t k = 0; k < n; ++k)
        if (const uint64_t g = got[k])
          if (const uint64_t b = g & (onward ? before[k] & ~last[k] : openWord(brow, k)))
            out.push_back({behind, k, b});
    }
    for (int32_t k = words.whole; k < n; ++k) {
      const uint64_t g = got[k];
      for (int32_t b = 0; b < 8 && 8 * k + b < rowBytes; ++b) {
        const uint8_t m = static_cast<uint8_t>(g >> (56 - 8 * b));
        row[8 * k + b] = white ? static_cast<uint8_t>(row[8 * k + b] | m)
                               : static_cast<uint8_t>(row[8 * k + b] & ~m);
      }
    }
    got.swap(last);
    open.swap(before);
    return true;
  };
  // A region that turns back and forth takes a sweep for every turn, each
  // through its rows; past a few sweeps' worth of rows, the fills from the
  // notes left go span by span. Between sweeps the notes hold every open
  // pixel next to one filled, so those fills end the regions exactly.
  constexpr int64_t kMostRows = 4;  // [times the image's height]
  int64_t rows = 0;                 // taken so far
  for (int sweep = 0; !notes[0].empty() || !notes[1].empty(); ++sweep) {
    if (rows > kMostRows * height_) {
      for (const std::vector<Note>& left : notes)
        for (const Note& e : left)
          for (uint64_t b = e.bits; b != 0;) {
            const int i = __builtin_clzll(b);  // pixel 64k + i
            FillFrom<false>(64 * e.k + i, e.y, border, stack_);
            b &= ~(uint64_t{1} << 63 >> i);
          }
      return;
    }
    const int32_t dir = sweep % 2 == 0 ? 1 : -1;
    std::vector<Note>& in = notes[sweep % 2];
    std::vector<Note>& out = notes[1 - sweep % 2];
    bool onward = false;
    int32_t y = 0;
    while (onward || !in.empty()) {
      if (!onward) y = in.back().y;
      onward = take(y, dir, onward, in, out);
      ++rows;
      y += dir;
      if (y < 0 || y >= height_) onward = false;
    }
  }
}

void Canvas::FloodFillAll(const std::vector<Point>& seeds, Color border) {
  Unoutline();
  if (brushColor_ != border || seeds.empty()) return;
  Flush();
  if (border != base_) clean_ = false;
  // An image up to kFillThreadsAbove by rows, on this thread (an 8-track
  // Gray wheel at 2400 px, 720 KB: 0.8 ms, where the helpers took 1.2-2 ms
  // span by span on a busy machine). Filling in the base colour would clear
  // the dirty marks, which are not shared: alone.
  if (rowFills_ && border != base_ && image_.ByteCount() <= kFillThreadsAbove) {
    FillAllByRows(seeds, border);
    return;
  }
  const int threads = image_.ByteCount() <= kFillThreadsAbove || border == base_ || seeds.size() < 8
                          ? 1
                          : HelperThreads::ThreadsFor(static_cast<int64_t>(seeds.size() >> 9));
  if (threads == 1) {
    for (const Point& p : seeds)
      if (p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_)
        FillFrom<false>(p.x, p.y, border, stack_);
    return;
  }
  // Each thread takes the seeds of one sector around the middle of them
  // all: threads that filled neighbouring regions at once would keep
  // taking the cache lines of their common border from one another.
  int64_t x0 = seeds[0].x, x1 = x0, y0 = seeds[0].y, y1 = y0;
  for (const Point& p : seeds) {
    x0 = std::min<int64_t>(x0, p.x);
    x1 = std::max<int64_t>(x1, p.x);
    y0 = std::min<int64_t>(y0, p.y);
    y1 = std::max<int64_t>(y1, p.y);
  }
  // A few sectors a thread, taken in turn: a helper that wakes late (a
  // processor the system has to wake first) leaves its sectors to the
  // others. The shares are ordered so that those taken together lie apart:
  // share k is sector (k % threads) * kSectors + k / threads.
  constexpr int kSectors = 4;  // a thread
  const int sectors = kSectors * threads;
  const double cx = 0.5 * static_cast<double>(x0 + x1), cy = 0.5 * static_cast<double>(y0 + y1);
  std::vector<std::vector<Point>> share(static_cast<size_t>(sectors));
  for (const Point& p : seeds) {
    if (p.x < 0 || p.y < 0 || p.x >= width_ || p.y >= height_) continue;
    const double turn = (std::atan2(p.y - cy, p.x - cx) + M_PI) / (2 * M_PI);  // 0 .. 1
    const int sector = std::clamp(static_cast<int>(turn * sectors), 0, sectors - 1);
    share[static_cast<size_t>(sector % kSectors * threads + sector / kSectors)].push_back(p);
  }
  FloodFillShares(share, border, threads);
}

void Canvas::FloodFillShares(const std::vector<std::vector<Point>>& shares, Color border,
                             int threads) {
  Unoutline();
  if (brushColor_ != border || shares.empty()) return;
  Flush();
  if (border != base_) clean_ = false;
  if (border == base_) {  // see FloodFillAll: alone
    for (const auto& share : shares)
      for (const Point& p : share)
        if (p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_)
          FillFrom<false>(p.x, p.y, border, stack_);
    return;
  }
  // Each thread keeps its seed stack in a vector of its own: stacks side by
  // side in one array would share cache lines, and every push and pop would
  // pass them from thread to thread.
  helpers_.Run(
      static_cast<int>(shares.size()),
      [&](int t) {
        std::vector<Seed> stack;
        for (const Point& p : shares[static_cast<size_t>(t)])
          if (p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_)
            FillFrom<true>(p.x, p.y, border, stack);
      },
      threads);
  // The fills did not mark the blocks they wrote: a shared mark per span
  // would pass the rows' marks from thread to thread. Marking all blocks
  // claims no more than that any pixel may differ from the base colour.
  std::fill(dirty_.begin(), dirty_.end(), width_ > 0 ? BlockMask(0, width_) : 0);
}

// Concurrent fills of other regions (Shared) change only pixels outside
// this one's region, and only from open to border; the word scans below may
// read their bytes, but what lies past this region's border pixels is never
// used. Where two seeds share one region, both threads fill it, which ends
// as filling it once: every pixel a fill turns has its neighbours looked at
// by that same fill.
bool Canvas::FillLoneRun(int32_t x, int32_t y, Color border) {
  if (x < 32 || x + 32 > width_) return false;  // windows of 64 pixels, bit 31 at x
  const int32_t x0 = x - 32, b = x0 >> 3, sh = x0 & 7;
  const int32_t rowBytes = static_cast<int32_t>(stride_);
  const uint64_t flip = border == Color::White ? ~uint64_t{0} : 0;  // open pixels become 1 bits
  auto window = [&](int32_t yy) -> uint64_t {  // pixels x0 .. x0 + 63 of row yy
    if (yy < 0 || yy >= height_) return 0;
    const uint8_t* row = RowPtr(yy);
    uint64_t w = spans::LoadBE(row, b, rowBytes) << sh;
    if (sh != 0) w |= uint64_t{row[b + 8]} >> (8 - sh);  // pixel x0 + 64 - sh, in the row, is its first
    return w ^ flip;
  };
  const uint64_t open = window(y);
  if (!(open & (uint64_t{1} << 31))) return true;  // of the border colour: nothing to fill
  // The run through x: the open bits between the nearest border bit above
  // bit 31 and the nearest below it.
  const uint64_t closed = ~open;
  const uint64_t above = closed & (~uint64_t{0} << 32), below = closed & ((uint64_t{1} << 31) - 1);
  const int hi = above ? __builtin_ctzll(above) : 64;        // the first border bit above, or 64
  const int lo = below ? 63 - __builtin_clzll(below) : -1;   // the first border bit below, or -1
  const uint64_t run = (hi == 64 ? ~uint64_t{0} : (uint64_t{1} << hi) - 1) & (~uint64_t{0} << (lo + 1));
  if (run & (uint64_t{1} << 63 | 1)) return false;  // may go on past the window
  if ((window(y - 1) | window(y + 1)) & run) return false;
  const int a = __builtin_clzll(run);
  ApplySpan(y, x0 + a, x0 + a + __builtin_clzll(~(run << a)), border);
  return true;
}

bool Canvas::BeginFills(Color border) {
  Unoutline();
  if (brushColor_ != border) return false;
  Flush();
  if (border != base_) clean_ = false;
  return true;
}

// Each fill writes its rows alone, the dirty marks of its rows too.
void Canvas::FloodFillRows(int32_t x, int32_t y, Color border, int32_t rowMin, int32_t rowMax,
                           FillStack& stack, std::vector<Point>& spill) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || brushColor_ != border) return;
  if (y < rowMin || y > rowMax) {  // not this fill's to take
    spill.push_back({x, y});
    return;
  }
  if (FillLoneRun(x, y, border)) return;
  FillFrom<false>(x, y, border, stack.seeds_, rowMin, rowMax, &spill);
}

template <bool Shared>
void Canvas::FillFrom(int32_t x, int32_t y, Color border, std::vector<Seed>& stack,
                      int32_t rowMin, int32_t rowMax, std::vector<Point>* spill) {
  const Color open = Inverse(border);
  if (spans::Get<Shared>(RowPtr(y), x) != open) return;
  const int32_t rowBytes = static_cast<int32_t>(stride_);
  // The stack as a plain array: a push is a store and a count, the vector
  // grown only when full (rarely: it is kept from fill to fill).
  if (stack.size() < 256) stack.resize(256);
  Seed* seeds = stack.data();
  size_t count = 0, room = stack.size();
  auto grow = [&]() __attribute__((noinline, cold)) {
    stack.resize(2 * room);
    seeds = stack.data();
    room = stack.size();
  };
  auto push = [&](const Seed& seed) __attribute__((always_inline)) {
    if (__builtin_expect(count == room, 0)) grow();
    seeds[count++] = seed;
  };
  push({x, y, 0, 0, 0, 0, -1, 0});
  // One seed per run of open pixels of row ny within a .. b-1. A run found
  // after a border pixel starts there, and one that ends before b ends at
  // the border pixel found: the seed carries both, so that the span need
  // not be searched for again. Pixels only ever turn from open to border,
  // and a span is always filled whole, so a seed whose pixel is still open
  // when it is taken still has exactly that run.
  auto seedRuns = [&](int32_t ny, int32_t a, int32_t b, int32_t dir, int32_t xl, int32_t xr)
                      __attribute__((always_inline)) {
    if (ny < 0 || ny >= height_ || a >= b) return;
    const uint8_t* nrow = RowPtr(ny);
    if (spill && (ny < rowMin || ny > rowMax)) {  // left to a fill from there
      while (a < b) {
        a = spans::FindNext<Shared>(nrow, rowBytes, a, b, open);
        if (a >= b) break;
        spill->push_back({a, ny});
        a = spans::FindNext<Shared>(nrow, rowBytes, a, b, border);
      }
      return;
    }
    const int32_t from = a;
    while (a < b) {
      a = spans::FindNext<Shared>(nrow, rowBytes, a, b, open);
      if (a >= b) break;
      const int32_t e = spans::FindNext<Shared>(nrow, rowBytes, a, b, border);
      push({a, ny, dir, xl, xr, a > from, e < b ? e : -1, 0});
      a = e;
    }
  };
  while (count != 0) {
    const Seed s = seeds[--count];
    uint8_t* row = RowPtr(s.y);
    if (spans::Get<Shared>(row, s.x) != open) continue;  // filled since it was pushed
    const int32_t xl = s.left ? s.x : spans::FindPrev<Shared>(row, rowBytes, s.x, 0, border) + 1;
    const int32_t xr =
        s.end >= 0 ? s.end : spans::FindNext<Shared>(row, rowBytes, s.x, width_, border);
    if constexpr (Shared) {
      spans::FillShared(row, xl, xr, border);  // the caller marks every block afterwards
    } else {
      ApplySpan(s.y, xl, xr, border);
    }
    if (s.dir == 0) {
      seedRuns(s.y - 1, xl, xr, -1, xl, xr);
      seedRuns(s.y + 1, xl, xr, +1, xl, xr);
      continue;
    }
    // Back towards the row we came from: only beyond the span filled there.
    seedRuns(s.y - s.dir, xl, std::min(xr, s.pl), -s.dir, xl, xr);
    seedRuns(s.y - s.dir, std::max(xl, s.pr), xr, -s.dir, xl, xr);
    // Onwards last, so that it is taken next; the row after it will be wanted
    // soon, so ask for it now (a cell is filled row after row, each row far
    // from the last in memory).
    const int32_t dir = s.dir;
    if (const int32_t far = s.y + kAhead * dir; far >= 0 && far < height_)
      PrefetchPixels(RowPtr(far), xl, xr);
    {
      // A narrow region goes on row after row as one run: each next run is
      // found from a window of 64 pixels of its row, filled, and followed,
      // without a seed; anything else (several runs, a run reaching past
      // the window, a wide one) is left to the seeds.
      int32_t y = s.y, a = xl, b = xr;
      for (;;) {
        const int32_t ny = y + s.dir;
        if (ny < 0 || ny >= height_ || (spill && (ny < rowMin || ny > rowMax)) || a < 16 ||
            a + 48 > width_ || b - a > 32)
          break;
        const int32_t x0 = a - 16, k = x0 >> 3;  // pixels x0 .. x0 + 63
        uint8_t* nrow = RowPtr(ny);
        uint64_t w;
        if constexpr (Shared) {  // from the aligned words that hold them
          const int64_t at = spans::AlignedOffset(nrow, k);
          const int64_t o = x0 - 8 * at;  // 0 .. 63: the window's first pixel in the first word
          w = spans::SharedWordBE(nrow, at) << o;
          if (o != 0) w |= spans::SharedWordBE(nrow, at + 8) >> (64 - o);  // holds pixel x0 + 63
        } else {
          const int32_t sh = x0 & 7;
          w = spans::LoadBE(nrow, k, rowBytes) << sh;
          if (sh != 0) w |= uint64_t{nrow[k + 8]} >> (8 - sh);  // pixel x0 + 64 - sh, in the row, is its first
        }
        if (open == Color::Black) w = ~w;  // open pixels as 1 bits
        const uint64_t span = (~uint64_t{0} >> 16) & (~uint64_t{0} << (63 - (b - 1 - x0)));
        uint64_t run = w & span;
        if (run == 0) {  // nothing onwards
          y = ny;
          a = b = -1;
          break;
        }
        for (uint64_t m = 0; m != run;) {  // the runs through it, along the row
          m = run;
          run |= ((run << 1) | (run >> 1)) & w;
        }
        const uint64_t low = run >> __builtin_ctzll(run);
        if ((run & (uint64_t{1} << 63 | 1)) != 0 || (low & (low + 1)) != 0) break;  // past, or several
        const int32_t na = x0 + __builtin_clzll(run), nb = x0 + 64 - __builtin_ctzll(run);
        if constexpr (Shared) {
          spans::FillShared(nrow, na, nb, border);
        } else {
          ApplySpan(ny, na, nb, border);
        }
        // Back towards row y: only beyond the run filled there.
        seedRuns(y, na, std::min(nb, a), -s.dir, na, nb);
        seedRuns(y, std::max(na, b), nb, -s.dir, na, nb);
        if (const int32_t far = ny + kAhead * dir; far >= 0 && far < height_)
          PrefetchPixels(RowPtr(far), na, nb);
        y = ny;
        a = na;
        b = nb;
      }
      if (a >= 0) seedRuns(y + s.dir, a, b, s.dir, a, b);
    }
  }
}

}  // namespace tarvex
