#include "platform/gdi/pixel_transfer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "ce/gdi.h"

namespace ce {

namespace {

bool UsesDestination(uint32_t rop) {
    return rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT || rop == DSTINVERT;
}

uint32_t Apply(uint32_t rop, uint32_t s, uint32_t d, uint32_t p) {
    switch (rop) {
        case SRCCOPY:
            return s;
        case SRCPAINT:
            return s | d;
        case SRCAND:
            return s & d;
        case SRCINVERT:
            return s ^ d;
        case NOTSRCCOPY:
            return ~s & 0xFFFFFF;
        case DSTINVERT:
            return ~d & 0xFFFFFF;
        case PATCOPY:
            return p;
        case WHITENESS:
            return 0xFFFFFF;
        default:  // BLACKNESS
            return 0;
    }
}

// The row kernels: `n` destination pixels from a source row, taking every `step`-th source
// pixel, or the pixel its column map names. Each returns how many pixels it wrote.
uint64_t CopyStepped(uint32_t* out, const uint32_t* in, int step, int n) {
    if (step == 1) {
        std::memcpy(out, in, static_cast<size_t>(n) * sizeof(uint32_t));
        return static_cast<uint64_t>(n);
    }
    for (int i = 0; i < n; ++i) out[i] = in[static_cast<ptrdiff_t>(i) * step] & 0xFFFFFF;
    return static_cast<uint64_t>(n);
}

// One row of `n` pixels from every `kStep`-th source pixel, leaving those of the key.
template <int kStep>
uint64_t CopyKeyedBy(uint32_t* out, const uint32_t* in, int n, uint32_t key) {
    uint64_t written = 0;
    for (uint32_t* end = out + n; out != end; ++out, in += kStep) {
        uint32_t v = *in;
        if (v == key) continue;
        *out = v & 0xFFFFFF;
        ++written;
    }
    return written;
}

uint64_t CopySteppedKeyed(uint32_t* out, const uint32_t* in, int step, int n, uint32_t key) {
    if (step == 1) return CopyKeyedBy<1>(out, in, n, key);
    if (step == 2) return CopyKeyedBy<2>(out, in, n, key);
    uint64_t written = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t v = in[static_cast<ptrdiff_t>(i) * step];
        if (v == key) continue;
        out[i] = v & 0xFFFFFF;
        ++written;
    }
    return written;
}

#if defined(__SSE2__)
// Four destination pixels' sources: every `kStep`-th of 4 * kStep source pixels.
template <int kStep>
__m128i LoadGroup(const uint32_t* s) {
    const __m128i* from = reinterpret_cast<const __m128i*>(s);
    if constexpr (kStep == 1) {
        return _mm_loadu_si128(from);
    } else {  // the even pixels of eight
        __m128 a = _mm_castsi128_ps(_mm_loadu_si128(from));
        __m128 b = _mm_castsi128_ps(_mm_loadu_si128(from + 1));
        return _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    }
}

// A halved row's last four sources: the odd pixels of eight that start one pixel before the
// first of them, so the load ends on the row's last source pixel.
inline __m128i LoadLastHalved(const uint32_t* s) {
    const __m128i* from = reinterpret_cast<const __m128i*>(s - 1);
    __m128 a = _mm_castsi128_ps(_mm_loadu_si128(from));
    __m128 b = _mm_castsi128_ps(_mm_loadu_si128(from + 1));
    return _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Four pixels of a keyed row at `d` from the sources `v`: the source's pixel where it is not
// the key (a surface keeps 0x00RRGGBB, so it needs no mask), the destination's value `old`
// where it is (v ^ (v ^ old) is old). Adds minus one to a lane of `keyed` where the source
// holds the key (such a lane compares as all ones).
inline void StoreKeyed(uint32_t* d, __m128i v, __m128i old, __m128i keys, __m128i& keyed) {
    const __m128i skip = _mm_cmpeq_epi32(v, keys);
    const __m128i differs = _mm_and_si128(_mm_xor_si128(old, v), skip);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_xor_si128(v, differs));
    keyed = _mm_add_epi32(keyed, skip);
}

inline __m128i LoadFour(const uint32_t* d) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
}

