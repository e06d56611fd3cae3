#pragma once
// Multi-band blender of one patch: Laplacian pyramids of two images are mixed
// level by level under a Gaussian pyramid of a mask and collapsed again, so
// that a seam between the images is hidden at every scale.

#include <opencv2/core.hpp>
#include <vector>

class CPyrBlender
{
public:
    // Image buffers of the pyramids. A blender made with a workspace of its
    // caller's keeps its buffers there, so that blending patch after patch of
    // one size allocates nothing new.
    struct Workspace {
        std::vector<cv::Mat> detailA, detailB, detail, downA, downB, up, maskPyr, collapse;
        cv::Mat residualA, residualB, residual, mask3, blendTmp, blendTmp2, sum;
    };

    // a: first image (kept where the mask is 255), b: second image (kept
    // where it is 0), both 8-bit 3-channel of one size; mask 8-bit single
    // channel of that size. levels <= 0 blends the residual only, i.e. a
    // plain weighted average by the mask.
    CPyrBlender(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask, int levels, Workspace* workspace = nullptr);

    // Blended image, 16-bit signed 3-channel (it lives in the workspace when
    // one was given: copy it before the next blend).
    cv::Mat blend();

private:
    void buildLaplacianPyramid(const cv::Mat& img, std::vector<cv::Mat>& details, std::vector<cv::Mat>& downs,
                               cv::Mat& residual);
    void buildMaskPyramid();
    void blendLevels();

    int m_levels;
    cv::Mat m_a, m_b, m_mask;
    Workspace m_own;
    Workspace& m_ws;
};
