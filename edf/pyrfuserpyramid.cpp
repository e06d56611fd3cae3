#include "edf/pyrfuser.h"

#include <opencv2/imgproc.hpp>

namespace {

// A header of the given size over the start of a larger float buffer, so
// that one scratch buffer serves every level.
cv::Mat levelView(cv::Mat& buffer, cv::Size size)
{
    CV_Assert(buffer.type() == CV_32FC1 && buffer.isContinuous()
              && size_t(size.area()) <= buffer.total());
    return cv::Mat(size, CV_32FC1, buffer.data);
}

} // namespace

void CPyrFuser::allocatePyramid(cv::Size size, Pyramid& pyr)
{
    pyr.resize(kLevels);
    for (int i = 0; i < kLevels; ++i) {
        pyr[i].create(size, CV_32FC1);
        size = cv::Size((size.width + 1) / 2, (size.height + 1) / 2);
    }
}

void CPyrFuser::buildPyramid(const cv::Mat& image, int c, Pyramid& pyr, cv::Mat& upTmp)
{
    CV_Assert(image.depth() == CV_8U && c >= 0 && c < image.channels());
    allocatePyramid(image.size(), pyr);
    if (upTmp.type() != CV_32FC1 || upTmp.total() < size_t(image.total()))
        upTmp.create(image.size(), CV_32FC1);

    const int cn = image.channels();
    const float scale = 1.0f / 255.0f;
    for (int y = 0; y < image.rows; ++y) {
        const uchar* s = image.ptr<uchar>(y) + c;
        float* d = pyr[0].ptr<float>(y);
        for (int x = 0; x < image.cols; ++x, s += cn)
            d[x] = *s * scale;
    }
    // Each level first holds the Gaussian image of its size; the next level
    // is reduced from it, then it becomes the difference to the expanded
    // next level. The last level keeps the Gaussian image as the residual.
    for (int i = 0; i + 1 < kLevels; ++i) {
        cv::pyrDown(pyr[i], pyr[i + 1], pyr[i + 1].size(), cv::BORDER_REFLECT_101);
        cv::Mat up = levelView(upTmp, pyr[i].size());
        cv::pyrUp(pyr[i + 1], up, pyr[i].size(), cv::BORDER_REFLECT_101);
        cv::subtract(pyr[i], up, pyr[i]);
    }
}

void CPyrFuser::collapse(const Pyramid& pyr, Pyramid& work, cv::Mat& out8)
{
    CV_Assert(int(pyr.size()) == kLevels);
    allocatePyramid(pyr[0].size(), work);
    pyr[kLevels - 1].copyTo(work[kLevels - 1]);
    for (int i = kLevels - 2; i >= 0; --i) {
        cv::pyrUp(work[i + 1], work[i], pyr[i].size(), cv::BORDER_REFLECT_101);
        cv::add(work[i], pyr[i], work[i]);
    }
    work[0].convertTo(out8, CV_8U, 255.0);
}