// How many keys the lanes of `keyed` met (each holds minus its count).
inline uint64_t KeysIn(__m128i keyed) {
    const __m128i pairs = _mm_add_epi32(keyed, _mm_shuffle_epi32(keyed, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128i all = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint64_t>(-static_cast<int64_t>(_mm_cvtsi128_si32(all)));
}

// A block of keyed rows of at least four pixels (five halved), four at a time: groups from
// the row's start while each loads only source pixels the row reads (the row may end its
// surface), then one group that ends the row exactly and overlaps the one before. Where
// the source holds the key the destination's own value is written back, so writing a
// pixel twice changes nothing; the lanes written before are not counted again. `kFull`
// fixes the number of groups before the last for the common short rows (0: `full`).
template <int kStep, int kFull>
uint64_t CopyKeyedRows(uint32_t* out, size_t outStride, const uint32_t* in, size_t inStride, int n, int rows,
                       int full, uint32_t key) {
    if constexpr (kFull != 0) full = kFull;
    const int last = n - 4;                // the last group's first destination pixel
    const int repeated = 4 * full - last;  // of its lanes, those written before; 4: no last group
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    __m128i keyed = _mm_setzero_si128(), keyedLast = _mm_setzero_si128();
    for (int r = 0; r < rows; ++r, out += outStride, in += inStride) {
        // The destination under the last group, read before the groups before it store: the
        // lanes they share come out the same either way, and the read then waits on no store.
        const __m128i underLast = LoadFour(out + last);
#pragma GCC unroll 4
        for (int k = 0; k < full; ++k)
            StoreKeyed(out + 4 * k, LoadGroup<kStep>(in + 4 * kStep * k), LoadFour(out + 4 * k), keys, keyed);
        if (kStep == 1 && repeated == 4) continue;  // a halved row always has a last group
        __m128i v;
        if constexpr (kStep == 1)
            v = LoadGroup<1>(in + last);
        else
            v = LoadLastHalved(in + kStep * last);
        StoreKeyed(out + last, v, underLast, keys, keyedLast);
    }
    // Only the last group's lanes from `repeated` on are pixels no group wrote before.
    const __m128i fresh = _mm_cmpgt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(repeated - 1));
    const uint64_t keyPixels = KeysIn(_mm_add_epi32(keyed, _mm_and_si128(keyedLast, fresh)));
    return static_cast<uint64_t>(n) * static_cast<uint64_t>(rows) - keyPixels;
}

template <int kStep>
uint64_t CopyKeyedBlockFours(uint32_t* out, size_t outStride, const uint32_t* in, size_t inStride, int n,
                             int rows, uint32_t key) {
    const int full = kStep == 1 ? n / 4 : (n - 1) / 4;
    switch (full) {
        case 1:
            return CopyKeyedRows<kStep, 1>(out, outStride, in, inStride, n, rows, full, key);
        case 2:
            return CopyKeyedRows<kStep, 2>(out, outStride, in, inStride, n, rows, full, key);
        case 3:
            return CopyKeyedRows<kStep, 3>(out, outStride, in, inStride, n, rows, full, key);
        default:
            return CopyKeyedRows<kStep, 0>(out, outStride, in, inStride, n, rows, full, key);
    }
}

// The same eight pixels a group, for hosts with 256-bit instructions (Graphics::WideCopies).
// These functions are built for such hosts only and run only when the device found one.

// The even (kPick 2,0,2,0) or odd (3,1,3,1) pixels of the sixteen at `s`, in order: the
// shuffle picks them within each half (0 2 8 10 | 4 6 12 14), the permute orders the quarters.
template <int kPick>
[[gnu::target("avx2")]] inline __m256i Alternate(const uint32_t* s) {
    const __m256i* from = reinterpret_cast<const __m256i*>(s);
    const __m256 a = _mm256_castsi256_ps(_mm256_loadu_si256(from));
    const __m256 b = _mm256_castsi256_ps(_mm256_loadu_si256(from + 1));
    const __m256i picked = _mm256_castps_si256(_mm256_shuffle_ps(a, b, kPick));
    return _mm256_permute4x64_epi64(picked, _MM_SHUFFLE(3, 1, 2, 0));
}

// Eight destination pixels' sources: every `kStep`-th of 8 * kStep source pixels.
template <int kStep>
[[gnu::target("avx2")]] inline __m256i LoadEight(const uint32_t* s) {
    if constexpr (kStep == 1)
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    else
        return Alternate<_MM_SHUFFLE(2, 0, 2, 0)>(s);
}

// Eight pixels of a keyed row at `d`, as StoreKeyed stores four: the source's pixel where it
// is not the key, the destination's value `under` where it is (a blend: a masked store runs
// slowly on some hosts). Returns minus one in the lanes that hold the key.
[[gnu::target("avx2")]] inline __m256i StoreKeyedEight(uint32_t* d, __m256i v, __m256i under, __m256i keys) {
    const __m256i skip = _mm256_cmpeq_epi32(v, keys);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(v, under, skip));
    return skip;
}

