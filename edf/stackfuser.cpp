#include "edf/stackfuser.h"

#include "edf/edfbandpyr.h"
#include "edf/edfbufferpool.h"
#include "edf/edfdetailrows.h"
#include "edf/edfpyrrows.h"
#include "edf/edfrows.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

const int kTopLevel = 7;

// Bands of the weights, their smoothing and the mix: some 256 KB of 16-bit
// rows, 8 to 32 rows.
int bandRows(int cols, int channels)
{
    return edfBandRows(size_t(cols) * size_t(channels) * sizeof(short), size_t(256) << 10, 8, 32);
}

template<class T>
T* scratchOf(CEdfBandPyr::Slot slot, size_t n, int type)
{
    return CEdfBandPyr::scratch(slot, 1, int(n), type).ptr<T>();
}

} // namespace

CStackFuser::CStackFuser() = default;
CStackFuser::~CStackFuser() = default;

void CStackFuser::reset(const cv::Mat& first)
{
    CV_Assert(!first.empty() && first.type() == CV_8UC3);
    CEdfBufferPool::use(m_fused);
    first.copyTo(m_fused);
}

void CStackFuser::fuse(const cv::Mat& frame, cv::Mat& out)
{
    if (m_fused.empty())
        CV_Error(cv::Error::StsBadArg, "stack fusion without a series start");
    if (frame.type() != CV_8UC3)
        CV_Error(cv::Error::StsUnsupportedFormat, "stack fusion needs 8-bit 3-channel frames");
    if (frame.size() != m_fused.size())
        CV_Error(cv::Error::StsUnmatchedSizes, "frame size differs from the series");
    blend(frame, out);
}

void CStackFuser::focusMap(const cv::Mat& image, int c, cv::Mat& map)
{
    cv::extractChannel(image, m_channel, c);
    detailMap(m_channel, map);
}

void CStackFuser::detailMap(const cv::Mat& image, cv::Mat& result)
{
    using D = CEdfDetailRows;
    using P = CEdfBandPyr;
    const int cn = image.channels();
    const int type = CV_16SC(cn);
    m_gauss.resize(kTopLevel + 1);
    m_maps.resize(kTopLevel + 1);
    for (int level = 1; level <= kTopLevel; ++level) {
        CEdfBufferPool::use(m_gauss[level]);
        CEdfBufferPool::use(m_maps[level]);
        CEdfBandPyr::downLevel(level == 1 ? image : m_gauss[level - 1], m_gauss[level]);
        m_maps[level].create(m_gauss[level].size(), type);
    }
    // From the coarsest level down: the map so far, enlarged to the level's
    // size, plus the magnitude of the level's Laplacian (saturating). Where
    // a level is twice the next one's size, the enlarged rows are made in
    // the band.
    for (int level = kTopLevel; level >= 1; --level) {
        const cv::Mat& g = m_gauss[level];
        cv::Mat& m = m_maps[level];
        const bool doubled = level < kTopLevel && D::doubles(m_maps[level + 1].size(), g.size());
        if (level == kTopLevel)
            m.setTo(0);
        else if (!doubled)
            cv::resize(m_maps[level + 1], m, g.size(), 0, 0, cv::INTER_LINEAR);
        const size_t floats = doubled ? D::Doubler::scratchFloats(m_maps[level + 1]) : 0;
        edfForBands(EdfBands(g.rows, CEdfPyrRows::bandRows(g.rows)), g.cols * cn, [&](int first, int end) {
            std::unique_ptr<D::Doubler> up;
            if (doubled)
                up.reset(new D::Doubler(m_maps[level + 1], scratchOf<float>(P::eUpSecond, floats, CV_32F)));
            for (int y = first; y < end; ++y) {
                short* row = m.ptr<short>(y);
                if (doubled)
                    up->row(y, row);
                D::addLaplacian(g, y, row);
            }
        });
    }
    // The full-size level goes straight into the largest over the channels.
    const bool doubled = D::doubles(m_maps[1].size(), image.size());
    if (!doubled) {
        CEdfBufferPool::use(m_expanded);
        cv::resize(m_maps[1], m_expanded, image.size(), 0, 0, cv::INTER_LINEAR);
    }
    result.create(image.size(), CV_16SC1);
    const int n = image.cols * cn;
    const size_t floats = doubled ? D::Doubler::scratchFloats(m_maps[1]) : 0;
    edfForBands(EdfBands(image.rows, CEdfPyrRows::bandRows(image.rows)), n, [&](int first, int end) {
        std::unique_ptr<D::Doubler> up;
        if (doubled)
            up.reset(new D::Doubler(m_maps[1], scratchOf<float>(P::eUpSecond, floats, CV_32F)));
        short* row = scratchOf<short>(P::eRow, size_t(n), CV_16S);
        for (int y = first; y < end; ++y) {
            if (doubled)
                up->row(y, row);
            else
                std::copy(m_expanded.ptr<short>(y), m_expanded.ptr<short>(y) + n, row);
            D::addLaplacian(image, y, row);
            if (cn == 3)
                D::channelMax(row, result.ptr<short>(y), image.cols);
            else
                std::copy(row, row + n, result.ptr<short>(y));
        }
    });
}

