#pragma once
// Multi-band blender of one patch: Laplacian pyramids of two images are mixed
// level by level under a Gaussian pyramid of a mask and collapsed again, so
// that a seam between the images is hidden at every scale.

#include <opencv2/core.hpp>
#include <vector>

class CPyrBlender
{
public:
    // a: first image (kept where the mask is 255), b: second image (kept
    // where it is 0), both 8-bit 3-channel of one size; mask 8-bit single
    // channel of that size. levels <= 0 blends the residual only, i.e. a
    // plain weighted average by the mask.
    CPyrBlender(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask, int levels);

    // Blended image, 16-bit signed 3-channel.
    cv::Mat blend();

private:
    void buildLaplacianPyramid(const cv::Mat& img, std::vector<cv::Mat>& details, cv::Mat& residual) const;
    void buildMaskPyramid();
    void blendLevels();

    int m_levels;
    cv::Mat m_a, m_b, m_mask;
    std::vector<cv::Mat> m_detailA, m_detailB, m_detail;
    cv::Mat m_residualA, m_residualB, m_residual;
    std::vector<cv::Mat> m_maskPyr;
};
