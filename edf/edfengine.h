#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class CEdfByteMap;
class CEdfFuser;

// Brings each new frame of a focus series into line with the image fused so
// far (brightness, scale and shift) and hands it to the fuser.
class CEdfEngine
{
public:
    struct Alignment
    {
        int dx = 0;     // shift of the frame against the reference, pixels
        int dy = 0;
        float s = 1.f;  // scale of the frame against the reference
    };

    // An eEdfMode: the pyramid fuser in its mode, or the focus-stack
    // fuser. Any other mode leaves the engine without a fuser (hasFuser()
    // is false).
    explicit CEdfEngine(int mode);
    explicit CEdfEngine(std::unique_ptr<CEdfFuser> fuser);
    ~CEdfEngine();
    CEdfEngine(const CEdfEngine&) = delete;
    CEdfEngine& operator=(const CEdfEngine&) = delete;

    bool hasFuser() const { return bool(m_fuser); }

    // Starts a series: the fuser starts with the frame, which also becomes
    // the reference that the next frame is aligned to.
    void start(const cv::Mat& first);
    // Aligns frame (changed in place) to the reference, fuses it and writes
    // the fused image into out; the reference then shares out's pixels (no
    // copy), so out is read, not changed, until the next call or reset: a
    // caller that writes into it gives the engine another reference. An
    // empty out takes its buffer from the frame buffer pool, as the
    // engine's own images do (see CEdfBufferPool).
    void fuse(cv::Mat& frame, cv::Mat& out);
    // Drops the fuser and the reference.
    void reset();

    const cv::Mat& reference() const { return m_reference; }
    Alignment lastAlignment() const { return m_last; }

    // Brings both 8-bit 3-channel images of one size to their common mean
    // brightness.
    static void equaliseBrightness(cv::Mat& frame, cv::Mat& reference);
    // Coarse-to-fine search of shift and scale of the frame against the
    // reference, on Gaussian pyramids of their grey images.
    Alignment searchAlignment(const cv::Mat& frame, const cv::Mat& reference, Alignment start);
    Alignment searchAlignment(const cv::Mat& frame, const cv::Mat& reference)
    {
        return searchAlignment(frame, reference, Alignment{0, 0, 1.f});
    }
    // Squared grey differences over a sparse grid between frame level f and
    // reference level r mapped by (dx, dy, s), summed over the grid points
    // that map inside r. Costs compare by their mean, so that a mapping
    // gains nothing by pushing points out of the reference.
    struct Cost
    {
        int64_t sum = 0;
        int64_t count = 0;
        bool lowerThan(const Cost& o) const
        {
            if (count == 0)
                return false;
            if (o.count == 0)
                return true;
            // Grids have at most about 150 x 150 points, so the products
            // stay far inside 64 bits.
            return sum * o.count < o.sum * count;
        }
    };
    static Cost alignmentCost(const cv::Mat& r, const cv::Mat& f, int dx, int dy, float s);
    // Resamples frame in place (nearest neighbour): pixel p takes the
    // frame's pixel at (p - (u, v) - centre) * t + centre; where that lies
    // outside the frame, the pixel takes fill's value (fill of the frame's
    // size) or, with an empty fill, keeps its own.
    void warp(cv::Mat& frame, float u, float v, float t, const cv::Mat& fill);

private:
    // The brightness tables of equaliseBrightness for both images.
    static void brightnessTables(const cv::Mat& frame, const cv::Mat& reference, uchar* frameTable,
                                 uchar* refTable);
    void greyPyramid(const cv::Mat& image, std::vector<cv::Mat>& pyr);
    static void allocateLevels(cv::Size size, std::vector<cv::Mat>& pyr);
    static void reduceLevels(std::vector<cv::Mat>& pyr);
    // One pass over the rows: the frame through its table in place, and
    // the grey levels of the frame and of the reference (through its
    // table, left unchanged itself) that start the alignment's pyramids.
    void mapAndGrey(cv::Mat& frame, const CEdfByteMap& frameMap, const cv::Mat& reference,
                    const CEdfByteMap& refMap);
    // The search on the pyramids made.
    Alignment search(Alignment start);
    // warp, with the fill's pixels through fillMap where it is given.
    void warpFrom(cv::Mat& frame, float u, float v, float t, const cv::Mat& fill, const CEdfByteMap* fillMap);
    static int levelCount(cv::Size size);

    std::unique_ptr<CEdfFuser> m_fuser;
    cv::Mat m_reference;
    Alignment m_last;
    // Scratch of the frame size, reused from frame to frame.
    std::vector<cv::Mat> m_pyrFrame;
    std::vector<cv::Mat> m_pyrRef;
    cv::Mat m_warpCopy;
    std::vector<int> m_mapX;
    std::vector<int> m_mapY;
    // A stretch of a warped row: length pixels from x on take the source
    // row's pixels from source on (-1: the fill's own).
    struct Run
    {
        int x;
        int length;
        int source;
    };
    std::vector<Run> m_runs;
};
