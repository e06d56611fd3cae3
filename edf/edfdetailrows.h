#pragma once

#include <opencv2/core.hpp>

#include <cstddef>

// Row steps of the focus-stack fuser, each giving what the whole-image
// OpenCV call gives, value for value: the magnitude of the Laplacian
// (cv::Laplacian, aperture 1, BORDER_REFLECT_101, of an 8-bit image into
// 16-bit signed values) added to a detail map, the bilinear enlargement of
// a map to twice its size (cv::resize, INTER_LINEAR, whose sums are then
// exact), the weights of the new frame and the mix of two frames by them.
// They work on one row at a time, so that a band's rows stay in the cache
// from one step to the next.
class CEdfDetailRows
{
public:
    // map[k] += |Laplacian of g at row y|[k] (saturating), for the whole
    // row of g (8-bit, 1 or 3 channels) and a map row of as many values.
    static void addLaplacian(const cv::Mat& g, int y, short* map);

    // Whether cv::resize from src to dst doubles both sides: then Doubler
    // gives its rows.
    static bool doubles(cv::Size src, cv::Size dst) { return dst.width == 2 * src.width && dst.height == 2 * src.height; }

    // Rows of a 16-bit signed map (1 or 3 channels) enlarged to twice its
    // size, bilinear, as cv::resize gives them. The horizontally enlarged
    // source rows live in a ring of two, in memory the caller gives
    // (scratchFloats floats).
    class Doubler
    {
    public:
        Doubler(const cv::Mat& src, float* scratch);
        // Row y of the enlarged map (twice the source's values a row).
        void row(int y, short* dst);

        static size_t scratchFloats(const cv::Mat& src) { return 2 * (size_t(src.cols) * 2 * src.channels() + 4); }

    private:
        const float* enlarged(int sourceRow);

        const cv::Mat& m_src;
        size_t m_rowFloats;
        float* m_ring;
        int m_tag[2];
    };

    // The largest value of each pixel's three channels.
    static void channelMax(const short* values, short* out, int pixels);

    // The new frame's weights from the fused image's and the frame's
    // detail (CStackFuser::weight for each of n pixels).
    static void weights(const short* fused, const short* fresh, int threshold, float* w, int n);
    // The weight for a detail difference (fused - fresh, saturated to 16
    // bits) at a steepness (0 to 3: 0.1, 1, 8, 81).
    static float sigmoid(int difference, int steepness);
    // The steepness for the larger detail q of a pixel against the
    // threshold: 2q / threshold below 1, 1 or 2, or from 3 on.
    static int steepness(int q, int threshold);

    // out = min(255, round(frame * w) + round(fused * (1 - w))) for each
    // channel of pixels 3-channel pixels.
    static void mix(const uchar* frame, const uchar* fused, const float* w, uchar* out, int pixels);
};
