#pragma once

// Synthetic focus series for the EDF tests: a procedural scene of fine
// texture and shapes with a depth map; every frame is the scene blurred by
// each pixel's distance from that frame's focus.

#include <opencv2/core.hpp>

#include <vector>

namespace edftest {

enum class DepthKind { Bands, Tilt, Dome };

struct StackOptions
{
    cv::Size size{320, 240};
    int frames = 10;
    DepthKind depth = DepthKind::Bands;
    int bands = 5;
    float maxSigma = 8.0f;         // blur at a depth distance of 1
    double flicker = 0.0;          // relative brightness change of frames
    cv::Point drift{0, 0};         // content shift per frame, pixels
    double magnification = 0.0;    // relative zoom per frame
    unsigned seed = 7;
};

struct FocusStack
{
    cv::Mat truth;                 // all in focus, in the first frame's geometry
    cv::Mat depth;                 // 32-bit float 0..1, first frame's geometry
    std::vector<cv::Mat> frames;   // 8-bit RGB
    std::vector<float> focus;      // focus depth of each frame
    cv::Rect common;               // part of the truth seen by every frame
};

// Fine texture plus shapes, 8-bit RGB.
cv::Mat makeScene(cv::Size size, unsigned seed);
FocusStack makeFocusStack(const StackOptions& options);

// Horizontal depth bands of a Bands stack (the whole image otherwise).
std::vector<cv::Rect> bandRects(const StackOptions& options);
// A grid of tiles covering r.
std::vector<cv::Rect> tiles(cv::Rect r, int nx, int ny);

// Sum of squared Laplacian of the grey image over roi.
double laplacianEnergy(const cv::Mat& rgb, cv::Rect roi);
double psnr(const cv::Mat& a, const cv::Mat& b, cv::Rect roi);
// Shift of b against a over roi by phase correlation, pixels.
cv::Point2d measuredShift(const cv::Mat& a, const cv::Mat& b, cv::Rect roi);

} // namespace edftest
