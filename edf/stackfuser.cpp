#include "edf/stackfuser.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
const int kTopLevel = 7;
}

CStackFuser::CStackFuser() = default;
CStackFuser::~CStackFuser() = default;

void CStackFuser::reset(const cv::Mat& first)
{
    CV_Assert(!first.empty() && first.type() == CV_8UC3);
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
    out.copyTo(m_fused);
}

void CStackFuser::focusMap(const cv::Mat& image, int c, cv::Mat& map)
{
    cv::extractChannel(image, m_channel, c);
    cv::buildPyramid(m_channel, m_gauss, kTopLevel, cv::BORDER_REFLECT_101);
    m_maps.resize(kTopLevel + 1);
    m_lap.resize(kTopLevel + 1);
    m_maps[kTopLevel].create(m_gauss[kTopLevel].size(), CV_16SC1);
    m_maps[kTopLevel].setTo(0);
    for (int level = kTopLevel; level >= 0; --level) {
        const cv::Mat& g = m_gauss[level];
        cv::Mat& m = level == 0 ? map : m_maps[level];
        if (level < kTopLevel) {
            m.create(g.size(), CV_16SC1);
            cv::resize(m_maps[level + 1], m, g.size(), 0, 0, cv::INTER_LINEAR);
        }
        cv::Laplacian(g, m_lap[level], CV_16S, 1, 1, 0, cv::BORDER_REFLECT_101);
        const int n = int(m.total());
        CV_Assert(m.isContinuous() && m_lap[level].isContinuous());
        short* d = m.ptr<short>();
        const short* l = m_lap[level].ptr<short>();
        for (int k = 0; k < n; ++k)
            d[k] = cv::saturate_cast<short>(int(d[k]) + std::abs(int(l[k])));
    }
}

void CStackFuser::maxFocusMap(const cv::Mat& image, cv::Mat& result)
{
    result.create(image.size(), CV_16SC1);
    result.setTo(0);
    for (int c = 0; c < image.channels(); ++c) {
        focusMap(image, c, m_map);
        cv::max(result, m_map, result);
    }
}

int CStackFuser::blockThreshold(const cv::Mat& map)
{
    CV_Assert(map.type() == CV_16SC1 && !map.empty());
    // 8 x 8 blocks; a map narrower than 8 pixels uses blocks of one pixel.
    const int bw = std::max(1, map.cols / 8);
    const int bh = std::max(1, map.rows / 8);
    double lo = DBL_MAX;
    double hi = 0;
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            const int x = std::min(i * bw, map.cols - bw);
            const int y = std::min(j * bh, map.rows - bh);
            const double mean = std::trunc(cv::mean(map(cv::Rect(x, y, bw, bh)))[0]);
            lo = std::min(lo, mean);
            hi = std::max(hi, mean);
        }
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
    const int q = std::max(fused, fresh);
    const int h = (2 * q) / std::max(1, threshold);
    float k;
    if (h < 1)
        k = 0.1f;
    else if (h < 3)
        k = float(h * h * h);
    else
        k = 81.0f;
    const short diff = cv::saturate_cast<short>(int(fused) - int(fresh));
    return 1.0f / (1.0f + std::exp(float(diff) * k));
}

void CStackFuser::blend(const cv::Mat& frame, cv::Mat& out)
{
    maxFocusMap(frame, m_fresh);
    maxFocusMap(m_fused, m_old);
    const int threshold = blockThreshold(m_fresh);
    m_weights.create(frame.size(), CV_32FC1);
    for (int y = 0; y < frame.rows; ++y) {
        const short* fn = m_fresh.ptr<short>(y);
        const short* fc = m_old.ptr<short>(y);
        float* w = m_weights.ptr<float>(y);
        for (int x = 0; x < frame.cols; ++x)
            w[x] = weight(fc[x], fn[x], threshold);
    }
    cv::GaussianBlur(m_weights, m_smoothed, cv::Size(3, 3), 1.0, 1.0, cv::BORDER_REFLECT_101);
    mix(frame, m_fused, m_smoothed, out);
}

void CStackFuser::mix(const cv::Mat& frame, const cv::Mat& fused, const cv::Mat& weights,
                      cv::Mat& out)
{
    out.create(frame.size(), CV_8UC3);
    for (int y = 0; y < frame.rows; ++y) {
        const uchar* f = frame.ptr<uchar>(y);
        const uchar* c = fused.ptr<uchar>(y);
        const float* w = weights.ptr<float>(y);
        uchar* d = out.ptr<uchar>(y);
        for (int x = 0; x < frame.cols; ++x) {
            const float wf = w[x];
            for (int k = 0; k < 3; ++k) {
                const int v = cvRound(f[3 * x + k] * wf) + cvRound(c[3 * x + k] * (1.0f - wf));
                d[3 * x + k] = uchar(std::min(255, v));
            }
        }
    }
}
