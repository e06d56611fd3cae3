/*
 * Fuses a series of 8-bit colour frames into one image through Laplacian pyramids. reset() writes
 * the first frame's pyramid over the stored one; each fuse() then merges a further frame into it
 * and rebuilds the whole image, so a call depends on those before it. Both go through runPasses():
 * Gaussian levels first, then the coarsest level, then the finer ones in turn, with merge and
 * collapse done together in bands of rows. Buffers can outlive their fuser in a single spare slot,
 * which all fusers of the process share behind a mutex.
 */
#include "edf/pyrfuser.h"

#include "edf/edfbandpyr.h"
#include "edf/edfbufferpool.h"
#include "edf/edfpyrrows.h"
#include "edf/edfrows.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KV_SSE2 1
#endif

namespace {

// Buffers of the last series kept for the next one up to this size: first
// touches of fresh memory are slow, and a series restarts at the same size.
constexpr size_t kMaxSpareBytes = size_t(256) << 20;

// Keeps, value by value, the new or the stored coefficient, whichever has the larger magnitude,
// with its sign: 0.2 stored against -0.3 new becomes -0.3. Without Expanded, g is the coefficient
// itself and u is not read, so it may be null.
template<bool Expanded>
void mergeMaxRun(const float* g, const float* u, float* d, int n)
{
    int k = 0;
#ifdef KV_SSE2
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 zero = _mm_setzero_ps();
    for (; k + 4 <= n; k += 4) {
        __m128 v = _mm_loadu_ps(g + k);
        if (Expanded)
            v = _mm_sub_ps(v, _mm_loadu_ps(u + k));
        const __m128 s = _mm_loadu_ps(d + k);
        // The test has the same form as the scalar one below, so a value is judged alike in a
        // vector step and in the tail. A NaN on either side fails it and leaves the stored value.
        const __m128 take = _mm_cmpgt_ps(_mm_sub_ps(_mm_and_ps(v, absMask), _mm_and_ps(s, absMask)), zero);
        // Most stored coefficients stay: memory that is not written is not
        // written back either.
        if (_mm_movemask_ps(take) != 0)
            _mm_storeu_ps(d + k, _mm_or_ps(_mm_and_ps(take, v), _mm_andnot_ps(take, s)));
    }
#endif
    for (; k < n; ++k) {
        const float v = Expanded ? g[k] - u[k] : g[k];
        // A tie keeps the stored coefficient.
        if (std::fabs(v) - std::fabs(d[k]) > 0.0f)
            d[k] = v;
    }
}

// One row of the collapse's last step: (u + p) scaled to 0..255, rounded
// to the nearest (ties to even) and saturated, as convertTo does.
void finishRow(const float* u, const float* p, uchar* out, int n)
{
    int k = 0;
#ifdef KV_SSE2
    const __m128 s = _mm_set1_ps(255.0f);
    for (; k + 16 <= n; k += 16) {
        __m128i q[4];
        for (int j = 0; j < 4; ++j) {
            const __m128 t = _mm_add_ps(_mm_loadu_ps(u + k + 4 * j), _mm_loadu_ps(p + k + 4 * j));
            q[j] = _mm_cvtps_epi32(_mm_mul_ps(t, s));
        }
        // Packing saturates twice, to signed 16 bits and then to 0..255: a sum of 1.2 gives 306
        // and ends as 255, one of -0.2 gives -51 and ends as 0.
        const __m128i lo = _mm_packs_epi32(q[0], q[1]);
        const __m128i hi = _mm_packs_epi32(q[2], q[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; k < n; ++k)
        out[k] = cv::saturate_cast<uchar>((u[k] + p[k]) * 255.0f);
}

} // namespace

std::mutex CPyrFuser::s_spareMutex;
std::unique_ptr<CPyrFuser::Buffers> CPyrFuser::s_spare;

CPyrFuser::CPyrFuser(int mode)
    : m_mode(eEdfMode(mode))
{
    // eEdfFocusStack is a valid eEdfMode but no pyramid mode, so it throws here as well.
    if (mode != eEdfPyramidMax && mode != eEdfPyramidWeighted)
        throw std::invalid_argument("pyramid fusion mode must be 0 or 1");
}

CPyrFuser::~CPyrFuser()
{
    keepSpare(std::move(m_buf));
}

std::unique_ptr<CPyrFuser::Buffers> CPyrFuser::takeSpare(cv::Size size)
{
    std::lock_guard<std::mutex> lock(s_spareMutex);
    // Moving the set out leaves the slot empty, so two fusers never work on the same one. A spare
    // of another size stays in the slot.
    if (s_spare && s_spare->size == size)
        return std::move(s_spare);
    return nullptr;
}

void CPyrFuser::keepSpare(std::unique_ptr<Buffers> buffers)
{
    if (!buffers || buffers->bytes > kMaxSpareBytes)
        return;
    std::lock_guard<std::mutex> lock(s_spareMutex);
    s_spare = std::move(buffers);
}

void CPyrFuser::dropSpare()
{
    // Declared before the lock so that it is destroyed after it: the memory is freed with the
    // mutex already released.
    std::unique_ptr<Buffers> spare;
    std::lock_guard<std::mutex> lock(s_spareMutex);
    spare = std::move(s_spare);
}

bool CPyrFuser::hasSpare()
{
    std::lock_guard<std::mutex> lock(s_spareMutex);
    return bool(s_spare);
}

void CPyrFuser::mergeMax(const float* g, const float* u, float* stored, int n)
{
    if (u)
        mergeMaxRun<true>(g, u, stored, n);
    else
        mergeMaxRun<false>(g, u, stored, n);
}

void CPyrFuser::allocate(cv::Size size)
{
    if (m_buf && m_buf->size == size)
        return;
    // The assignment frees a set of another size even when no spare is found, so old and new
    // buffers are not held together while the new ones are allocated.
    m_buf = takeSpare(size);
    if (m_buf)
        return;
    m_buf.reset(new Buffers(size));
}

void CPyrFuser::reset(const cv::Mat& first)
{
    CV_Assert(!first.empty() && first.type() == CV_8UC3);
    // Stays false if anything below throws, so fuse() refuses frames until a reset succeeds. The
    // start pass overwrites the stored levels, so what a reused set still holds does not matter.
    m_started = false;
    allocate(first.size());
    m_size = first.size();
    runPasses(first, Pass::eStart, nullptr);
    m_started = true;
}

void CPyrFuser::checkSeries(const cv::Mat& frame) const
{
    if (!m_started)
        CV_Error(cv::Error::StsBadArg, "pyramid fusion without a series start");
    if (frame.type() != CV_8UC3)
        CV_Error(cv::Error::StsUnsupportedFormat, "pyramid fusion needs 8-bit 3-channel frames");
    if (frame.size() != m_size)
        CV_Error(cv::Error::StsUnmatchedSizes, "frame size differs from the series");
}

void CPyrFuser::fuse(const cv::Mat& frame, cv::Mat& out)
{
    // Checked before anything is written: a refused frame throws and leaves the stored pyramid and
    // out as they were.
    checkSeries(frame);
    out.create(frame.size(), CV_8UC3);
    runPasses(frame, m_mode == eEdfPyramidMax ? Pass::eMax : Pass::eWeighted, &out);
}

namespace {

const float kScale = 1.0f / 255.0f;

// A frame row scaled to 0..1 (n values).
void scaleRow(const uchar* s, float* d, int n)
{
    int k = 0;
#ifdef KV_SSE2
    const __m128 scale = _mm_set1_ps(kScale);
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= n; k += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i lo = _mm_unpacklo_epi8(b, zero);
        const __m128i hi = _mm_unpackhi_epi8(b, zero);
        _mm_storeu_ps(d + k, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)), scale));
        _mm_storeu_ps(d + k + 4, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)), scale));
        _mm_storeu_ps(d + k + 8, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)), scale));
        _mm_storeu_ps(d + k + 12, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)), scale));
    }