int CStackFuser::blockThreshold(const cv::Mat& map)
{
    CV_Assert(map.type() == CV_16SC1 && !map.empty());
    // 8 x 8 blocks; a map narrower than 8 pixels uses blocks of one pixel.
    // The blocks' means are taken a row of blocks a task, then compared in
    // their fixed order.
    const int bw = std::max(1, map.cols / 8);
    const int bh = std::max(1, map.rows / 8);
    double means[64];
    const auto blockRow = [&](int j) {
        for (int i = 0; i < 8; ++i) {
            const int x = std::min(i * bw, map.cols - bw);
            const int y = std::min(j * bh, map.rows - bh);
            means[8 * j + i] = std::trunc(cv::mean(map(cv::Rect(x, y, bw, bh)))[0]);
        }
    };
    if (map.total() < 65536) {
        for (int j = 0; j < 8; ++j)
            blockRow(j);
    } else {
        cv::parallel_for_(cv::Range(0, 8), [&](const cv::Range& r) {
            for (int j = r.start; j < r.end; ++j)
                blockRow(j);
        }, 8);
    }
    double lo = DBL_MAX;
    double hi = 0;
    for (const double mean : means) {
        lo = std::min(lo, mean);
        hi = std::max(hi, mean);
    }
    if (lo < DBL_MIN)
        lo = 1;
    double t = hi / lo > 10 ? hi / 10 : lo;
    t = std::min(std::max(t, 0.0), 65535.0);
    const int threshold = int(static_cast<unsigned short>(t));
    return threshold == 0 ? 1 : threshold;
}

float CStackFuser::weight(short fused, short fresh, int threshold)
{
    const short diff = cv::saturate_cast<short>(int(fused) - int(fresh));
    return CEdfDetailRows::sigmoid(diff, CEdfDetailRows::steepness(std::max(fused, fresh), threshold));
}

void CStackFuser::blend(const cv::Mat& frame, cv::Mat& out)
{
    CEdfBufferPool::use(m_fresh);
    CEdfBufferPool::use(m_old);
    detailMap(frame, m_fresh);
    detailMap(m_fused, m_old);
    const int threshold = blockThreshold(m_fresh);
    out.create(frame.size(), CV_8UC3);
    edfForBands(EdfBands(frame.rows, bandRows(frame.cols, 3)), frame.cols * 8, [&](int first, int end) {
        mixBand(frame, threshold, out, first, end);
    });
}

void CStackFuser::mixBand(const cv::Mat& frame, int threshold, cv::Mat& out, int first, int end)
{
    // The weights of the band and of the rows either side that the 3 x 3
    // smoothing reads; the window's own edge rows are dropped after the
    // smoothing, so the band's rows are those of the whole-image call.
    const int w0 = std::max(0, first - 1);
    const int w1 = std::min(frame.rows, end + 1);
    cv::Mat weights = CEdfBandPyr::scratch(CEdfBandPyr::eWindowFirst, w1 - w0, frame.cols, CV_32FC1);
    for (int y = w0; y < w1; ++y)
        CEdfDetailRows::weights(m_old.ptr<short>(y), m_fresh.ptr<short>(y), threshold, weights.ptr<float>(y - w0), frame.cols);
    cv::Mat smoothed = CEdfBandPyr::scratch(CEdfBandPyr::eWindowSecond, w1 - w0, frame.cols, CV_32FC1);
    cv::GaussianBlur(weights, smoothed, cv::Size(3, 3), 1.0, 1.0, cv::BORDER_REFLECT_101);
    // The fused image's row is read before it takes the new one; no other
    // band reads it.
    for (int y = first; y < end; ++y) {
        uchar* c = m_fused.ptr<uchar>(y);
        uchar* d = out.ptr<uchar>(y);
        CEdfDetailRows::mix(frame.ptr<uchar>(y), c, smoothed.ptr<float>(y - w0), d, frame.cols);
        std::copy(d, d + 3 * frame.cols, c);
    }
}
