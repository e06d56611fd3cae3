#pragma once

#include <opencv2/core.hpp>

#include <algorithm>

// Runs f(first, end) over row bands of [0, rows) on OpenCV's pool, in
// stripes of some sixteen thousand elements; small images run on the
// caller. Each row is written by one band only, so the result is the same
// on any number of threads.
template<class RowBand>
void edfParallelRows(int rows, int elementsPerRow, const RowBand& f)
{
    const double elements = double(rows) * double(elementsPerRow);
    const double stripes = std::min(double(rows), elements / 16384.0);
    if (stripes < 2.0) {
        f(0, rows);
        return;
    }
    cv::parallel_for_(cv::Range(0, rows), [&](const cv::Range& r) { f(r.start, r.end); }, stripes);
}
