#pragma once

#include <opencv2/core.hpp>

#include <cstddef>

// OpenCV's Gaussian pyramid steps (cv::pyrDown, cv::pyrUp, both with
// BORDER_REFLECT_101) one band of rows at a time. Each band is computed
// from a window of the source that holds every row its kernel reaches, and
// the window's own edge rows are dropped: the band's rows come out exactly
// as the whole-image call gives them, wherever the band edges lie. Bands
// of one level can thus run on different threads, and the work on a band
// can follow right after, while its rows are still in the cache.
//
// The temporary rows live in scratch memory of the calling thread, kept
// from call to call (see scratch()).
class CEdfBandPyr
{
public:
    // Scratch slots of the calling thread; a slot's rows stay valid until
    // the slot is asked for again on the same thread.
    enum Slot
    {
        eDownTmp = 0,  // the reduced window
        eUpFirst,      // expanded windows, up to three at a time
        eUpSecond,
        eUpThird,
        eWindowFirst,  // source windows a caller converts, up to two
        eWindowSecond,
        eRow,          // one converted row
        eSlots
    };

    // Source rows [start, end) that rows [first, end) of the reduced image
    // need from a source of srcRows rows.
    static cv::Range downWindow(int first, int end, int srcRows);
    // Rows [first, end) of dst (the reduced level, its full size) from
    // window, rows [windowStart, windowStart + window.rows) of a source of
    // srcRows rows, as downWindow gives them.
    static void downBand(const cv::Mat& window, int windowStart, int srcRows, cv::Mat& dst,
                         int first, int end);
    // The whole reduced level dst (created in its default size) in bands
    // on OpenCV's pool.
    static void downLevel(const cv::Mat& src, cv::Mat& dst);

    // Rows [first, end) of src expanded to dstSize, in the slot's scratch:
    // row j - first of the result is row j of the expanded image.
    static cv::Mat upBand(const cv::Mat& src, cv::Size dstSize, int first, int end, Slot slot);

    // An image header over the slot's scratch.
    static cv::Mat scratch(Slot slot, int rows, int cols, int type);

    // Bands for a level of rowBytes bytes a row: some 768 KB each, of 8 to
    // 32 rows (an even number).
    static int bandRows(size_t rowBytes);
};
