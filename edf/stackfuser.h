#pragma once

#include "edf/edffuser.h"

#include <vector>

// Focus-stack fuser: keeps the fused image itself and merges each new frame
// into it with per-pixel weights from multi-scale focus maps of both.
// Runs on the calling thread; its buffers are reused frame after frame.
class CStackFuser : public CEdfFuser
{
public:
    CStackFuser();
    ~CStackFuser() override;

    void fuse(const cv::Mat& frame, cv::Mat& out) override;
    void reset(const cv::Mat& first) override;

    // Detail summed across 8 Gaussian levels of channel c of an 8-bit image
    // (16-bit signed, full size), written into map.
    void focusMap(const cv::Mat& image, int c, cv::Mat& map);
    // The detail level that separates sharp from blurred regions of a map.
    static int blockThreshold(const cv::Mat& map);
    // Weight of the new frame from the two focus maps, before smoothing.
    static float weight(short fused, short fresh, int threshold);

private:
    void blend(const cv::Mat& frame, cv::Mat& out);
    void maxFocusMap(const cv::Mat& image, cv::Mat& result);
    static void mix(const cv::Mat& frame, const cv::Mat& fused, const cv::Mat& weights,
                    cv::Mat& out);

    cv::Mat m_fused;
    // Scratch, kept from frame to frame.
    cv::Mat m_channel;
    std::vector<cv::Mat> m_gauss;
    std::vector<cv::Mat> m_maps;
    std::vector<cv::Mat> m_lap;
    cv::Mat m_map;
    cv::Mat m_fresh;
    cv::Mat m_old;
    cv::Mat m_weights;
    cv::Mat m_smoothed;
};