#endif
    for (; k < n; ++k)
        d[k] = s[k] * kScale;
}

// The grey value of a frame row: the channel mean, rounded.
uchar greyPixel(const uchar* s)
{
    // Adding half the divisor rounds to the nearest in integers: 10, 11, 11 gives (64 + 3) / 6 =
    // 11, and 10, 10, 11 gives (62 + 3) / 6 = 10.
    return uchar((2 * (s[0] + s[1] + s[2]) + CPyrFuser::kChannels) / (2 * CPyrFuser::kChannels));
}

void greyRow(const uchar* s, float* d, int width)
{
    for (int x = 0; x < width; ++x, s += 3)
        d[x] = greyPixel(s) * kScale;
}

// eEdfPyramidWeighted's merge of one row: each stored pixel moves towards
// the new one by the share of the grey detail in the grey detail plus the
// mean stored magnitude (taken before the pixel changes). u null: the new
// coefficients are g itself (the residual); likewise gu for the grey row.
void blendRow(const float* g, const float* u, const float* grey, const float* gu, float* d, int width)
{
    const int c3 = CPyrFuser::kChannels;
    const float inv = 1.0f / c3;
    for (int x = 0, k = 0; x < width; ++x, k += c3) {
        const float m = (std::fabs(d[k]) + std::fabs(d[k + 1]) + std::fabs(d[k + 2])) * inv;
        const float gd = gu ? grey[x] - gu[x] : grey[x];
        const float ag = std::fabs(gd);
        // With stored values 0.1, -0.2, 0.3 the mean magnitude is 0.2; a grey detail of 0.6 then
        // gives a weight of 0.75, and a new 0.5 moves the 0.1 to 0.4. FLT_MIN keeps the divisor
        // above zero where both terms are zero, which gives weight 0 and no change.
        const float wt = ag / (ag + std::fabs(m) + FLT_MIN);
        for (int c = 0; c < c3; ++c) {
            const float v = u ? g[k + c] - u[k + c] : g[k + c];
            d[k + c] = d[k + c] * (1.0f - wt) + v * wt;
        }
    }
}

