#pragma once
// Live stitching processor: takes live frames from the camera, measures each
// one's shift against a reference frame, tracks the frame's position on the
// mosaic and hands frames worth blending to its canvas. Reports leave through
// plain callbacks on the worker threads.

#include "livestitch/frameformat.h"
#include "livestitch/stitchcanvas.h"
#include "livestitch/stitchtypes.h"

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CKvProcessor
{
public:
    // Where tracking stands: not started, following the frames, or lost
    // (until a frame is placed again).
    enum class State { Idle = 0, Tracking = 1, Lost = 2 };

    CKvProcessor(int frameW, int frameH, int canvasW, int canvasH, KvStitchImageCallback imageCallback,
                 KvProcessEventCallback eventCallback, void* context, int format = eFrameRgb24);
    virtual ~CKvProcessor();

    CKvProcessor(const CKvProcessor&) = delete;
    CKvProcessor& operator=(const CKvProcessor&) = delete;

    // Starts the stitching worker; throws std::system_error when no thread
    // can be created.
    void start();
    // Stops the stitching worker and waits until every frame already queued
    // at the canvas is blended, so the mosaic is final.
    void stop();
    void pushFrame(const unsigned char* data, int width, int height, int bits, int stride);
    void getMosaicRect(int& x, int& y, int& w, int& h);

    bool isRunning() const { return m_running; }
    State stitchState() const { return m_state; }
    std::uint64_t sessionId() const { return m_session; }
    // Why processing stopped (empty while it runs normally).
    std::string lastError() const;

    int templateSide() const { return m_l; }
    int referenceSide() const { return m_m; }
    int searchSide() const { return m_search; }

    // Sharpness in 0..1 of an 8-bit image (0 for an empty one).
    double sharpness(const cv::Mat& img) const;

    CStitchCanvas canvas;

private:
    friend class KvProcessorProbe; // white-box access for tests and benchmarks

    struct ShiftResult { double a = 0, b = 0, dx = 0, dy = 0; };

    static void canvasHook(void* context, int code);
    void run();
    bool takeFrame(cv::Mat& frame);
    void processFrame(const cv::Mat& frame);
    int matchReference(const cv::Mat& grey, double& dx, double& dy);
    void placeFrame(const cv::Mat& frame, int x, int y, int quality, double sharp);
    bool overlapRects(double dx, double dy, int limit, cv::Rect& inRef, cv::Rect& inFrame) const;
    void sendEvent(int code);
    void setError(const std::string& text);

    // Shift estimation stages.
    ShiftResult estimateShift(const cv::Mat& frameGrey, const cv::Mat& refGrey);
    cv::Point coarseShift(const cv::Mat& f, const cv::Mat& r);
    static double correlationAt(const cv::Mat& r, const cv::Mat& f, int sx, int sy);
    void findTexturedWindow(const cv::Mat& f, int sx, int sy, cv::Point& tpl, cv::Point& search) const;
    bool matchFeatures(const cv::Mat& frameWin, const cv::Mat& refWin, cv::Point2f& offset);
    static int fastThreshold(const cv::Mat& win);
    bool consensusShift(const std::vector<cv::Point2f>& p, const std::vector<cv::Point2f>& q,
                        const std::vector<cv::Point2f>& allP, const std::vector<cv::Point2f>& allQ, int chain,
                        double rejected, cv::Point2f& offset);
    ShiftResult templateShift(const cv::Mat& frameGrey, const cv::Mat& refGrey, cv::Point tpl, cv::Point search);
    static cv::Point2d weightedCentroid(const cv::Mat& surface, cv::Point peak, cv::Size window);

    const std::uint64_t m_session;
    const int m_format;
    const int m_w, m_h;
    int m_l = 0, m_m = 0, m_search = 0;
    KvStitchImageCallback m_imageCallback;
    KvProcessEventCallback m_eventCallback;
    void* m_context;

    std::deque<cv::Mat> m_queue;
    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<State> m_state{State::Idle};

    cv::Ptr<cv::ORB> m_orb;
    cv::Ptr<cv::DescriptorMatcher> m_matcher;
    cv::Mat m_ref, m_refGrey;
    cv::Point2d m_refPos{0, 0}, m_curPos{0, 0};
    uchar m_square[256];
    bool m_tracking = true;
    bool m_unambiguous = true;
    bool m_firstQueued = false;
    bool m_jump = false;
    std::atomic<bool> m_bsize{true};
    std::atomic<bool> m_bupdate{false};
    int m_run = 0, m_weak = 0;
    double m_curSharp = 0, m_refSharp = 0;

    // Matching state of one estimate.
    cv::Point m_tplPos, m_searchPos, m_tplPos2, m_searchPos2;
    bool m_hasSecond = false;
    cv::Point2d m_secondShift;

    mutable std::mutex m_errorMutex;
    std::string m_error;
};
