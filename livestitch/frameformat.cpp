/*
 * Turns raw camera buffers into 8-bit, 3-channel images: the format gives the bits a pixel, those
 * give the row size and default stride, and input that cannot hold whole rows yields an empty
 * image.
 */
#include "livestitch/frameformat.h"
#include "base/pixelhelpers.h"

#include <opencv2/imgproc.hpp>

int frameFormatBits(int format)
{
    switch (format) {
    case eFrameRgb24: return 24;
    case eFrameRgb48: return 48;
    case eFrameRgba32: return 32;
    case eFrameRgba64: return 64;
    default: return 0;
    }
}

int frameDefaultStride(int format, int width)
{
    return int(frameStride(width, frameFormatBits(format)));
}

cv::Mat frameToImage(const unsigned char* data, int width, int height, int format, int stride)
{
    const int bits = frameFormatBits(format);
    if (!data || width <= 0 || height <= 0 || bits == 0)
        return cv::Mat();
    const long long rowBytes = (long long)bits / 8 * width;
    if (stride == 0)
        stride = frameDefaultStride(format, width);
    // This also refuses negative strides. Ten RGB24 pixels need 30 bytes, so a stride of 29 fails
    // and the padded default of 32 passes.
    if (stride < rowBytes)
        return cv::Mat();
    uchar* p = const_cast<uchar*>(data);
    cv::Mat out;
    switch (format) {
    case eFrameRgb24:
        cv::Mat(height, width, CV_8UC3, p, size_t(stride)).copyTo(out);
        break;
    case eFrameRgb48:
        // Dividing by 257 maps the 16-bit range exactly onto 8 bits: 65535 / 257 = 255.
        cv::Mat(height, width, CV_16UC3, p, size_t(stride)).convertTo(out, CV_8U, 1.0 / 257);
        break;
    case eFrameRgba32:
        cv::cvtColor(cv::Mat(height, width, CV_8UC4, p, size_t(stride)), out, cv::COLOR_RGBA2RGB);
        break;
    case eFrameRgba64: {
        cv::Mat rgb;
        cv::cvtColor(cv::Mat(height, width, CV_16UC4, p, size_t(stride)), rgb, cv::COLOR_RGBA2RGB);
        rgb.convertTo(out, CV_8U, 1.0 / 257);
        break;
    }
    }
    return out;
}
