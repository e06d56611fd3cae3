#pragma once
// Small geometric helpers shared by the stitching processor and its canvas.

#include <opencv2/core.hpp>

namespace kvstitch {

// Rounds to the nearest integer, halves away from zero.
int roundHalfAway(double v);

// Side of the textured template window for a w x h image: the fourth root of
// w*h, times 0.5, rounded, times 10.
int templateSide(int w, int h);

// Moves r into an image of the given size, shrinking it only where it is
// larger than the image. The result may start elsewhere than r: callers use
// its real position. Empty when the image is empty.
cv::Rect fitRect(cv::Rect r, cv::Size image);

} // namespace kvstitch
