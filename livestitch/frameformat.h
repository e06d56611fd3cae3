#pragma once
// Pixel formats of frames pushed into the live processors and their
// conversion into the 8-bit, 3-channel images the processors work on.

#include <opencv2/core.hpp>

enum eFrameFormat {
    eFrameRgb24 = 0,   // 24-bit RGB
    eFrameRgb48 = 1,   // 48-bit RGB, 16 bits a channel
    eFrameRgba32 = 2,  // 32-bit RGBA
    eFrameRgba64 = 3   // 64-bit RGBA, 16 bits a channel
};

// Bits a pixel of a format; 0 for an unknown format.
int frameFormatBits(int format);

// Default row stride in bytes: rows padded to a multiple of 4 bytes.
int frameDefaultStride(int format, int width);

// Converts a pushed buffer into a new 8-bit 3-channel image that owns its
// pixels (channel order unchanged). stride 0 means the default stride.
// Returns an empty image for a null buffer, a non-positive size, an unknown
// format or a stride smaller than one row of pixels.
cv::Mat frameToImage(const unsigned char* data, int width, int height, int format, int stride);
