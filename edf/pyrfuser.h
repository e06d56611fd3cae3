#pragma once

#include "edf/edffuser.h"

#include <exception>
#include <vector>

// Laplacian-pyramid fuser: keeps one pyramid per colour channel and merges
// each new frame band by band, either keeping the coefficient of larger
// magnitude (mode 0) or weighting by the grey-level detail (mode 1). Each
// fusion runs one thread per colour channel and joins them before it
// returns. All buffers of the frame size live from one series start to the
// next and are reused frame after frame.
class CPyrFuser : public CEdfFuser
{
public:
    static constexpr int kLevels = 8;  // 7 detail levels, finest first, then the residual
    static constexpr int kChannels = 3;

    explicit CPyrFuser(int mode);
    ~CPyrFuser() override;

    void fuse(const cv::Mat& frame, cv::Mat& out) override;
    void reset(const cv::Mat& first) override;

    int mode() const { return m_mode; }

    typedef std::vector<cv::Mat> Pyramid;

    // Pyramid of channel c of an 8-bit image (values scaled to 0..1), built
    // into pyr's existing levels; upTmp is scratch of at least the image's
    // size in floats.
    static void buildPyramid(const cv::Mat& image, int c, Pyramid& pyr, cv::Mat& upTmp);
    // Collapses pyr into an 8-bit channel; work (a pyramid of the same level
    // sizes) is overwritten.
    static void collapse(const Pyramid& pyr, Pyramid& work, cv::Mat& out8);

private:
    struct ChannelWork
    {
        Pyramid fresh;       // pyramid of the new frame's channel
        cv::Mat upTmp;       // scratch for pyramid building
        cv::Mat output;      // the fused channel, 8-bit
        std::exception_ptr error;
    };

    void fuseMax(const cv::Mat& frame, cv::Mat& out);
    void fuseWeighted(const cv::Mat& frame, cv::Mat& out);
    void meanLevels();
    // The channel threads' results as one colour image.
    void mergeOutputs(cv::Mat& out);
    void fuseChannelMax(const cv::Mat* frame, int c);
    void fuseChannelWeighted(const cv::Mat* frame, int c);
    void runChannels(const cv::Mat& frame, void (CPyrFuser::*body)(const cv::Mat*, int));
    void checkSeries(const cv::Mat& frame) const;
    static void allocatePyramid(cv::Size size, Pyramid& pyr);

    int m_mode;
    cv::Size m_size;
    Pyramid m_stored[kChannels];
    ChannelWork m_work[kChannels];
    // Mode 1: grey image, its pyramid and the mean stored magnitudes.
    cv::Mat m_grey;
    cv::Mat m_greyUpTmp;
    Pyramid m_greyPyr;
    Pyramid m_mean;
    std::vector<cv::Mat> m_outputs;
};
