/*
 * Turns raw frame buffers of four pixel formats into the 8-bit RGB images used for fusing, and
 * turns such images back into rows of a given format. Both directions switch on the format: alpha
 * is dropped on the way in and written as opaque on the way out, and 16-bit values are scaled by
 * 257. toOutput() keeps its memory between calls in a storage and view pair that the caller owns.
 */
#include "edf/edfframelayout.h"

#include "base/pixelhelpers.h"

#include "edf/edfbufferpool.h"
#include "edf/edfrows.h"
#include "edf/edftypes.h"

#include <cstring>
#include <limits>

bool CEdfFrameLayout::isSupported(int format)
{
    // Relies on the enum listing its formats without gaps between these two.
    return format >= eFrameRgb24 && format <= eFrameRgba64;
}

int CEdfFrameLayout::bytesPerPixel(int format)
{
    switch (format) {
    case eFrameRgb24: return 3;
    case eFrameRgb48: return 6;
    case eFrameRgba32: return 4;
    case eFrameRgba64: return 8;
    default: return 0;
    }
}

int CEdfFrameLayout::defaultStride(int format, int width)
{
    return int(frameStride(width, 8 * bytesPerPixel(format)));
}

int CEdfFrameLayout::outputType(int format)
{
    switch (format) {
    case eFrameRgb48: return CV_16UC3;
    case eFrameRgba32: return CV_8UC4;
    case eFrameRgba64: return CV_16UC4;
    default: return CV_8UC3;
    }
}

bool CEdfFrameLayout::toRgb8(const uchar* data, int width, int height, int stride,
                             int format, cv::Mat& dst)
{
    if (!data || width <= 0 || height <= 0 || !isSupported(format))
        return false;
    // 64-bit, because 8 bytes times a large width can pass the int range before the size check
    // refuses it.
    const long long rowBytes = 1LL * bytesPerPixel(format) * width;
    // Keep every size the image library computes within int.
    if (rowBytes * height > std::numeric_limits<int>::max() / 2)
        return false;
    if (stride == 0)
        stride = defaultStride(format, width);
    if (stride < rowBytes)
        return false;
    // Rows of 16-bit values must start on a value.
    if ((format == eFrameRgb48 || format == eFrameRgba64) && stride % 2 != 0)
        return false;

    // All refusals are above this line, so dst is untouched when false is returned.
    dst.create(height, width, CV_8UC3);
    switch (format) {
    case eFrameRgb24: {
        const cv::Mat src(height, width, CV_8UC3, const_cast<uchar*>(data), size_t(stride));
        src.copyTo(dst);
        break;
    }
    case eFrameRgb48: {
        const cv::Mat src(height, width, CV_16UC3, const_cast<uchar*>(data), size_t(stride));
        // 65535 / 257 is exactly 255, so full scale stays full scale. Results are rounded: 32768
        // gives 127.502 and then 128.
        src.convertTo(dst, CV_8U, 1.0 / 257.0);
        break;
    }
    case eFrameRgba32: {
        const cv::Mat src(height, width, CV_8UC4, const_cast<uchar*>(data), size_t(stride));
        for (int y = 0; y < height; ++y) {
            const uchar* s = src.ptr<uchar>(y);
            uchar* d = dst.ptr<uchar>(y);
            for (int x = 0; x < width; ++x, s += 4, d += 3) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
        break;
    }
    case eFrameRgba64: {
        const cv::Mat src(height, width, CV_16UC4, const_cast<uchar*>(data), size_t(stride));
        for (int y = 0; y < height; ++y) {
            const ushort* s = src.ptr<ushort>(y);
            uchar* d = dst.ptr<uchar>(y);
            for (int x = 0; x < width; ++x, s += 4, d += 3) {
                for (int c = 0; c < 3; ++c)
                    d[c] = cv::saturate_cast<uchar>(s[c] / 257.0);
            }
        }
        break;
    }
    }
    return true;
}

void CEdfFrameLayout::toOutput(const cv::Mat& rgb8, int format, cv::Mat& storage,
                               cv::Mat& view)
{
    CV_Assert(rgb8.type() == CV_8UC3 && isSupported(format));
    const int w = rgb8.cols;
    const int h = rgb8.rows;
    const int stride = defaultStride(format, w);
    // The width is compared as well as the stride, since padding can hide a change: Rgb24 rows of
    // 3 and of 4 pixels both take 12 bytes.
    if (storage.rows != h || storage.cols != stride || storage.type() != CV_8UC1
        || view.cols != w) {
        storage.release();
        CEdfBufferPool::use(storage);
        storage.create(h, stride, CV_8UC1);
        // The conversions below write only pixels, so the padding cleared here stays zero while
        // the memory is reused.
        storage.setTo(0);
        // view points into storage without owning it, so it has to be rebuilt with each new
        // allocation.
        view = cv::Mat(h, w, outputType(format), storage.data, size_t(stride));
    }
    // Rows in bands on OpenCV's pool, each band converting its own rows.
    edfParallelRows(h, 3 * w, [&](int first, int end) {
        const cv::Mat src = rgb8.rowRange(first, end);
        // copyTo() and convertTo() keep dst's memory only if its size and type already match,
        // which is why view carries the format's output type.
        cv::Mat dst = view.rowRange(first, end);
        switch (format) {
        case eFrameRgb24:
            src.copyTo(dst);
            break;
        case eFrameRgb48:
            // 255 * 257 is 65535, and toRgb8() gets each value back exactly.
            src.convertTo(dst, CV_16U, 257.0);
            break;
        case eFrameRgba32:
            for (int y = 0; y < src.rows; ++y) {
                const uchar* s = src.ptr<uchar>(y);
                uchar* d = dst.ptr<uchar>(y);
                for (int x = 0; x < w; ++x, s += 3, d += 4) {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    d[3] = 255;
                }
            }
            break;
        case eFrameRgba64:
            for (int y = 0; y < src.rows; ++y) {
                const uchar* s = src.ptr<uchar>(y);
                ushort* d = dst.ptr<ushort>(y);
                for (int x = 0; x < w; ++x, s += 3, d += 4) {
                    d[0] = ushort(s[0] * 257);
                    d[1] = ushort(s[1] * 257);
                    d[2] = ushort(s[2] * 257);
                    d[3] = 65535;
                }
            }
            break;
        }
    });
}