[[gnu::target("avx2")]] inline __m256i LoadDestination(const uint32_t* d) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
}

// CopyKeyedRows eight pixels a group, for rows of at least eight pixels (nine halved): the
// groups from the row's start that load only source pixels the row reads, then one that
// ends the row exactly (a halved row's from one source pixel earlier, its odd pixels) and
// whose lanes already written are not counted again.
template <int kStep, int kFull>
[[gnu::target("avx2")]] uint64_t CopyKeyedRowsEights(uint32_t* out, size_t outStride, const uint32_t* in,
                                                     size_t inStride, int n, int rows, int full,
                                                     uint32_t key) {
    if constexpr (kFull != 0) full = kFull;
    const int last = n - 8;                // the last group's first destination pixel
    const int repeated = 8 * full - last;  // of its lanes, those written before; 8: no last group
    const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
    // Only the last group's lanes from `repeated` on are pixels no group wrote before.
    const __m256i fresh =
        _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(repeated - 1));
    __m256i keyed = _mm256_setzero_si256();  // minus the keys met, in each lane
    for (const uint32_t* end = in + inStride * static_cast<size_t>(rows); in != end;
         out += outStride, in += inStride) {
        // The destination under the last group, read before the groups before it store: the
        // lanes they share come out the same either way, and the read then waits on no store.
        const __m256i underLast = LoadDestination(out + last);
#pragma GCC unroll 4
        for (int k = 0; k < full; ++k) {
            uint32_t* d = out + 8 * k;
            const __m256i skip =
                StoreKeyedEight(d, LoadEight<kStep>(in + 8 * kStep * k), LoadDestination(d), keys);
            keyed = _mm256_add_epi32(keyed, skip);
        }
        if (kStep == 1 && repeated == 8) continue;  // a halved row always has a last group
        __m256i v;
        if constexpr (kStep == 1)
            v = LoadEight<1>(in + last);
        else
            v = Alternate<_MM_SHUFFLE(3, 1, 3, 1)>(in + kStep * last - 1);
        const __m256i skip = StoreKeyedEight(out + last, v, underLast, keys);
        keyed = _mm256_add_epi32(keyed, _mm256_and_si256(skip, fresh));
    }
    const uint64_t keyPixels =
        KeysIn(_mm_add_epi32(_mm256_extracti128_si256(keyed, 0), _mm256_extracti128_si256(keyed, 1)));
    return static_cast<uint64_t>(n) * static_cast<uint64_t>(rows) - keyPixels;
}

