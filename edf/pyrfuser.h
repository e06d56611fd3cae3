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
// The work of a frame runs in bands of rows on OpenCV's own thread pool; no
// thread is started per frame. The new frame's Gaussian levels are reduced
// band by band; then each level, coarsest first, takes one pass in bands:
// the expanded next Gaussian level gives the new detail, which merges into
// the stored level, and the expanded next level of the collapse plus the
// merged level give this level of the collapse. The pyramid steps are made
// a row at a time (CEdfPyrRows), each row in chunks that stay in the cache
// from the expansion to the merge and the collapse. The finest level of
// neither the Gaussian pyramid nor the collapse is ever stored: its rows
// are made from the frame and turned into the 8-bit output inside the
// band. Band edges depend on the frame size alone and
// every band writes only its own rows, so the result is the same on any
// number of threads; it is the one the whole-image pyramid steps give.
//
// All buffers of the frame size live from one series start to the next and
// are reused frame after frame; the last series' buffers are kept for the
// next series of the same size.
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
        Pyramid stored;    // the fused pyramid
        Pyramid gauss;     // levels 1 on of the newest frame's Gaussian pyramid
        Pyramid collapsed; // levels 1 on of the collapse; the last is stored's
    };
    // What a level pass does with the new detail.
    enum class Pass
    {
        eStart,    // it becomes the stored level
        eMax,      // eEdfPyramidMax's merge, then the collapse
        eWeighted  // eEdfPyramidWeighted's merge, then the collapse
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
    // Levels 1 on of the frame's Gaussian pyramid (scaled to 0..1), and for
    // eEdfPyramidWeighted those of its grey image.
    void buildGauss(const cv::Mat& frame, bool grey);
    // The passes of one frame: the residual, then every level coarsest
    // first; out (Pass::eMax, Pass::eWeighted) gets the collapse.
    void runPasses(const cv::Mat& frame, Pass pass, cv::Mat* out);
    void residualPass(Pass pass);
    void levelPass(int level, const cv::Mat& frame, Pass pass, cv::Mat* out);

    eEdfMode m_mode;
    cv::Size m_size;
    std::unique_ptr<Buffers> m_buf;
    bool m_started = false;
    // eEdfPyramidWeighted: levels 1 on of the grey image's Gaussian pyramid.
    Pyramid m_greyGauss;
};
