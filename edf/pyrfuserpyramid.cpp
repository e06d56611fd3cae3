#include "edf/pyrfuser.h"

#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kLineBytes = 64;
constexpr size_t kHugePage = size_t(2) << 20;

// Bytes of one CV_32FC3 level, rounded up to a cache line.
size_t levelBytes(cv::Size s)
{
    return (size_t(s.area()) * 3 * sizeof(float) + kLineBytes - 1) / kLineBytes * kLineBytes;
}

cv::Size halved(cv::Size s)
{
    return cv::Size((s.width + 1) / 2, (s.height + 1) / 2);
}

} // namespace

// One block for everything: on Linux it is asked for in huge pages, so that
// the first frame of a series does not spend its time on the first touch of
// tens of thousands of small pages. The stored pyramid has every level; the
// Gaussian and collapse pyramids start at level 1 (their finest rows are
// made and used inside a band), and the collapse's coarsest level is the
// stored one itself.
CPyrFuser::Buffers::Buffers(cv::Size s)
    : size(s)
{
    size_t pyramid = 0;
    size_t coarser = 0;
    for (int i = 0; i < kLevels; ++i, s = halved(s)) {
        pyramid += levelBytes(s);
        if (i > 0)
            coarser += levelBytes(s);
    }
    bytes = pyramid + 2 * coarser;
#ifdef __linux__
    const size_t align = bytes >= kHugePage ? kHugePage : kLineBytes;
    const size_t rounded = (bytes + align - 1) / align * align;
    if (posix_memalign(&block, align, rounded) != 0)
        throw std::bad_alloc();
    if (align == kHugePage)
        madvise(block, rounded, MADV_HUGEPAGE); // a hint; small pages work too
#else
    block = cv::fastMalloc(bytes);
#endif
    uchar* p = static_cast<uchar*>(block);
    stored.resize(kLevels);
    gauss.resize(kLevels);
    collapsed.resize(kLevels);
    s = size;
    for (int i = 0; i < kLevels; ++i, s = halved(s)) {
        stored[i] = cv::Mat(s, CV_32FC3, p);
        p += levelBytes(s);
    }
    for (Pyramid* pyr : { &gauss, &collapsed }) {
        s = halved(size);
        for (int i = 1; i < kLevels; ++i, s = halved(s)) {
            (*pyr)[i] = cv::Mat(s, CV_32FC3, p);
            p += levelBytes(s);
        }
    }
    // The collapse starts from the stored residual as it is.
    collapsed[kLevels - 1] = stored[kLevels - 1];
}

CPyrFuser::Buffers::~Buffers()
{
    stored.clear();
    gauss.clear();
    collapsed.clear();
#ifdef __linux__
    std::free(block);
#else
    cv::fastFree(block);
#endif
}

cv::Mat CPyrFuser::levelView(cv::Mat& buffer, cv::Size size)
{
    CV_Assert(buffer.isContinuous() && size_t(size.area()) <= buffer.total());
    return cv::Mat(size, buffer.type(), buffer.data);
}

void CPyrFuser::allocatePyramid(cv::Size size, int type, Pyramid& pyr)
{
    pyr.resize(kLevels);
    for (int i = 0; i < kLevels; ++i) {
        pyr[i].create(size, type);
        size = cv::Size((size.width + 1) / 2, (size.height + 1) / 2);
    }
}

void CPyrFuser::buildPyramid(const cv::Mat& image, int c, Pyramid& pyr, cv::Mat& upTmp)
{
    CV_Assert(image.depth() == CV_8U && c >= 0 && c < image.channels());
    allocatePyramid(image.size(), CV_32FC1, pyr);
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
    allocatePyramid(pyr[0].size(), pyr[0].type(), work);
    pyr[kLevels - 1].copyTo(work[kLevels - 1]);
    for (int i = kLevels - 2; i >= 0; --i) {
        cv::pyrUp(work[i + 1], work[i], pyr[i].size(), cv::BORDER_REFLECT_101);
        cv::add(work[i], pyr[i], work[i]);
    }
    work[0].convertTo(out8, CV_8U, 255.0);
}