template <int kStep>
[[gnu::target("avx2")]] uint64_t CopyKeyedBlockEights(uint32_t* out, size_t outStride, const uint32_t* in,
                                                      size_t inStride, int n, int rows, uint32_t key) {
    const int full = kStep == 1 ? n / 8 : (n - 1) / 8;
    switch (full) {
        case 1:
            return CopyKeyedRowsEights<kStep, 1>(out, outStride, in, inStride, n, rows, full, key);
        case 2:
            return CopyKeyedRowsEights<kStep, 2>(out, outStride, in, inStride, n, rows, full, key);
        default:
            return CopyKeyedRowsEights<kStep, 0>(out, outStride, in, inStride, n, rows, full, key);
    }
}
#endif

// A block of rows as CopyKeyedBy copies one (a cursor over the screen, one to one or halved).
template <int kStep>
uint64_t CopyKeyedBlock(uint32_t* out, size_t outStride, const uint32_t* in, size_t inStride, int n, int rows,
                        uint32_t key, bool wide) {
#if defined(__SSE2__)
    if (wide && n >= (kStep == 1 ? 8 : 9))
        return CopyKeyedBlockEights<kStep>(out, outStride, in, inStride, n, rows, key);
    if (n >= (kStep == 1 ? 4 : 5))
        return CopyKeyedBlockFours<kStep>(out, outStride, in, inStride, n, rows, key);
#else
    static_cast<void>(wide);
#endif
    uint64_t written = 0;
    for (int r = 0; r < rows; ++r, out += outStride, in += inStride)
        written += CopyKeyedBy<kStep>(out, in, n, key);
    return written;
}

uint64_t CopyMapped(uint32_t* out, const uint32_t* in, const int* columns, int n) {
    for (int i = 0; i < n; ++i) out[i] = in[columns[i]] & 0xFFFFFF;
    return static_cast<uint64_t>(n);
}

uint64_t CopyMappedKeyed(uint32_t* out, const uint32_t* in, const int* columns, int n, uint32_t key) {
    uint64_t written = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t v = in[columns[i]];
        if (v == key) continue;
        out[i] = v & 0xFFFFFF;
        ++written;
    }
    return written;
}

// Rows of one length into another surface, each a head and a tail of fixed sizes that
// overlap in its middle, which the compiler makes a few moves.
template <int kHead, int kTail>
void CopyRowsAs(uint32_t* out, size_t outStride, const uint32_t* in, size_t inStride, int n, int rows) {
    const int tail = n - kTail;
    for (const uint32_t* end = in + inStride * static_cast<size_t>(rows); in != end;
         out += outStride, in += inStride) {
        std::memcpy(out, in, kHead * sizeof(uint32_t));
        std::memcpy(out + tail, in + tail, kTail * sizeof(uint32_t));
    }
}

#if defined(__SSE2__)
// CopyRowsAs with pieces of `kPieces` groups of eight pixels, each one 32-byte move.
template <int kPieces>
[[gnu::target("avx2")]] inline void CopyRowsAsEights(uint32_t* out, size_t outStride, const uint32_t* in,
                                                     size_t inStride, int n, int rows) {
    const int tail = n - 8 * kPieces;
    for (const uint32_t* end = in + inStride * static_cast<size_t>(rows); in != end;
         out += outStride, in += inStride) {
        // All loaded first: for all the compiler knows, the stores could change the source.
        __m256i head[kPieces], last[kPieces];
        for (int k = 0; k < kPieces; ++k) {
            head[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 8 * k));
            last[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + tail + 8 * k));
        }
        for (int k = 0; k < kPieces; ++k) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * k), head[k]);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + tail + 8 * k), last[k]);
        }
    }
}

// Rows of 9 to 32 pixels on hosts with 256-bit instructions (Graphics::WideCopies).
[[gnu::target("avx2")]] void CopyRowsEights(uint32_t* out, size_t outStride, const uint32_t* in,
                                            size_t inStride, int n, int rows) {
    if (n > 16)
        CopyRowsAsEights<2>(out, outStride, in, inStride, n, rows);
    else
        CopyRowsAsEights<1>(out, outStride, in, inStride, n, rows);
}
#endif

