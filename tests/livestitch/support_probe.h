/*
 * Static wrappers call the stitcher's inner stages one at a time and copy out the state they leave
 * behind, so a test can check a stage without running the whole pipeline. Reads of the two queues
 * and of the canvas positions take the owner's mutex and return copies. The other wrappers take no
 * lock, so they belong in tests where no worker thread is running.
 */
#pragma once
// White-box access to the stitcher's private stages for the unit tests.

#include "livestitch/kvprocessor.h"
#include "livestitch/stitchcanvas.h"

#include <deque>
#include <vector>

class KvProcessorProbe
{
public:
    struct Shift { double a, b, dx, dy; bool unambiguous; };

    static Shift estimate(CKvProcessor& p, const cv::Mat& frameGrey, const cv::Mat& refGrey)
    {
        // The call must come first: the flag is a member that the stages update, so it is read
        // only once they are done.
        const CKvProcessor::ShiftResult r = p.estimateShift(frameGrey, refGrey);
        return Shift{r.a, r.b, r.dx, r.dy, p.m_unambiguous};
    }
    static bool features(CKvProcessor& p, const cv::Mat& f, const cv::Mat& r, cv::Point2f& off)
    {
        return p.matchFeatures(f, r, off);
    }
    static Shift templ(CKvProcessor& p, const cv::Mat& f, const cv::Mat& r, cv::Point tpl, cv::Point search)
    {
        // Set beforehand so that a false value afterwards comes from this call and not from an
        // earlier one on the same processor.
        p.m_unambiguous = true;
        const CKvProcessor::ShiftResult s = p.templateShift(f, r, tpl, search);
        return Shift{s.a, s.b, s.dx, s.dy, p.m_unambiguous};
    }
    static cv::Point coarse(CKvProcessor& p, const cv::Mat& f, const cv::Mat& r) { return p.coarseShift(f, r); }
    static cv::Point templatePos(const CKvProcessor& p) { return p.m_tplPos; }
    static cv::Point searchPos(const CKvProcessor& p) { return p.m_searchPos; }
    static int fastThreshold(const cv::Mat& w) { return CKvProcessor::fastThreshold(w); }
    static cv::Point2d centroid(const cv::Mat& s, cv::Point p) { return CKvProcessor::weightedCentroid(s, p, cv::Size(5, 5)); }

    // Lets pushFrame queue frames without a worker taking them.
    static void setRunningWithoutWorker(CKvProcessor& p, bool on) { p.m_running = on; }
    // The deque is a copy, but its matrices share their pixels with the queued frames, so treat
    // them as read-only.
    static std::deque<cv::Mat> queue(CKvProcessor& p)
    {
        std::lock_guard<std::mutex> lock(p.m_queueMutex);
        return p.m_queue;
    }
    // sharp is filled even when no frame was taken, so check the result before using it.
    static bool take(CKvProcessor& p, cv::Mat& frame, double& sharp)
    {
        const bool ok = p.takeFrame(frame);
        sharp = p.m_curSharp;
        return ok;
    }
};

class KvCanvasProbe
{
public:
    static std::vector<cv::Point> queuedPositions(CStitchCanvas& c)
    {
        std::lock_guard<std::mutex> lock(c.m_mutex);
        std::vector<cv::Point> out;
        for (const auto& e : c.m_queue)
            out.emplace_back(e.x, e.y);
        return out;
    }
    static cv::Point growthOffset(CStitchCanvas& c)
    {
        std::lock_guard<std::mutex> lock(c.m_mutex);
        return c.m_offset;
    }
    static cv::Point lastQueued(CStitchCanvas& c)
    {
        std::lock_guard<std::mutex> lock(c.m_mutex);
        return cv::Point(c.m_lastQueuedX, c.m_lastQueuedY);
    }
};
