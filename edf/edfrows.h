#pragma once

#include <opencv2/core.hpp>

#include <algorithm>

// Work over the rows of an image on OpenCV's pool. The bands that these
// helpers hand out depend on the image alone, never on the number of
// threads, and each band writes only its own rows: the result is the same,
// byte for byte, on any number of threads.

// Runs f(first, end) over row bands of [0, rows) on OpenCV's pool, in
// stripes of some sixteen thousand elements; small images run on the
// caller.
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

// Bands of bandRows rows (the last one shorter) over [0, rows).
struct EdfBands
{
    EdfBands(int rows, int bandRows)
        : rows(rows), bandRows(std::max(1, bandRows))
    {
    }
    int count() const { return (rows + bandRows - 1) / bandRows; }
    int first(int band) const { return band * bandRows; }
    int end(int band) const { return std::min(rows, (band + 1) * bandRows); }

    int rows;
    int bandRows;
};

// Runs f(first, end) for each band, the bands spread over OpenCV's pool
// (one band a task); bands of fewer than some sixteen thousand elements in
// all run one after another on the caller.
template<class RowBand>
void edfForBands(const EdfBands& bands, int elementsPerRow, const RowBand& f)
{
    const int n = bands.count();
    const auto run = [&](int from, int to) {
        for (int b = from; b < to; ++b)
            f(bands.first(b), bands.end(b));
    };
    if (n < 2 || double(bands.rows) * double(elementsPerRow) < 16384.0) {
        run(0, n);
        return;
    }
    cv::parallel_for_(cv::Range(0, n), [&](const cv::Range& r) { run(r.start, r.end); }, n);
}

// The rows of a band for an image of rowBytes bytes a row: an even number,
// about budget bytes in all, between lo and hi rows.
inline int edfBandRows(size_t rowBytes, size_t budget, int lo, int hi)
{
    const size_t rows = budget / std::max<size_t>(1, rowBytes);
    const int r = int(std::min<size_t>(size_t(hi), std::max<size_t>(size_t(lo), rows)));
    return std::max(2, r & ~1);
}
