/*
 * Computes Gaussian pyramid steps band by band: each step takes a source window with spare rows,
 * runs OpenCV on it into per-thread scratch, and keeps only the rows unaffected by the window's
 * artificial edges. downLevel() drives downWindow() and downBand() over a whole level, while
 * upBand() returns a view into scratch instead of copying.
 */
#include "edf/edfbandpyr.h"

#include "edf/edfrows.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

const size_t kBandBudget = size_t(768) << 10;

// Memory of one slot, grown when a larger window comes and kept until the
// thread ends.
struct ScratchSlot
{
    ScratchSlot() = default;
    ScratchSlot(const ScratchSlot&) = delete;
    ScratchSlot& operator=(const ScratchSlot&) = delete;
    ~ScratchSlot() { cv::fastFree(data); }

    // Growing discards the old contents and invalidates headers over them. The fields are reset
    // before allocating, so a throwing fastMalloc leaves an empty slot, not a freed pointer.
    uchar* reserve(size_t n)
    {
        if (n > bytes) {
            cv::fastFree(data);
            data = nullptr;
            bytes = 0;
            data = static_cast<uchar*>(cv::fastMalloc(n));
            bytes = n;
        }
        return data;
    }

    uchar* data = nullptr;
    size_t bytes = 0;
};

} // namespace

cv::Mat CEdfBandPyr::scratch(Slot slot, int rows, int cols, int type)
{
    static thread_local ScratchSlot slots[eSlots];
    const size_t step = size_t(cols) * CV_ELEM_SIZE(type);
    return cv::Mat(rows, cols, type, slots[slot].reserve(std::max<size_t>(1, step * size_t(rows))), step);
}

int CEdfBandPyr::bandRows(size_t rowBytes)
{
    return edfBandRows(rowBytes, kBandBudget, 8, 32);
}

// The end is exclusive: rows 8 to 15 of a 100-row source need [14, 33), since row 15 reads up to
// 32.
cv::Range CEdfBandPyr::downWindow(int first, int end, int srcRows)
{
    // Reduced row y reads source rows 2y - 2 to 2y + 2; the window starts
    // on an even row, so that its reduced rows fall on the image's.
    return cv::Range(std::max(0, 2 * first - 2), std::min(srcRows, 2 * end + 1));
}

void CEdfBandPyr::downBand(const cv::Mat& window, int windowStart, int srcRows, cv::Mat& dst,
                           int first, int end)
{
    CV_Assert(windowStart % 2 == 0 && window.type() == dst.type());
    const int d0 = windowStart / 2;
    const int windowEnd = windowStart + window.rows;
    // At the source's real bottom the level's own height decides; elsewhere it is half the window,
    // rounded up. Window [14, 33) gives rows 7 to 16, of which the incomplete 7 and 16 are
    // dropped.
    const int rows = windowEnd == srcRows ? dst.rows - d0 : (window.rows + 1) / 2;
    cv::Mat tmp = scratch(eDownTmp, rows, dst.cols, dst.type());
    cv::pyrDown(window, tmp, tmp.size(), cv::BORDER_REFLECT_101);
    tmp.rowRange(first - d0, end - d0).copyTo(dst.rowRange(first, end));
}

void CEdfBandPyr::downLevel(const cv::Mat& src, cv::Mat& dst)
{
    dst.create((src.rows + 1) / 2, (src.cols + 1) / 2, src.type());
    const EdfBands bands(dst.rows, bandRows(size_t(src.cols) * src.elemSize()));
    edfForBands(bands, src.cols * 2 * src.channels(), [&](int first, int end) {
        const cv::Range w = downWindow(first, end, src.rows);
        downBand(src.rowRange(w), w.start, src.rows, dst, first, end);
    });
}

cv::Mat CEdfBandPyr::upBand(const cv::Mat& src, cv::Size dstSize, int first, int end, Slot slot)
{
    // Expanded rows 2y and 2y + 1 read source rows y - 1 to y + 1.
    const int s0 = std::max(0, first / 2 - 1);
    const int s1 = std::min(src.rows, (end - 1) / 2 + 2);
    const int d0 = 2 * s0;
    // For rows 8 to 15 from 50 source rows, s0 = 3 and s1 = 9 give 12 rows starting at 6. At the
    // source's end dstSize decides, so an odd height works.
    const int rows = s1 == src.rows ? dstSize.height - d0 : 2 * (s1 - s0);
    cv::Mat tmp = scratch(slot, rows, dstSize.width, src.type());
    cv::pyrUp(src.rowRange(s0, s1), tmp, tmp.size(), cv::BORDER_REFLECT_101);
    return tmp.rowRange(first - d0, end - d0);
}
