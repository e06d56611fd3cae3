#include "edf/pyrfuser.h"

#include "edf/edfbufferpool.h"
#include "edf/edfrows.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KV_SSE2 1
#endif

namespace {

// Buffers of the last series kept for the next one up to this size: first
// touches of fresh memory are slow, and a series restarts at the same size.
constexpr size_t kMaxSpareBytes = size_t(256) << 20;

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
        const __m128 take = _mm_cmpgt_ps(_mm_sub_ps(_mm_and_ps(v, absMask), _mm_and_ps(s, absMask)), zero);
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
    m_buf = takeSpare(size);
    if (m_buf)
        return;
    m_buf.reset(new Buffers(size));
}

void CPyrFuser::reset(const cv::Mat& first)
{
    CV_Assert(!first.empty() && first.type() == CV_8UC3);
    m_started = false;
    allocate(first.size());
    m_size = first.size();
    buildGauss(first);
    Pyramid& stored = m_buf->stored;
    forEachDetail([&](int i, int y, const float* g, const float* u, int n) {
        float* d = stored[i].ptr<float>(y);
        for (int k = 0; k < n; ++k)
            d[k] = g[k] - u[k];
    });
    m_buf->gauss[kLevels - 1].copyTo(stored[kLevels - 1]);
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

void CPyrFuser::buildGauss(const cv::Mat& frame)
{
    Pyramid& g = m_buf->gauss;
    const int n = frame.cols * kChannels;
    const float scale = 1.0f / 255.0f;
    edfParallelRows(frame.rows, n, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uchar* s = frame.ptr<uchar>(y);
            float* d = g[0].ptr<float>(y);
            for (int k = 0; k < n; ++k)
                d[k] = s[k] * scale;
        }
    });
    for (int i = 0; i + 1 < kLevels; ++i)
        cv::pyrDown(g[i], g[i + 1], g[i + 1].size(), cv::BORDER_REFLECT_101);
}

template<class RowBody>
void CPyrFuser::forEachDetail(const RowBody& rowBody)
{
    Pyramid& g = m_buf->gauss;
    for (int i = 0; i + 1 < kLevels; ++i) {
        cv::Mat up = levelView(m_buf->up, g[i].size());
        cv::pyrUp(g[i + 1], up, g[i].size(), cv::BORDER_REFLECT_101);
        const int n = g[i].cols * kChannels;
        edfParallelRows(g[i].rows, n, [&](int first, int end) {
            for (int y = first; y < end; ++y)
                rowBody(i, y, g[i].ptr<float>(y), up.ptr<float>(y), n);
        });
    }
}

void CPyrFuser::fuse(const cv::Mat& frame, cv::Mat& out)
{
    checkSeries(frame);
    Pyramid& stored = m_buf->stored;
    if (m_mode == eEdfPyramidMax) {
        buildGauss(frame);
        forEachDetail([&](int i, int y, const float* g, const float* u, int n) {
            mergeMax(g, u, stored[i].ptr<float>(y), n);
        });
        const cv::Mat& residual = m_buf->gauss[kLevels - 1];
        mergeMax(residual.ptr<float>(), nullptr, stored[kLevels - 1].ptr<float>(), int(residual.total()) * kChannels);
    } else {
        fuseWeighted(frame);
    }
    collapseStored(out);
}

void CPyrFuser::fuseWeighted(const cv::Mat& frame)
{
    // Grey image: the channel mean, rounded. The grey buffers, made anew
    // for each series, come from the frame buffer pool.
    CEdfBufferPool::use(m_grey);
    CEdfBufferPool::use(m_greyUpTmp);
    m_greyPyr.resize(kLevels);
    for (cv::Mat& level : m_greyPyr)
        CEdfBufferPool::use(level);
    m_grey.create(frame.size(), CV_8UC1);
    edfParallelRows(frame.rows, frame.cols, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uchar* s = frame.ptr<uchar>(y);
            uchar* d = m_grey.ptr<uchar>(y);
            for (int x = 0; x < frame.cols; ++x, s += 3)
                d[x] = uchar((2 * (s[0] + s[1] + s[2]) + kChannels) / (2 * kChannels));
        }
    });
    buildPyramid(m_grey, 0, m_greyPyr, m_greyUpTmp);
    buildGauss(frame);
    Pyramid& stored = m_buf->stored;
    // Each stored pixel moves towards the new one by the share of the grey
    // detail in the grey detail plus the mean stored magnitude (taken
    // before the pixel changes).
    const float inv = 1.0f / kChannels;
    const auto blend = [&](int i, int y, const float* g, const float* u, int n) {
        const float* grey = m_greyPyr[i].ptr<float>(y);
        float* d = stored[i].ptr<float>(y);
        for (int k = 0, x = 0; k < n; k += kChannels, ++x) {
            const float m = (std::fabs(d[k]) + std::fabs(d[k + 1]) + std::fabs(d[k + 2])) * inv;
            const float ag = std::fabs(grey[x]);
            const float wt = ag / (ag + std::fabs(m) + FLT_MIN);
            for (int c = 0; c < kChannels; ++c) {
                const float v = u ? g[k + c] - u[k + c] : g[k + c];
                d[k + c] = d[k + c] * (1.0f - wt) + v * wt;
            }
        }
    };
    forEachDetail(blend);
    const cv::Mat& residual = m_buf->gauss[kLevels - 1];
    for (int y = 0; y < residual.rows; ++y)
        blend(kLevels - 1, y, residual.ptr<float>(y), nullptr, residual.cols * kChannels);
}

void CPyrFuser::collapseStored(cv::Mat& out)
{
    const Pyramid& p = m_buf->stored;
    Pyramid& w = m_buf->gauss;
    p[kLevels - 1].copyTo(w[kLevels - 1]);
    for (int i = kLevels - 2; i >= 1; --i) {
        cv::pyrUp(w[i + 1], w[i], p[i].size(), cv::BORDER_REFLECT_101);
        const int n = p[i].cols * kChannels;
        edfParallelRows(p[i].rows, n, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                float* d = w[i].ptr<float>(y);
                const float* s = p[i].ptr<float>(y);
                for (int k = 0; k < n; ++k)
                    d[k] += s[k];
            }
        });
    }
    cv::Mat up = levelView(m_buf->up, p[0].size());
    cv::pyrUp(w[1], up, p[0].size(), cv::BORDER_REFLECT_101);
    out.create(p[0].size(), CV_8UC3);
    const int n = p[0].cols * kChannels;
    edfParallelRows(p[0].rows, n, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            finishRow(up.ptr<float>(y), p[0].ptr<float>(y), out.ptr<uchar>(y), n);
    });
}
