/*
 * Samples a frame on a sparse grid once, then scores shift-and-scale mappings by summing squared
 * grey differences against a reference. The constructor fills the grid and its values; cost() only
 * reads them and keeps its tables in locals, so threads can share one object.
 */
#include "edf/edfaligngrid.h"

#include <cmath>

CEdfAlignGrid::CEdfAlignGrid(const cv::Mat& f)
    : m_size(f.size())
{
    CV_Assert(f.type() == CV_8UC1);
    const int colStep = spacing(f.cols);
    const int rowStep = spacing(f.rows);
    if (f.rows <= rowStep)
        return;
    // The strict bound leaves out the far edge: 100 columns at spacing 2 give 0 to 96, 49 points.
    for (int x = 0; x < f.cols - colStep; x += colStep)
        m_xs.push_back(x);
    for (int y = 0; y < f.rows - rowStep; y += rowStep)
        m_ys.push_back(y);
    m_values.reserve(m_xs.size() * m_ys.size());
    for (int y : m_ys) {
        const uchar* row = f.ptr<uchar>(y);
        for (int x : m_xs)
            m_values.push_back(row[x]);
    }
}

CEdfEngine::Cost CEdfAlignGrid::cost(const cv::Mat& r, int dx, int dy, float s) const
{
    CV_Assert(r.type() == CV_8UC1 && r.size() == m_size);
    CEdfEngine::Cost cost;
    const int w = m_size.width;
    const int h = m_size.height;
    const int cx = w / 2;
    const int cy = h / 2;
    // The columns that land inside r, as (grid index, reference column);
    // the rows that land outside are skipped whole.
    const int nx = int(m_xs.size());
    std::vector<int> inside;
    std::vector<int> target;
    inside.reserve(nx);
    target.reserve(nx);
    for (int i = 0; i < nx; ++i) {
        // With w = 100, dx = 20 and s = 1, column 10 maps to floor(-9.5) = -10 and is dropped.
        const int rx = mapCoordinate(m_xs[i], dx, cx, s);
        if (rx >= 0 && rx < w) {
            inside.push_back(i);
            target.push_back(rx);
        }
    }
    const int n = int(inside.size());
    if (n == 0)
        return cost;
    for (size_t j = 0; j < m_ys.size(); ++j) {
        const int ry = mapCoordinate(m_ys[j], dy, cy, s);
        if (ry < 0 || ry >= h)
            continue;
        // Values are stored nx to a row even when columns were dropped, so inside[k] indexes the
        // full grid row.
        const uchar* f = m_values.data() + j * size_t(nx);
        const uchar* rr = r.ptr<uchar>(ry);
        // A row of at most about 150 points sums far inside 32 bits.
        int sum = 0;
        for (int k = 0; k < n; ++k) {
            const int diff = int(f[inside[k]]) - int(rr[target[k]]);
            sum += diff * diff;
        }
        cost.sum += sum;
        cost.count += n;
    }
    return cost;
}