void addRow(const float* a, const float* b, float* d, int n)
{
    int k = 0;
#ifdef KV_SSE2
    for (; k + 4 <= n; k += 4)
        _mm_storeu_ps(d + k, _mm_add_ps(_mm_loadu_ps(a + k), _mm_loadu_ps(b + k)));
#endif
    for (; k < n; ++k)
        d[k] = a[k] + b[k];
}

void subtractRow(const float* a, const float* b, float* d, int n)
{
    int k = 0;
#ifdef KV_SSE2
    for (; k + 4 <= n; k += 4)
        _mm_storeu_ps(d + k, _mm_sub_ps(_mm_loadu_ps(a + k), _mm_loadu_ps(b + k)));
#endif
    for (; k < n; ++k)
        d[k] = a[k] - b[k];
}

} // namespace

namespace {

// Chunks of a row that the level passes take at a time, in whole pixels
// and whole vector steps: their values stay in the first-level cache.
constexpr int kChunk = 768;

float* scratchFloats(CEdfBandPyr::Slot slot, size_t n)
{
    // Bands running at once ask for the same slots, so this relies on scratch() giving each thread
    // its own memory. Objects in use together in one band need different slots.
    return CEdfBandPyr::scratch(slot, 1, int(n), CV_32F).ptr<float>();
}

} // namespace

