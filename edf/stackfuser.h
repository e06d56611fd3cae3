#pragma once

#include "edf/edffuser.h"

#include <vector>

// Focus-stack fuser: keeps the fused image itself and merges each new frame
// into it with per-pixel weights from multi-scale focus maps of both.
//
// The work runs in bands of rows on OpenCV's pool: the Gaussian levels are
// reduced band by band (CEdfBandPyr), the Laplacians and their sums are
// taken band by band, and the weights, their smoothing and the mix run in
// one pass of bands whose rows stay in the cache. The colour channels go
// through each step together, every channel computed exactly as it would
// be alone. Band edges depend on the frame size alone and every band
// writes only its own rows, so the result is the same on any number of
// threads. Its buffers are reused frame after frame.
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
    // The per-pixel largest over the channels of an 8-bit image of the
    // detail summed across its Gaussian levels (16-bit signed, full size).
    void detailMap(const cv::Mat& image, cv::Mat& result);
    // Rows [first, end) of out and of the fused image: the frame and the
    // fused image mixed by the smoothed weights of the focus maps.
    void mixBand(const cv::Mat& frame, int threshold, cv::Mat& out, int first, int end);

    cv::Mat m_fused;
    // Scratch, kept from frame to frame.
    cv::Mat m_channel;
    std::vector<cv::Mat> m_gauss;  // levels 1 on of the image's Gaussian pyramid
    std::vector<cv::Mat> m_maps;   // levels 1 on of the summed detail, per channel
    cv::Mat m_expanded;            // level 1 of the summed detail at full size
    cv::Mat m_fresh;
    cv::Mat m_old;
};