// The way to copy a row is chosen once for the block: short rows (a cursor's) by fixed-size
// pieces, long ones by memcpy.
[[gnu::always_inline]] inline void CopyRows(uint32_t* out, size_t outStride, const uint32_t* in,
                                            size_t inStride, int n, int rows, bool wide) {
#if defined(__SSE2__)
    if (wide && n > 8 && n <= 32) return CopyRowsEights(out, outStride, in, inStride, n, rows);
#else
    static_cast<void>(wide);
#endif
    if (n > 16) {
        for (int r = 0; r < rows; ++r, out += outStride, in += inStride)
            std::memcpy(out, in, static_cast<size_t>(n) * sizeof(uint32_t));
    } else if (n > 12) {
        CopyRowsAs<8, 8>(out, outStride, in, inStride, n, rows);
    } else if (n >= 8) {
        CopyRowsAs<8, 4>(out, outStride, in, inStride, n, rows);
    } else if (n >= 4) {
        CopyRowsAs<4, 4>(out, outStride, in, inStride, n, rows);
    } else if (n >= 2) {
        CopyRowsAs<2, 2>(out, outStride, in, inStride, n, rows);
    } else {
        for (int r = 0; r < rows; ++r, out += outStride, in += inStride) *out = *in;
    }
}

// A block of `rows` rows of `n` pixels, each row and each pixel a whole number of source
// rows and pixels further (`in` advances by `inStride` a row): the common copies of a
// cursor, one to one or halved, without the per-row work of the general loop.
uint64_t CopyBlock(uint32_t* out, size_t outStride, const uint32_t* in, size_t inStride, int step, int n,
                   int rows, const std::optional<uint32_t>& transparent, bool wide) {
    uint64_t written = 0;
    if (!transparent && step == 1) {
        CopyRows(out, outStride, in, inStride, n, rows, wide);
        return static_cast<uint64_t>(n) * static_cast<uint64_t>(rows);
    }
    if (!transparent) {
        for (int r = 0; r < rows; ++r, out += outStride, in += inStride)
            written += CopyStepped(out, in, step, n);
        return written;
    }
    const uint32_t key = *transparent;
    if (step == 1) return CopyKeyedBlock<1>(out, outStride, in, inStride, n, rows, key, wide);
    if (step == 2) return CopyKeyedBlock<2>(out, outStride, in, inStride, n, rows, key, wide);
    for (int r = 0; r < rows; ++r, out += outStride, in += inStride)
        written += CopySteppedKeyed(out, in, step, n, key);
    return written;
}

// The destination indices [first, end) of `count` whose source, from + step * i, lies on
// the source's [0, size).
inline void OnSource(int from, int step, int size, int count, int& first, int& end) {
    if (from >= 0 && from + static_cast<int64_t>(step) * (count - 1) < size) {  // all of it, as a cursor's
        first = 0;
        end = count;
        return;
    }
    if (step == 1) {
        first = std::max(0, -from);
        end = std::min(count, size - from);
        return;
    }
    first = from < 0 ? (-from + step - 1) / step : 0;
    end = size - from <= 0 ? 0 : std::min(count, (size - from + step - 1) / step);
}

