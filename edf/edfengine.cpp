#include "edf/edfengine.h"

#include "edf/edfbufferpool.h"
#include "edf/edfbytemap.h"
#include "edf/edffuser.h"
#include "edf/edfrows.h"
#include "edf/edftypes.h"
#include "edf/pyrfuser.h"
#include "edf/stackfuser.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>


namespace {

// Bytes of the warp's fill, through the fill's table where it has one.
void copyFill(const uchar* src, uchar* dst, int n, const CEdfByteMap* map)
{
    if (map)
        map->map(src, dst, n);
    else
        std::memcpy(dst, src, size_t(n));
}

} // namespace

CEdfEngine::CEdfEngine(int mode)
{
    if (mode == eEdfPyramidMax || mode == eEdfPyramidWeighted)
        m_fuser.reset(new CPyrFuser(mode));
    else if (mode == eEdfFocusStack)
        m_fuser.reset(new CStackFuser());
}

CEdfEngine::CEdfEngine(std::unique_ptr<CEdfFuser> fuser)
    : m_fuser(std::move(fuser))
{
}

CEdfEngine::~CEdfEngine() = default;

void CEdfEngine::reset()
{
    m_fuser.reset();
    m_reference.release();
    m_last = Alignment();
}

void CEdfEngine::start(const cv::Mat& first)
{
    if (!m_fuser)
        CV_Error(cv::Error::StsNotImplemented, "unsupported fusion mode");
    CV_Assert(!first.empty() && first.type() == CV_8UC3);
    m_fuser->reset(first);
    // The reference may share the last result's pixels: the caller's.
    m_reference.release();
    CEdfBufferPool::use(m_reference);
    first.copyTo(m_reference);
    m_last = Alignment();
}

void CEdfEngine::fuse(cv::Mat& frame, cv::Mat& out)
{
    if (!m_fuser)
        CV_Error(cv::Error::StsNotImplemented, "unsupported fusion mode");
    CV_Assert(!frame.empty() && frame.type() == CV_8UC3);
    if (!m_reference.empty()) {
        if (frame.size() != m_reference.size())
            CV_Error(cv::Error::StsUnmatchedSizes, "frame size differs from the series");
        // The brightness of both images, then the alignment on their grey
        // pyramids: the frame takes its table in place; the reference goes
        // through its table only where it is read (its grey level and the
        // warp's fill), as it is replaced by the output below.
        uchar frameTable[256];
        uchar refTable[256];
        brightnessTables(frame, m_reference, frameTable, refTable);
        const CEdfByteMap frameMap(frameTable);
        const CEdfByteMap refMap(refTable);
        mapAndGrey(frame, frameMap, m_reference, refMap);
        m_last = search(Alignment{0, 0, 1.f});
        // The inverse of the search's mapping: reference point p shows the
        // frame at (p - centre) / s + centre + (dx, dy).
        const float s = m_last.s;
        warpFrom(frame, -m_last.dx * s, -m_last.dy * s, 1.0f / s, m_reference, &refMap);
    }
    CEdfBufferPool::use(out);
    // Every read of the reference is behind us: the fuser may write over
    // its pixels when out is the buffer of the last call.
    m_fuser->fuse(frame, out);
    m_reference = out;
}

void CEdfEngine::brightnessTables(const cv::Mat& frame, const cv::Mat& reference, uchar* frameTable,
                                  uchar* refTable)
{
    CV_Assert(frame.type() == CV_8UC3 && reference.type() == CV_8UC3 && frame.size() == reference.size());
    const int rows = frame.rows;
    const int cols = frame.cols;
    const int rowStep = std::max(1, rows / 100);
    const int colStep = std::max(1, cols / 100);
    // 64-bit sums: bright frames of many samples exceed 32 bits in the
    // products below. The sample rows are summed in fixed groups, a group a
    // task, and the groups' sums added in their order.
    std::vector<int> sampleRows;
    for (int y = 0; y < rows - rowStep; y += rowStep)
        sampleRows.push_back(y);
    const int groupRows = 8;
    const int groups = (int(sampleRows.size()) + groupRows - 1) / groupRows;
    std::vector<int64_t> frameSums(size_t(groups), 0);
    std::vector<int64_t> refSums(size_t(groups), 0);
    const auto sumGroups = [&](const cv::Range& range) {
        for (int g = range.start; g < range.end; ++g) {
            int64_t fs = 0;
            int64_t rs = 0;
            const int last = std::min(int(sampleRows.size()), (g + 1) * groupRows);
            for (int i = g * groupRows; i < last; ++i) {
                const uchar* f = frame.ptr<uchar>(sampleRows[size_t(i)]);
                const uchar* r = reference.ptr<uchar>(sampleRows[size_t(i)]);
                int x = 0;
                do {
                    fs += f[3 * x] + f[3 * x + 1] + f[3 * x + 2];
                    rs += r[3 * x] + r[3 * x + 1] + r[3 * x + 2];
                    x += colStep;
                } while (x < cols - colStep);
            }
            frameSums[size_t(g)] = fs;
            refSums[size_t(g)] = rs;
        }
    };
    if (groups > 1)
        cv::parallel_for_(cv::Range(0, groups), sumGroups, groups);
    else
        sumGroups(cv::Range(0, groups));
    int64_t e = 1;
    int64_t d = 1;
    for (int g = 0; g < groups; ++g) {
        e += frameSums[size_t(g)];
        d += refSums[size_t(g)];
    }
    const int64_t target = (d + e) / 2;
    for (int i = 0; i < 256; ++i) {
        frameTable[i] = uchar(std::min<int64_t>(255, i * target / e));
        refTable[i] = uchar(std::min<int64_t>(255, i * target / d));
    }
}

