#pragma once

#include <opencv2/core.hpp>

// A fuser merges the frames of a focus series, one after another, into one
// image that takes every region from the frame in which it is sharpest.
// Images in and out are 8-bit with 3 channels.
class CEdfFuser
{
public:
    virtual ~CEdfFuser();
    // Merges frame into the fused state and writes the fused image into out
    // (out's memory is reused when it already has the frame's size).
    virtual void fuse(const cv::Mat& frame, cv::Mat& out) = 0;
    // Starts a new series with its first frame.
    virtual void reset(const cv::Mat& first) = 0;
};