// A colour copy whose columns and rows are `step` and `rowStep` source pixels apart, not
// mirrored: a cursor's save, restore and paint. `in` holds the source's pixels.
void CopyWholeSteps(Graphics& g, const TransferTarget& dst, const TransferSource& source, const uint32_t* in,
                    const Transfer& t, int step, int rowStep) {
    const int inWidth = source.surface->Width(), inHeight = source.surface->Height();
    const int sourceLeft = t.sx + source.origin.x, sourceTop = t.sy + source.origin.y;
    // Destination columns and rows from the transfer's corner whose source lies on its surface.
    int firstColumn, endColumn, firstRow, endRow;
    OnSource(sourceLeft, step, inWidth, t.width, firstColumn, endColumn);
    OnSource(sourceTop, rowStep, inHeight, t.height, firstRow, endRow);
    if (endColumn <= firstColumn || endRow <= firstRow) return;
    const int left = t.x + dst.origin.x, top = t.y + dst.origin.y;
    const RECT area{left + firstColumn, top + firstRow, left + endColumn, top + endRow};
    uint32_t* pixels = dst.surface->Pixels().data();
    const int outWidth = dst.surface->Width();
    uint64_t sourceRead = 0, written = 0;
    for (const RECT& clip : dst.clip) {
        const RECT d = Intersection(clip, area);
        if (IsEmptyRect(d)) continue;
        const int n = d.right - d.left, rows = d.bottom - d.top;
        const int i0 = d.left - left, j0 = d.top - top;
        uint32_t* row = pixels + static_cast<size_t>(d.top) * outWidth + d.left;
        const uint32_t* from = in + static_cast<size_t>(sourceTop + j0 * rowStep) * inWidth + sourceLeft +
                               static_cast<ptrdiff_t>(i0) * step;
        written += CopyBlock(row, static_cast<size_t>(outWidth), from, static_cast<size_t>(inWidth) * rowStep,
                             step, n, rows, t.transparent, g.WideCopies());
        sourceRead += static_cast<uint64_t>(n) * static_cast<uint64_t>(rows);
    }
    if (dst.screen) g.CountWritten(written);
    if (source.screen) g.CountRead(sourceRead);
}

}  // namespace

bool HostCopiesWide() {
#if defined(__SSE2__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool CopyWholeSurfaces(Graphics& g, Bitmap& out, bool outScreen, const Bitmap& from, bool fromScreen,
                       const Transfer& t) {
    if (t.rop != SRCCOPY || t.width <= 0 || t.height <= 0 || t.sw <= 0 || t.sh <= 0 || &from == &out ||
        out.Monochrome())
        return false;
    int step = 1, rowStep = 1;  // one to one, as a cursor's save and restore, needs no division
    if (t.sw != t.width || t.sh != t.height) {
        step = t.sw / t.width;
        rowStep = t.sh / t.height;
        if (step * t.width != t.sw || rowStep * t.height != t.sh) return false;
    }
    const int inWidth = from.Width(), outWidth = out.Width();
    // Destination columns and rows from the transfer's corner whose source lies on its surface,
    // then those that also lie on the destination's surface.
    int firstColumn, endColumn, firstRow, endRow;
    OnSource(t.sx, step, inWidth, t.width, firstColumn, endColumn);
    OnSource(t.sy, rowStep, from.Height(), t.height, firstRow, endRow);
    const int left = std::max(t.x + firstColumn, 0), right = std::min(t.x + endColumn, outWidth);
    const int top = std::max(t.y + firstRow, 0), bottom = std::min(t.y + endRow, out.Height());
    if (right <= left || bottom <= top) return true;
    const int n = right - left, rows = bottom - top;
    const int i0 = left - t.x, j0 = top - t.y;
    uint32_t* row = out.Pixels().data() + static_cast<size_t>(top) * outWidth + left;
    const uint32_t* in = from.Pixels().data() + static_cast<size_t>(t.sy + j0 * rowStep) * inWidth + t.sx +
                         static_cast<ptrdiff_t>(i0) * step;
    // A plain one-to-one block is copied here, inline: a cursor's save and restore.
    uint64_t written = static_cast<uint64_t>(n) * static_cast<uint64_t>(rows);
    if (step == 1 && !t.transparent)
        CopyRows(row, static_cast<size_t>(outWidth), in, static_cast<size_t>(inWidth), n, rows,
                 g.WideCopies());
    else
        written = CopyBlock(row, static_cast<size_t>(outWidth), in, static_cast<size_t>(inWidth) * rowStep,
                            step, n, rows, t.transparent, g.WideCopies());
    if (outScreen) g.CountWritten(written);
    if (fromScreen) g.CountRead(static_cast<uint64_t>(n) * static_cast<uint64_t>(rows));
    return true;
}

