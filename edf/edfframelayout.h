#pragma once

#include <opencv2/core.hpp>

#include <cstddef>

// Conversions between the pushed buffers of an eFrameFormat and the 8-bit
// 3-channel images the EDF engine works on, and back into the result layout.
class CEdfFrameLayout
{
public:
    static bool isSupported(int format);
    // Bytes of one pixel in the given format (0 for an unsupported one).
    static int bytesPerPixel(int format);
    // Row length padded to a multiple of 4 bytes.
    static int defaultStride(int format, int width);
    // The image library's pixel type of a result in this format.
    static int outputType(int format);

    // Converts a pushed buffer into dst (8-bit, 3 channels), reusing dst's
    // memory when it already has the size. A stride of 0 means the default.
    // Returns false, leaving dst alone, for arguments that do not describe a
    // readable buffer.
    static bool toRgb8(const uchar* data, int width, int height, int stride,
                       int format, cv::Mat& dst);

    // Writes an 8-bit 3-channel image into the result layout of the format:
    // rows of defaultStride() bytes in storage (padding bytes zero), seen
    // through view. storage is reused while the size stays.
    static void toOutput(const cv::Mat& rgb8, int format, cv::Mat& storage,
                         cv::Mat& view);
};