// Fills levels 1 and up. Level 0 is not stored as floats: levelPass() scales it again from the
// frame.
void CPyrFuser::buildGauss(const cv::Mat& frame, bool grey)
{
    Pyramid& g = m_buf->gauss;
    if (grey) {
        m_greyGauss.resize(kLevels);
        cv::Size s = frame.size();
        for (int i = 1; i < kLevels; ++i) {
            // Halves are rounded up, as pyrDown does by default, so 75 becomes 38. create() keeps
            // a matrix that already has this size and type.
            s = cv::Size((s.width + 1) / 2, (s.height + 1) / 2);
            CEdfBufferPool::use(m_greyGauss[i]);
            m_greyGauss[i].create(s, CV_32FC1);
        }
    }
    // Level 1 from the frame's rows, scaled to 0..1 as they are read.
    const int w = frame.cols;
    // Down keeps a reference to this callable, so it must outlive the bands. They may call it at
    // the same time; it only reads the frame and writes the buffer it is given.
    const auto colourRow = [&](int y, float* buffer) {
        scaleRow(frame.ptr<uchar>(y), buffer, w * kChannels);
        return static_cast<const float*>(buffer);
    };
    const auto greyRowOf = [&](int y, float* buffer) {
        greyRow(frame.ptr<uchar>(y), buffer, w);
        return static_cast<const float*>(buffer);
    };
    using ColourDown = CEdfPyrRows::Down<decltype(colourRow)>;
    using GreyDown = CEdfPyrRows::Down<decltype(greyRowOf)>;
    const size_t colourFloats = ColourDown::scratchFloats(frame.size(), kChannels);
    const size_t greyFloats = GreyDown::scratchFloats(frame.size(), 1);
    edfForBands(EdfBands(g[1].rows, CEdfPyrRows::bandRows(g[1].rows)), 2 * w * kChannels, [&](int first, int end) {
        ColourDown colour(frame.size(), kChannels, colourRow, scratchFloats(CEdfBandPyr::eWindowFirst, colourFloats));
        // Constructed even when grey is false, but then without scratch memory, so row() must not
        // be called on it.
        GreyDown mono(frame.size(), 1, greyRowOf, grey ? scratchFloats(CEdfBandPyr::eWindowSecond, greyFloats) : nullptr);
        for (int y = first; y < end; ++y) {
            // Output row 10 needs source rows 18 to 22 and row 11 needs 20 to 24, so the ring
            // carries three over and only two are reduced anew.
            colour.row(y, g[1].ptr<float>(y));
            if (grey)
                mono.row(y, m_greyGauss[1].ptr<float>(y));
        }
    });
    for (int i = 2; i < kLevels; ++i) {
        CEdfPyrRows::reduceLevel(g[i - 1], g[i]);
        if (grey)
            CEdfPyrRows::reduceLevel(m_greyGauss[i - 1], m_greyGauss[i]);
    }
}

void CPyrFuser::runPasses(const cv::Mat& frame, Pass pass, cv::Mat* out)
{
    // The order matters: a level reads the next coarser Gaussian level and, for the collapse, the
    // next coarser collapsed level, so both must be finished before it starts.
    buildGauss(frame, pass == Pass::eWeighted);
    residualPass(pass);
    for (int i = kLevels - 2; i >= 0; --i)
        levelPass(i, frame, pass, out);
}

void CPyrFuser::residualPass(Pass pass)
{
    const cv::Mat& g = m_buf->gauss[kLevels - 1];
    cv::Mat& d = m_buf->stored[kLevels - 1];
    const int n = g.cols * kChannels;
    for (int y = 0; y < g.rows; ++y) {
        const float* gr = g.ptr<float>(y);
        float* dr = d.ptr<float>(y);
        switch (pass) {
        case Pass::eStart:
            std::copy(gr, gr + n, dr);
            break;
        // Gaussian values are never negative, so the larger magnitude here is simply the brighter
        // value.
        case Pass::eMax:
            mergeMax(gr, nullptr, dr, n);
            break;
        case Pass::eWeighted:
            blendRow(gr, nullptr, m_greyGauss[kLevels - 1].ptr<float>(y), nullptr, dr, g.cols);
            break;
        }
    }
}

