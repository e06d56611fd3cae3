#pragma once

#include "edf/edffuser.h"
#include "edf/edftypes.h"

#include <memory>
#include <mutex>
#include <vector>

// Laplacian-pyramid fuser: keeps one pyramid of the colour image (the three
// channels interleaved, so every level is one CV_32FC3 image) and merges
// each new frame band by band, either keeping the coefficient of larger
// magnitude (eEdfPyramidMax) or weighting by the grey-level detail
// (eEdfPyramidWeighted). Every channel is computed exactly as it would be
// alone; the channels differ only in where they sit in memory.
//
// The work of a frame is shared over rows on OpenCV's own thread pool: the
// pyramid steps are OpenCV's, the element steps (difference and merge,
// collapse to 8 bits) are loops of this class run with cv::parallel_for_.
// No thread is started per frame. All buffers of the frame size live from
// one series start to the next and are reused frame after frame; the last
// series' buffers are kept for the next series of the same size.
class CPyrFuser : public CEdfFuser
{
public:
    static constexpr int kLevels = 8;  // 7 detail levels, finest first, then the residual
    static constexpr int kChannels = 3;

    explicit CPyrFuser(int mode);
    ~CPyrFuser() override;

    void fuse(const cv::Mat& frame, cv::Mat& out) override;
    void reset(const cv::Mat& first) override;

    eEdfMode mode() const { return m_mode; }

    // Frees the buffers that the last fuser left for the next series.
    static void dropSpare();
    // Whether buffers are kept for the next series.
    static bool hasSpare();

    typedef std::vector<cv::Mat> Pyramid;

    // Pyramid of channel c of an 8-bit image (values scaled to 0..1), built
    // into pyr's existing levels; upTmp is scratch of at least the image's
    // size in floats.
    static void buildPyramid(const cv::Mat& image, int c, Pyramid& pyr, cv::Mat& upTmp);
    // Collapses pyr into an 8-bit channel; work (a pyramid of the same level
    // sizes) is overwritten.
    static void collapse(const Pyramid& pyr, Pyramid& work, cv::Mat& out8);

    // eEdfPyramidMax's merge of one run of coefficients: the new coefficient
    // g - u replaces the stored one where its magnitude is larger (a tie
    // keeps the stored one); u null: the new coefficient is g itself (the
    // residual). Vectorised where the processor allows.
    static void mergeMax(const float* g, const float* u, float* stored, int n);

private:
    // The buffers of one frame size, handed on from one series to the next:
    // headers over one block of memory.
    struct Buffers
    {
        explicit Buffers(cv::Size size);
        ~Buffers();
        Buffers(const Buffers&) = delete;
        Buffers& operator=(const Buffers&) = delete;

        cv::Size size;
        size_t bytes = 0;
        void* block = nullptr;
        Pyramid stored; // the fused pyramid
        Pyramid gauss;  // the newest frame's Gaussian pyramid, then collapse space
        cv::Mat up;     // an expanded level, of the frame size
    };
    // The buffers the last fuser of that size left, when there are any.
    static std::unique_ptr<Buffers> takeSpare(cv::Size size);
    static void keepSpare(std::unique_ptr<Buffers> buffers);
    static std::mutex s_spareMutex;
    static std::unique_ptr<Buffers> s_spare;

    void checkSeries(const cv::Mat& frame) const;
    void allocate(cv::Size size);
    static void allocatePyramid(cv::Size size, int type, Pyramid& pyr);
    // A header of the given size over the start of a larger buffer, so that
    // one scratch buffer serves every level.
    static cv::Mat levelView(cv::Mat& buffer, cv::Size size);
    // The Gaussian pyramid of frame (scaled to 0..1) into m_gauss.
    void buildGauss(const cv::Mat& frame);
    // For each detail level i, finest first: the expanded level i + 1 of
    // the Gaussian pyramid into up, then rowBody(i, y, g, u, n) on every row
    // y of level i (g and u that row of both, n floats), rows in parallel.
    template<class RowBody> void forEachDetail(const RowBody& rowBody);
    void fuseWeighted(const cv::Mat& frame);
    // m_stored collapsed into an 8-bit colour image; m_gauss is overwritten.
    void collapseStored(cv::Mat& out);

    eEdfMode m_mode;
    cv::Size m_size;
    std::unique_ptr<Buffers> m_buf;
    bool m_started = false;
    // eEdfPyramidWeighted: grey image, its pyramid and scratch.
    cv::Mat m_grey;
    cv::Mat m_greyUpTmp;
    Pyramid m_greyPyr;
};
