/*
 * Finds the shift and scale that lay a frame over a reference by comparing grey versions of both,
 * from a coarse level up to full size. The two grey pyramids are members and must be filled for
 * images of one size before search() runs: searchAlignment() does both in one call, while
 * mapAndGrey() fills them in the pass that also maps the frame's colours. search() then refines
 * one alignment from the smallest level down to level 0.
 */
#include "edf/edfengine.h"

#include "edf/edfaligngrid.h"
#include "edf/edfbandpyr.h"
#include "edf/edfbufferpool.h"
#include "edf/edfbytemap.h"
#include "edf/edfgreyrows.h"
#include "edf/edfrows.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {
const int kCoarsest = 32;
// The search covers scale changes of up to 10 % between frames.
const float kMinScale = 0.9f;
const float kMaxScale = 1.1f;
}

// Halves the size, rounding up, until the next level would be 32 pixels or less in either
// direction. From 640 x 480 this gives 320 x 240, 160 x 120 and 80 x 60; 40 x 30 is refused, so
// the result is 4.
int CEdfEngine::levelCount(cv::Size size)
{
    int levels = 1;
    for (;;) {
        const cv::Size next((size.width + 1) / 2, (size.height + 1) / 2);
        if (next.width <= kCoarsest || next.height <= kCoarsest)
            return levels;
        size = next;
        ++levels;
    }
}

void CEdfEngine::allocateLevels(cv::Size size, std::vector<cv::Mat>& pyr)
{
    pyr.resize(levelCount(size));
    for (cv::Mat& level : pyr)
        CEdfBufferPool::use(level);
    // Only level 0 is sized here, because the row loops write straight into it; reduceLevels()
    // fills the others.
    pyr[0].create(size, CV_8UC1);
}

void CEdfEngine::reduceLevels(std::vector<cv::Mat>& pyr)
{
    // Ascending order matters, since each level is read from the one just written.
    for (size_t i = 1; i < pyr.size(); ++i)
        CEdfBandPyr::downLevel(pyr[i - 1], pyr[i]);
}

void CEdfEngine::greyPyramid(const cv::Mat& image, std::vector<cv::Mat>& pyr)
{
    // Grey rows and reduced levels in bands of rows.
    allocateLevels(image.size(), pyr);
    edfParallelRows(image.rows, 3 * image.cols, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            CEdfGreyRows::grey(image.ptr<uchar>(y), pyr[0].ptr<uchar>(y), image.cols);
    });
    reduceLevels(pyr);
}

// Changes frame in place but leaves reference as it is, mapping it through a scratch row.
// reference must have the frame's size, as its rows are read with the frame's width and height.
void CEdfEngine::mapAndGrey(cv::Mat& frame, const CEdfByteMap& frameMap, const cv::Mat& reference,
                            const CEdfByteMap& refMap)
{
    allocateLevels(frame.size(), m_pyrFrame);
    allocateLevels(frame.size(), m_pyrRef);
    const int w = frame.cols;
    edfParallelRows(frame.rows, 6 * w, [&](int first, int end) {
        uchar* mapped = CEdfBandPyr::scratch(CEdfBandPyr::eRow, 1, 3 * w, CV_8UC1).ptr<uchar>();
        for (int y = first; y < end; ++y) {
            uchar* f = frame.ptr<uchar>(y);
            frameMap.map(f, f, 3 * w);
            CEdfGreyRows::grey(f, m_pyrFrame[0].ptr<uchar>(y), w);
            const uchar* r = reference.ptr<uchar>(y);
            if (!refMap.identity()) {
                refMap.map(r, mapped, 3 * w);
                r = mapped;
            }
            CEdfGreyRows::grey(r, m_pyrRef[0].ptr<uchar>(y), w);
        }
    });
    reduceLevels(m_pyrRef);
    reduceLevels(m_pyrFrame);
}