void CPyrFuser::levelPass(int level, const cv::Mat& frame, Pass pass, cv::Mat* out)
{
    const Pyramid& g = m_buf->gauss;
    const Pyramid& w = m_buf->collapsed;
    cv::Mat& d = m_buf->stored[level];
    const cv::Size size = d.size();
    const int n = size.width * kChannels;
    const bool collapse = pass != Pass::eStart;
    const bool weighted = pass == Pass::eWeighted;
    using Up = CEdfPyrRows::Up;
    using P = CEdfBandPyr;
    const size_t upFloats = Up::scratchFloats(g[level + 1]);
    const size_t greyFloats = weighted ? Up::scratchFloats(m_greyGauss[level + 1]) : 0;
    // Each row in chunks: the expanded next Gaussian level gives the new
    // detail, which merges into the stored level; the expanded next level of
    // the collapse plus the merged level give this level of the collapse.
    // The finest level's Gaussian rows come from the frame.
    edfForBands(EdfBands(size.height, CEdfPyrRows::bandRows(size.height)), 4 * n, [&](int first, int end) {
        Up up(g[level + 1], size, scratchFloats(P::eUpFirst, upFloats));
        Up upCollapse(w[level + 1], size, scratchFloats(P::eUpSecond, upFloats));
        std::unique_ptr<Up> upGrey;
        if (weighted)
            upGrey.reset(new Up(m_greyGauss[level + 1], size, scratchFloats(P::eUpThird, greyFloats)));
        float expanded[kChunk];
        float collapsed[kChunk];
        float fine[kChunk];
        float greyFine[kChunk / kChannels];
        float greyExpanded[kChunk / kChannels];
        for (int y = first; y < end; ++y) {
            up.select(y);
            if (collapse)
                upCollapse.select(y);
            if (weighted)
                upGrey->select(y);
            const uchar* s = level == 0 ? frame.ptr<uchar>(y) : nullptr;
            float* dr = d.ptr<float>(y);
            // A row of 1000 pixels has 3000 values, taken as 768, 768, 768 and 696, or 256, 256,
            // 256 and 232 pixels. kChunk must stay a multiple of kChannels, or x0 and pixels below
            // would split a pixel.
            for (int k0 = 0; k0 < n; k0 += kChunk) {
                const int len = std::min(kChunk, n - k0);
                up.get(k0, k0 + len, expanded);
                const float* gr = fine;
                if (level == 0)
                    scaleRow(s + k0, fine, len);
                else
                    gr = g[level].ptr<float>(y) + k0;
                switch (pass) {
                case Pass::eStart:
                    subtractRow(gr, expanded, dr + k0, len);
                    break;
                case Pass::eMax:
                    mergeMax(gr, expanded, dr + k0, len);
                    break;
                case Pass::eWeighted: {
                    const int x0 = k0 / kChannels;
                    const int pixels = len / kChannels;
                    const float* grey = greyFine;
                    if (level == 0)
                        greyRow(s + k0, greyFine, pixels);
                    else
                        grey = m_greyGauss[level].ptr<float>(y) + x0;
                    upGrey->get(x0, x0 + pixels, greyExpanded);
                    blendRow(gr, expanded, grey, greyExpanded, dr + k0, pixels);
                    break;
                }
                }
                if (!collapse)
                    continue;
                // The merge above must come first, as dr is read here with this frame's detail
                // already in it.
                upCollapse.get(k0, k0 + len, collapsed);
                // The finest level goes straight to 8 bits: an expanded 0.5 plus a detail of 0.1
                // gives 0.6 * 255 = 153. Coarser levels stay float for the next finer pass to
                // expand.
                if (level == 0)
                    finishRow(collapsed, dr + k0, out->ptr<uchar>(y) + k0, len);
                else
                    addRow(collapsed, dr + k0, m_buf->collapsed[level].ptr<float>(y) + k0, len);
            }
        }
    });
}
