#pragma once
// The growing mosaic of live stitching: an 8-bit colour canvas, its coverage
// mask, the bounds of everything placed, and a blending worker thread that
// refines each queued frame's position and blends it into the canvas.

#include <opencv2/core.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Hook through which the canvas reports to its owner from the blending
// worker thread: code 0 a frame was blended, 1 blending failed on an error,
// 2 blending ran out of memory.
typedef void (*StitchCanvasHook)(void* context, int code);

class CStitchCanvas
{
public:
    enum HookCode { HookBlended = 0, HookError = 1, HookNoMemory = 2 };

    CStitchCanvas(int format, int frameW, int frameH, int canvasW, int canvasH,
                  int originX, int originY, StitchCanvasHook hook, void* context);
    ~CStitchCanvas();

    CStitchCanvas(const CStitchCanvas&) = delete;
    CStitchCanvas& operator=(const CStitchCanvas&) = delete;

    // False when the canvas could not be built (lack of memory or threads);
    // errorText() tells why and outOfMemory() whether memory ran out.
    bool isValid() const { return m_valid; }
    bool outOfMemory() const { return m_noMemory; }
    std::string errorText() const { return m_error; }

    // Stitching worker side.
    bool checkPosition(int& x, int& y, bool& jump, bool& outside);
    void unmapPosition(int& x, int& y) const;
    bool enqueue(const cv::Mat& frame, int& x, int& y);
    void grow(int& x, int& y);
    void getBounds(int& x, int& y, int& w, int& h) const;
    void setBlendAllowed(bool allowed) { m_blendAllowed = allowed; }
    bool blendAllowed() const { return m_blendAllowed; }
    bool lastBlendFailed() const { return m_lastBlendFailed; }
    bool isGrowing() const { return m_growing; }

    // Address, row stride, width and height of the canvas image as they are
    // now (they change when the canvas grows).
    void canvasInfo(void*& data, int& stride, int& w, int& h, int& type);

    // Waits until every queued frame has been blended (or dropped).
    void drain();
    int queuedCount();
    // Frames blended into the canvas so far, any thread: 0 while the canvas
    // holds only its background.
    int blendedCount() const { return m_blended; }

    // Scaled copy into dst (rows padded to 4 bytes), any thread.
    bool copyRegion(unsigned char* dst, int dstW, int dstH, int x, int y, int w, int h);
    // The coverage mask of a region at full size into dst (one byte a pixel,
    // rows of dstStride bytes, 0 where nothing was placed), any thread.
    bool copyCoverage(unsigned char* dst, int dstStride, int x, int y, int w, int h);
    // Deep copies of the whole canvas and coverage mask, any thread.
    bool snapshot(cv::Mat& image, cv::Mat& mask);

    // Holds the blending worker: queued frames wait until it is released.
    void setPaused(bool paused);

    int blenderLevels() const { return m_levels; }
    int channels() const { return m_channels; }

    // Patch blending (used by the blending worker; public for its checks).
    void blendPatch(const cv::Mat& canvasPatch, cv::Mat& maskPatch, const cv::Mat& frame, cv::Mat& result) const;
    static int brightnessOffset(const cv::Mat& canvasPatch, const cv::Mat& frame, const cv::Mat& maskPatch);
    struct SeamBand { bool touches; int band; int levels; };
    static SeamBand seamBand(const cv::Mat& maskPatch, int offset, int blenderLevels);
    static void fillBackground(cv::Mat& image);
    // Part of a patch that the pyramids of a blend with these levels change
    // beyond a plain choice by the (0 or 255) mask; empty for a uniform mask.
    static cv::Rect seamRegion(const cv::Mat& mask, int levels);

private:
    friend class KvCanvasProbe; // white-box access for tests

    struct Entry { cv::Mat frame; int x; int y; };

    void run();
    bool blendFrame(const cv::Mat& frame, int x, int y, cv::Point basis);
    bool refinePosition(const cv::Mat& patch, const cv::Mat& frame, const cv::Mat& mask,
                        cv::Point& correction, bool& rejected) const;
    cv::Rect texturedWindow(const cv::Mat& grey, const cv::Mat& mask) const;
    bool readPatch(int& x, int& y, cv::Point& basis, int w, int h, cv::Mat& patch, cv::Mat& mask);
    bool writePatch(int x, int y, cv::Point basis, const cv::Mat& patch, const cv::Mat& mask);
    bool isOutside(int x, int y, int w, int h) const;

    const int m_format;
    const int m_channels;
    const int m_w, m_h;
    const int m_ox, m_oy;
    cv::Point m_offset{0, 0};          // growth offset, guarded by m_mutex
    int m_minX, m_maxX, m_minY, m_maxY; // placed bounds without the growth offset
    int m_travelX = 0, m_travelY = 0;
    int m_lastX, m_lastY;
    int m_lastMoveX = -1, m_lastMoveY = -1;
    int m_W, m_H;                       // canvas size, guarded by m_mutex
    cv::Mat m_image, m_mask;            // guarded by m_mutex
    int m_lastQueuedX = -1, m_lastQueuedY = -1; // guarded by m_mutex
    const int m_levels;
    std::deque<Entry> m_queue;          // guarded by m_mutex
    bool m_busy = false;                // a frame is being blended, guarded by m_mutex
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;     // new work or stop
    std::condition_variable m_idle;     // queue drained
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_lastBlendFailed{false};
    std::atomic<bool> m_blendAllowed{true};
    std::atomic<bool> m_growing{false};
    std::atomic<bool> m_paused{false};
    std::atomic<int> m_blended{0};
    StitchCanvasHook m_hook;
    void* m_context;
    bool m_valid = false;
    bool m_noMemory = false;
    std::string m_error;
    std::thread m_thread;
};