// Adds up squared grey differences over a sparse grid of frame points. Points that land outside r
// are skipped, so two alignments can have different counts; the cost therefore carries count
// beside sum.
CEdfEngine::Cost CEdfEngine::alignmentCost(const cv::Mat& r, const cv::Mat& f, int dx, int dy,
                                           float s)
{
    CV_Assert(r.type() == CV_8UC1 && f.type() == CV_8UC1 && r.size() == f.size());
    const int w = f.cols;
    const int h = f.rows;
    const int colStep = CEdfAlignGrid::spacing(w);
    const int rowStep = CEdfAlignGrid::spacing(h);
    Cost cost;
    if (h <= rowStep)
        return cost;
    const int cx = w / 2;
    const int cy = h / 2;
    for (int y = 0; y < h - rowStep; y += rowStep) {
        const int ry = CEdfAlignGrid::mapCoordinate(y, dy, cy, s);
        if (ry < 0 || ry >= h)
            continue;
        const uchar* fr = f.ptr<uchar>(y);
        const uchar* rr = r.ptr<uchar>(ry);
        for (int x = 0; x < w - colStep; x += colStep) {
            const int rx = CEdfAlignGrid::mapCoordinate(x, dx, cx, s);
            if (rx < 0 || rx >= w)
                continue;
            const int diff = int(fr[x]) - int(rr[rx]);
            cost.sum += diff * diff;
            ++cost.count;
        }
    }
    return cost;
}

CEdfEngine::Alignment CEdfEngine::searchAlignment(const cv::Mat& frame, const cv::Mat& reference,
                                                  Alignment start)
{
    CV_Assert(frame.size() == reference.size());
    greyPyramid(reference, m_pyrRef);
    greyPyramid(frame, m_pyrFrame);
    return search(start);
}

// The shift in start counts in pixels of the coarsest level, as it is used there without
// conversion; the returned shift is in full-size pixels.
CEdfEngine::Alignment CEdfEngine::search(Alignment start)
{
    Alignment a = start;
    std::vector<Alignment> candidates;
    std::vector<Cost> costs;
    for (int level = int(m_pyrRef.size()) - 1; level >= 0; --level) {
        const cv::Mat& r = m_pyrRef[level];
        const CEdfAlignGrid grid(m_pyrFrame[level]);
        // One scale step moves the level's left and right borders by a
        // pixel each; smaller steps change no grid point's nearest pixel.
        const float step = 2.0f / float(r.cols);
        Cost c = grid.cost(r, a.dx, a.dy, a.s);
        // Shift and scale are searched together: moving one while the other
        // stays can end in a false minimum where a scale change mimics part
        // of a shift. The neighbours' costs are independent and computed in
        // parallel; the best is then chosen in their fixed order, so the
        // result does not depend on the threads.
        for (;;) {
            candidates.clear();
            for (int k = -1; k <= 1; ++k) {
                const float s = a.s + k * step;
                // A level 80 pixels wide has a step of 0.025, so from 1.0 the scales tried are
                // 0.975, 1.0 and 1.025. With all three in range there are 26 candidates; with one
                // outer scale out of range there are 17.
                if (s < kMinScale || s > kMaxScale)
                    continue;
                for (int i = -1; i <= 1; ++i) {
                    for (int j = -1; j <= 1; ++j) {
                        if (i == 0 && j == 0 && k == 0)
                            continue;
                        candidates.push_back(Alignment{a.dx + i, a.dy + j, s});
                    }
                }
            }
            costs.assign(candidates.size(), Cost());
            cv::parallel_for_(cv::Range(0, int(candidates.size())), [&](const cv::Range& range) {
                for (int n = range.start; n < range.end; ++n) {
                    const Alignment& t = candidates[size_t(n)];
                    costs[size_t(n)] = grid.cost(r, t.dx, t.dy, t.s);
                }
            });
            Alignment best = a;
            for (size_t n = 0; n < candidates.size(); ++n) {
                if (costs[n].lowerThan(c)) {
                    c = costs[n];
                    best = candidates[n];
                }
            }
            // Comparing floats exactly works here: best starts as a copy of a, so s is equal
            // unless a neighbour was taken.
            if (best.dx == a.dx && best.dy == a.dy && best.s == a.s)
                break;
            a = best;
        }
        // The next level has twice the resolution, so a shift of 3 becomes 6 there; s is a ratio
        // and stays.
        if (level > 0) {
            a.dx *= 2;
            a.dy *= 2;
        }
    }
    return a;
}
