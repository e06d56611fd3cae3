#pragma once

#include "edf/edfengine.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <vector>

// The sparse grid of one frame level that the alignment search compares
// with the reference: the grid points' grey values are read once, and each
// mapping then costs one table per axis and a walk over the samples. Gives
// the same sums and counts as CEdfEngine::alignmentCost.
class CEdfAlignGrid
{
public:
    // f: an 8-bit grey level of the frame.
    explicit CEdfAlignGrid(const cv::Mat& f);

    // The cost of mapping the grid into r (of the frame level's size) by
    // (dx, dy, s); callable from several threads at once.
    CEdfEngine::Cost cost(const cv::Mat& r, int dx, int dy, float s) const;

    // Where grid coordinate p lands on the reference axis of centre c for
    // shift d and scale s: the nearest pixel, halves rounded up.
    static int mapCoordinate(int p, int d, int c, float s)
    {
        return int(std::floor((p - d - c) * s + c + 0.5f));
    }
    // The grid's spacing along an axis of that many pixels.
    static int spacing(int pixels) { return pixels < 300 ? 2 : pixels / 100; }

private:
    cv::Size m_size;
    std::vector<int> m_xs;       // grid columns
    std::vector<int> m_ys;       // grid rows
    std::vector<uchar> m_values; // the frame at the grid points, row by row
};
