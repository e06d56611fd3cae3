#include "edf/pyrfuser.h"

#include <opencv2/imgproc.hpp>

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <thread>

CPyrFuser::CPyrFuser(int mode)
    : m_mode(mode)
{
    if (mode != 0 && mode != 1)
        throw std::invalid_argument("pyramid fusion mode must be 0 or 1");
}

CPyrFuser::~CPyrFuser() = default;

void CPyrFuser::reset(const cv::Mat& first)
{
    CV_Assert(!first.empty() && first.type() == CV_8UC3);
    m_size = first.size();
    for (int c = 0; c < kChannels; ++c) {
        buildPyramid(first, c, m_stored[c], m_work[c].upTmp);
        m_work[c].error = nullptr;
    }
}

void CPyrFuser::checkSeries(const cv::Mat& frame) const
{
    if (m_stored[0].empty())
        CV_Error(cv::Error::StsBadArg, "pyramid fusion without a series start");
    if (frame.type() != CV_8UC3)
        CV_Error(cv::Error::StsUnsupportedFormat, "pyramid fusion needs 8-bit 3-channel frames");
}

void CPyrFuser::fuse(const cv::Mat& frame, cv::Mat& out)
{
    checkSeries(frame);
    if (m_mode == 0)
        fuseMax(frame, out);
    else
        fuseWeighted(frame, out);
}

void CPyrFuser::runChannels(const cv::Mat& frame, void (CPyrFuser::*body)(const cv::Mat*, int))
{
    std::thread threads[kChannels];
    int started = 0;
    std::exception_ptr startError;
    for (int c = 0; c < kChannels; ++c) {
        m_work[c].error = nullptr;
        try {
            threads[c] = std::thread(body, this, &frame, c);
            ++started;
        } catch (...) {
            startError = std::current_exception();
            break;
        }
    }
    // Every started thread is joined before anything leaves this function.
    for (int c = 0; c < started; ++c)
        threads[c].join();
    if (startError)
        std::rethrow_exception(startError);
    for (int c = 0; c < kChannels; ++c) {
        if (m_work[c].error)
            std::rethrow_exception(m_work[c].error);
    }
}

void CPyrFuser::fuseMax(const cv::Mat& frame, cv::Mat& out)
{
    runChannels(frame, &CPyrFuser::fuseChannelMax);
    mergeOutputs(out);
}

void CPyrFuser::mergeOutputs(cv::Mat& out)
{
    m_outputs.resize(kChannels);
    for (int c = 0; c < kChannels; ++c)
        m_outputs[c] = m_work[c].output;
    cv::merge(m_outputs, out);
}

void CPyrFuser::fuseChannelMax(const cv::Mat* frame, int c)
{
    ChannelWork& w = m_work[c];
    try {
        buildPyramid(*frame, c, w.fresh, w.upTmp);
        Pyramid& stored = m_stored[c];
        for (int i = 0; i < kLevels; ++i) {
            if (w.fresh[i].size() != stored[i].size())
                CV_Error(cv::Error::StsUnmatchedSizes, "frame size differs from the series");
            const int n = int(stored[i].total());
            const float* src = w.fresh[i].ptr<float>();
            float* dst = stored[i].ptr<float>();
            for (int k = 0; k < n; ++k) {
                // A tie keeps the stored coefficient.
                if (std::fabs(src[k]) - std::fabs(dst[k]) > 0.0f)
                    dst[k] = src[k];
            }
        }
        collapse(stored, w.fresh, w.output);
    } catch (...) {
        w.error = std::current_exception();
    }
}

void CPyrFuser::meanLevels()
{
    m_mean.resize(kLevels);
    const float inv = 1.0f / kChannels;
    for (int i = 0; i < kLevels; ++i) {
        m_mean[i].create(m_stored[0][i].size(), CV_32FC1);
        const int n = int(m_mean[i].total());
        const float* a0 = m_stored[0][i].ptr<float>();
        const float* a1 = m_stored[1][i].ptr<float>();
        const float* a2 = m_stored[2][i].ptr<float>();
        float* m = m_mean[i].ptr<float>();
        for (int k = 0; k < n; ++k)
            m[k] = (std::fabs(a0[k]) + std::fabs(a1[k]) + std::fabs(a2[k])) * inv;
    }
}

void CPyrFuser::fuseWeighted(const cv::Mat& frame, cv::Mat& out)
{
    if (frame.size() != m_size)
        CV_Error(cv::Error::StsUnmatchedSizes, "frame size differs from the series");
    // Grey image: the channel mean, rounded.
    m_grey.create(frame.size(), CV_8UC1);
    for (int y = 0; y < frame.rows; ++y) {
        const uchar* s = frame.ptr<uchar>(y);
        uchar* d = m_grey.ptr<uchar>(y);
        for (int x = 0; x < frame.cols; ++x, s += 3)
            d[x] = uchar((2 * (s[0] + s[1] + s[2]) + kChannels) / (2 * kChannels));
    }
    buildPyramid(m_grey, 0, m_greyPyr, m_greyUpTmp);
    meanLevels();
    runChannels(frame, &CPyrFuser::fuseChannelWeighted);
    mergeOutputs(out);
}

void CPyrFuser::fuseChannelWeighted(const cv::Mat* frame, int c)
{
    ChannelWork& w = m_work[c];
    try {
        buildPyramid(*frame, c, w.fresh, w.upTmp);
        Pyramid& stored = m_stored[c];
        for (int i = 0; i < kLevels; ++i) {
            if (w.fresh[i].size() != stored[i].size())
                CV_Error(cv::Error::StsUnmatchedSizes, "frame size differs from the series");
            const int n = int(stored[i].total());
            const float* src = w.fresh[i].ptr<float>();
            const float* g = m_greyPyr[i].ptr<float>();
            const float* m = m_mean[i].ptr<float>();
            float* dst = stored[i].ptr<float>();
            for (int k = 0; k < n; ++k) {
                const float ag = std::fabs(g[k]);
                const float wt = ag / (ag + std::fabs(m[k]) + FLT_MIN);
                dst[k] = dst[k] * (1.0f - wt) + src[k] * wt;
            }
        }
        collapse(stored, w.fresh, w.output);
    } catch (...) {
        w.error = std::current_exception();
    }
}
