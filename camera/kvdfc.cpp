/*
 * Builds a dark frame by summing raw frames and dividing by their number, then uses it to correct
 * live frames in place. startCapture sizes the sums, addFrame fills them, and finish averages them
 * and hands the result to setDarkFrame, which also lists the hot pixels. A non-empty m_sums is
 * what marks a running capture, and m_width and m_height describe both the sums and the dark
 * frame.
 */
#include "camera/kvdfc.h"
#include "base/pixelhelpers.h"

#include <new>

namespace {

// Each product is rounded down on its own, so white gives 76 + 149 + 29 = 254, not 255.
struct LumaTables
{
    int l0[256], l1[256], l2[256];
    LumaTables()
    {
        for (int i = 0; i < 256; ++i) {
            l0[i] = int(i * 0.299);
            l1[i] = int(i * 0.587);
            l2[i] = int(i * 0.114);
        }
    }
};

const LumaTables& luma()
{
    static const LumaTables t;
    return t;
}

} // namespace

KvDfc::StartResult KvDfc::startCapture(int width, int height, int frames, Callback callback, void* context)
{
    // Stored before the running check, so the press that ends a capture also receives its result
    // through the callback it passed.
    m_callback = callback;
    m_context = context;
    if (!m_sums.empty()) {
        // A second press finishes the running capture with what it has.
        finish();
        return Finished;
    }
    if (width <= 0 || height <= 0 || frames <= 0)
        return Refused;
    if (width != m_width || height != m_height) {
        // A dark frame of another size cannot correct these frames.
        m_dark.clear();
        m_hot.clear();
    }
    m_width = width;
    m_height = height;
    try {
        // Three sums per pixel without row padding, unlike the raw frames, whose rows addFrame
        // steps through by stride.
        m_sums.assign(size_t(width) * size_t(height) * 3, 0);
    } catch (const std::bad_alloc&) {
        m_sums.clear();
        return Refused;
    }
    // The sums hold 16 bits: more than 257 frames of full value would wrap.
    m_target = qMin(frames, 257);
    m_added = 0;
    return Started;
}

bool KvDfc::addFrame(const uchar* rawFrame)
{
    if (m_sums.empty())
        return true;
    const qint64 stride = frameStride24(m_width);
    quint16* sum = m_sums.data();
    for (int y = 0; y < m_height; ++y) {
        const uchar* row = rawFrame + stride * y;
        for (int i = 0; i < m_width * 3; ++i)
            *sum++ += row[i];
    }
    ++m_added;
    // Progress is reported only before the last frame; the last one is reported by finish, with
    // the size and the dark frame.
    if (m_added < m_target) {
        if (m_callback)
            m_callback(m_context, m_added, m_target, nullptr);
    } else {
        finish();
    }
    // Also false for the frame that completed the capture, so the caller does not correct that
    // one.
    return false;
}

void KvDfc::finish()
{
    // Without an added frame there is nothing to divide by, and the earlier dark frame stays.
    if (m_added > 0 && !m_sums.empty()) {
        std::vector<uchar> dark;
        try {
            dark.resize(m_sums.size());
        } catch (const std::bad_alloc&) {
            dark.clear();
        }
        if (!dark.empty()) {
            for (size_t i = 0; i < m_sums.size(); ++i)
                dark[i] = uchar(m_sums[i] / m_added);
            setDarkFrame(std::move(dark));
        }
    }
    // Emptied before the callback runs, so isCapturing is already false there.
    m_sums.clear();
    m_sums.shrink_to_fit();
    m_target = 0;
    m_added = 0;
    if (!m_dark.empty() && m_callback)
        m_callback(m_context, m_width, m_height, m_dark.data());
}

void KvDfc::setDarkFrame(std::vector<uchar> frame)
{
    // A frame of the wrong size is ignored and the previous dark frame and hot pixels stay. The
    // size comes from startCapture.
    if (frame.size() != size_t(m_width) * size_t(m_height) * 3)
        return;
    m_dark = std::move(frame);
    m_hot = findHotPixels(m_dark.data(), m_width, m_height);
}

std::vector<int> KvDfc::findHotPixels(const uchar* dark, int width, int height)
{
    std::vector<int> hot;
    // Border pixels are never listed, because correct reads all four neighbours without a bounds
    // check. From 3 x 3 on there is at least one interior pixel, so the count below is not zero.
    if (width < 3 || height < 3)
        return hot;
    const LumaTables& t = luma();
    auto lum = [&](int x, int y) {
        const uchar* p = dark + (size_t(y) * width + x) * 3;
        return unsigned(t.l0[p[2]] + t.l1[p[1]] + t.l2[p[0]]);
    };
    // The mean over the interior pixels, which are the ones examined.
    quint64 sum = 0;
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x)
            sum += lum(x, y);
    const quint64 count = quint64(width - 2) * quint64(height - 2);
    const unsigned mean = unsigned(sum / count);
    if (mean > 64)
        return hot;
    // With a mean of 10 the threshold is 26, so a pixel counts as hot from 27 on.
    const unsigned threshold = mean + 16;
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x)
            if (lum(x, y) > threshold) {
                hot.push_back(x);
                hot.push_back(y);
            }
    return hot;
}

void KvDfc::correct(uchar* rawFrame) const
{
    if (m_dark.empty() || !m_enabled || !rawFrame)
        return;
    const qint64 stride = frameStride24(m_width);
    const uchar* d = m_dark.data();
    for (int y = 0; y < m_height; ++y) {
        uchar* row = rawFrame + stride * y;
        for (int i = 0; i < m_width * 3; ++i) {
            const int v = int(row[i]) - int(*d++);
            row[i] = uchar(v < 0 ? 0 : v);
        }
    }
    // Runs after the subtraction, so the neighbours are already corrected values. Neighbours of
    // 10, 12, 14 and 15 sum to 51 and give 12.
    for (size_t i = 0; i + 1 < m_hot.size(); i += 2) {
        const int x = m_hot[i];
        const int y = m_hot[i + 1];
        uchar* p = rawFrame + stride * y + qint64(x) * 3;
        for (int c = 0; c < 3; ++c)
            p[c] = uchar((int(p[stride + c]) + int(p[-stride + c]) + int(p[3 + c]) + int(p[-3 + c])) >> 2);
    }
}