void CEdfEngine::equaliseBrightness(cv::Mat& frame, cv::Mat& reference)
{
    if (frame.empty() || reference.empty())
        return;
    uchar frameTable[256];
    uchar refTable[256];
    brightnessTables(frame, reference, frameTable, refTable);
    const CEdfByteMap frameMap(frameTable);
    const CEdfByteMap refMap(refTable);
    // Both images in one pass over the rows; a table that changes nothing
    // is not applied.
    if (frameMap.identity() && refMap.identity())
        return;
    const int n = frame.cols * 3;
    edfParallelRows(frame.rows, 2 * n, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            frameMap.map(frame.ptr<uchar>(y), frame.ptr<uchar>(y), n);
            refMap.map(reference.ptr<uchar>(y), reference.ptr<uchar>(y), n);
        }
    });
}

void CEdfEngine::warp(cv::Mat& frame, float u, float v, float t, const cv::Mat& fill)
{
    warpFrom(frame, u, v, t, fill, nullptr);
}

void CEdfEngine::warpFrom(cv::Mat& frame, float u, float v, float t, const cv::Mat& fill, const CEdfByteMap* fillMap)
{
    CV_Assert(frame.type() == CV_8UC3);
    const bool haveFill = !fill.empty();
    if (haveFill)
        CV_Assert(fill.type() == CV_8UC3 && fill.size() == frame.size());
    else
        fillMap = nullptr;
    const int w = frame.cols;
    const int h = frame.rows;
    const int cx = w / 2;
    const int cy = h / 2;
    // The mapping separates into one table per axis; -1 marks a source
    // outside the frame.
    m_mapX.resize(w);
    m_mapY.resize(h);
    bool identity = true;
    for (int x = 0; x < w; ++x) {
        const int sx = int(std::floor((x - u - cx) * t + cx + 0.5f));
        m_mapX[x] = sx >= 0 && sx < w ? sx : -1;
        identity = identity && sx == x;
    }
    for (int y = 0; y < h; ++y) {
        const int sy = int(std::floor((y - v - cy) * t + cy + 0.5f));
        m_mapY[y] = sy >= 0 && sy < h ? sy : -1;
        identity = identity && sy == y;
    }
    if (identity)
        return;
    // Along a row the sources run in stretches of neighbouring pixels (or
    // of the fill); each stretch is one block copy. The stretches are the
    // same for every row.
    m_runs.clear();
    for (int x = 0; x < w;) {
        const int sx = m_mapX[x];
        int n = 1;
        while (x + n < w && (sx < 0 ? m_mapX[x + n] < 0 : m_mapX[x + n] == sx + n))
            ++n;
        m_runs.push_back(Run{x, n, sx});
        x += n;
    }
    // The result goes into a second buffer of the frame size, which then
    // changes places with the frame.
    CEdfBufferPool::use(m_warpCopy);
    m_warpCopy.create(frame.size(), CV_8UC3);
    edfParallelRows(h, 3 * w, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uchar* d = m_warpCopy.ptr<uchar>(y);
            const int sy = m_mapY[y];
            const uchar* fl = haveFill ? fill.ptr<uchar>(y) : frame.ptr<uchar>(y);
            if (sy < 0) {
                copyFill(fl, d, 3 * w, fillMap);
                continue;
            }
            const uchar* s = frame.ptr<uchar>(sy);
            for (const Run& r : m_runs) {
                if (r.source >= 0)
                    std::memcpy(d + 3 * r.x, s + 3 * r.source, size_t(3 * r.length));
                else
                    copyFill(fl + 3 * r.x, d + 3 * r.x, 3 * r.length, fillMap);
            }
        }
    });
    cv::swap(frame, m_warpCopy);
}