namespace {

// Every other transfer: stretches by odd factors, mirrors, raster operations that combine,
// monochrome destinations. Out of line, so the common copy above keeps a small frame.
[[gnu::noinline]] void RunGeneral(Graphics& g, const TransferTarget& dst, const TransferSource& source,
                                  Transfer t) {
    bool flipX = false, flipY = false;
    if (t.width < 0) t.x += t.width, t.width = -t.width, flipX = !flipX;
    if (t.height < 0) t.y += t.height, t.height = -t.height, flipY = !flipY;
    if (t.sw < 0) t.sx += t.sw, t.sw = -t.sw, flipX = !flipX;
    if (t.sh < 0) t.sy += t.sh, t.sh = -t.sh, flipY = !flipY;
    if (t.width == 0 || t.height == 0) return;
    if (UsesSource(t.rop) && (!source.surface || t.sw == 0 || t.sh == 0)) return;
    if (UsesPattern(t.rop) && !t.pattern) return;  // the hollow brush paints nothing
    const bool withSource = UsesSource(t.rop) && source.surface;
    Bitmap& out = *dst.surface;
    // A copy within one surface reads what was there before the call.
    std::vector<uint32_t> snapshot;
    const uint32_t* in = nullptr;
    int inWidth = 0, inHeight = 0;
    if (withSource) {
        inWidth = source.surface->Width();
        inHeight = source.surface->Height();
        if (source.surface == &out) {
            snapshot = out.Pixels();
            in = snapshot.data();
        } else {
            in = source.surface->Pixels().data();
        }
    }
    const bool readsDst = UsesDestination(t.rop);
    // A colour copy needs neither the destination nor the monochrome fit, only the source.
    const bool colourCopy = withSource && t.rop == SRCCOPY && !out.Monochrome();
    const int left = t.x + dst.origin.x, top = t.y + dst.origin.y;
    uint64_t sourceRead = 0, destRead = 0, written = 0;
    const uint32_t pattern = t.pattern.value_or(0);
    uint32_t* pixels = out.Pixels().data();
    const int outWidth = out.Width();

    // Where each destination column reads: a whole number of source pixels further for each
    // column (`step`: one to one, halving ...), or else a column map worked out once for the
    // transfer. Columns read in order, so those whose source lies on its surface are one run,
    // [firstColumn, endColumn) in destination columns from `left`.
    constexpr int kInlineColumns = 1024;
    int inlineColumns[kInlineColumns];
    std::vector<int> wideColumns;
    const int* columns = nullptr;
    int step = 0;
    int firstColumn = 0, endColumn = t.width;
    const int sourceLeft = t.sx + source.origin.x;
    if (withSource) {
        if (!flipX && t.sw % t.width == 0) {
            step = t.sw / t.width;
            // sourceLeft + step * i within [0, inWidth)
            if (sourceLeft < 0) firstColumn = (-sourceLeft + step - 1) / step;
            endColumn = inWidth - sourceLeft <= 0 ? 0 : (inWidth - sourceLeft + step - 1) / step;
            endColumn = std::min(endColumn, t.width);
        } else {
            int* map = inlineColumns;
            if (t.width > kInlineColumns) {
                wideColumns.resize(static_cast<size_t>(t.width));
                map = wideColumns.data();
            }
            firstColumn = t.width;
            endColumn = 0;
            for (int i = 0; i < t.width; ++i) {
                int ii = flipX ? t.width - 1 - i : i;
                int sx = sourceLeft + static_cast<int>(static_cast<int64_t>(ii) * t.sw / t.width);
                map[i] = sx;
                if (sx >= 0 && sx < inWidth) {
                    firstColumn = std::min(firstColumn, i);
                    endColumn = i + 1;
                }
            }
            columns = map;
        }
        if (endColumn <= firstColumn) return;
    }
    const bool oneToOneRows = !flipY && t.sh == t.height;
    const int sourceTop = t.sy + source.origin.y;
    if (colourCopy && !columns && !flipY && t.sh % t.height == 0) {  // within one surface, or mirrored twice
        CopyWholeSteps(g, dst, source, in, t, step, t.sh / t.height);
        return;
    }

    for (const RECT& clip : dst.clip) {
        RECT d = Intersection(clip, RECT{left + firstColumn, top, left + endColumn, top + t.height});
        if (IsEmptyRect(d)) continue;
        if (withSource && oneToOneRows) {  // rows whose source lies on its surface
            d.top = std::max<LONG>(d.top, top - sourceTop);
            d.bottom = std::min<LONG>(d.bottom, top - sourceTop + inHeight);
        }
        const int n = d.right - d.left;
        const int i0 = d.left - left;  // the first destination column, from `left`
        for (int py = d.top; py < d.bottom; ++py) {
            const int j = py - top;
            uint32_t* row = pixels + static_cast<size_t>(py) * outWidth + d.left;
            if (!withSource) {
                for (int px = 0; px < n; ++px) {
                    uint32_t dv = 0;
                    if (readsDst) {
                        dv = row[px];
                        ++destRead;
                    }
                    row[px] = out.Fit(Apply(t.rop, 0, dv, pattern));
                }
                written += static_cast<uint64_t>(n);
                continue;
            }
            int sy = sourceTop + j;
            if (!oneToOneRows) {
                int jj = flipY ? t.height - 1 - j : j;
                sy = sourceTop + static_cast<int>(static_cast<int64_t>(jj) * t.sh / t.height);
                if (sy < 0 || sy >= inHeight) continue;
            }
            const uint32_t* sourceRow = in + static_cast<size_t>(sy) * inWidth;
            if (colourCopy) {
                uint64_t rowWritten = 0;
                if (columns) {
                    rowWritten = t.transparent
                                     ? CopyMappedKeyed(row, sourceRow, columns + i0, n, *t.transparent)
                                     : CopyMapped(row, sourceRow, columns + i0, n);
                } else {
                    const uint32_t* from = sourceRow + sourceLeft + static_cast<ptrdiff_t>(i0) * step;
                    rowWritten = t.transparent ? CopySteppedKeyed(row, from, step, n, *t.transparent)
                                               : CopyStepped(row, from, step, n);
                }
                sourceRead += static_cast<uint64_t>(n);
                written += rowWritten;
                continue;
            }
            for (int px = 0; px < n; ++px) {
                int i = i0 + px;
                uint32_t s = sourceRow[columns ? columns[i] : sourceLeft + i * step];
                ++sourceRead;
                if (t.transparent && s == *t.transparent) continue;
                uint32_t dv = 0;
                if (readsDst) {
                    dv = row[px];
                    ++destRead;
                }
                row[px] = out.Fit(Apply(t.rop, s, dv, pattern));
                ++written;
            }
        }
    }
    if (dst.screen) {
        g.CountWritten(written);
        g.CountRead(destRead);
    }
    if (source.screen) g.CountRead(sourceRead);
}

}  // namespace

void RunTransfer(Graphics& g, const TransferTarget& dst, const TransferSource& source, const Transfer& t) {
    // The common copy first: unmirrored, from another surface (a copy within one needs the
    // snapshot the general path takes), each pixel a whole number of source pixels on.
    if (t.rop == SRCCOPY && t.width > 0 && t.height > 0 && t.sw > 0 && t.sh > 0 && source.surface &&
        source.surface != dst.surface && !dst.surface->Monochrome()) {
        int step = 1, rowStep = 1;  // one to one needs no division
        if (t.sw != t.width || t.sh != t.height) {
            step = t.sw / t.width;
            rowStep = t.sh / t.height;
        }
        if (step * t.width == t.sw && rowStep * t.height == t.sh) {
            CopyWholeSteps(g, dst, source, source.surface->Pixels().data(), t, step, rowStep);
            return;
        }
    }
    RunGeneral(g, dst, source, t);
}

}  // namespace ce
