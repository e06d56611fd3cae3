/*
 * Stitches live frames on a worker thread. pushFrame queues copies while the worker runs; run
 * takes the sharpest of the waiting frames, measures its shift against the reference frame and
 * hands the resulting position to placeFrame, which grows the canvas, queues the frame for
 * blending and reports through the image callback. The canvas answers through canvasHook, which
 * raises an atomic flag for the next report or forwards an error. Mutexes guard only the queue and
 * the error text; reference, positions and counters have no lock and belong to the worker. start
 * must come before pushFrame, or the frames are dropped.
 */
#include "livestitch/kvprocessor.h"
#include "livestitch/stitchgeometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

namespace {

std::atomic<std::uint64_t> g_nextSession{1};

// Gives the canvas room for at least two frames a side plus two pixels: a 640-pixel frame raises a
// requested 1000 to 1282.
int safeCanvasSide(int canvas, int frame)
{
    return std::max(canvas, 2 * std::max(1, frame) + 2);
}

} // namespace

CKvProcessor::CKvProcessor(int frameW, int frameH, int canvasW, int canvasH, KvStitchImageCallback imageCallback,
                           KvProcessEventCallback eventCallback, void* context, int format)
    : canvas(format, frameW, frameH, safeCanvasSide(canvasW, frameW), safeCanvasSide(canvasH, frameH),
             safeCanvasSide(canvasW, frameW) / 2, safeCanvasSide(canvasH, frameH) / 2, &CKvProcessor::canvasHook,
             this),
      m_session(g_nextSession++), m_format(format), m_w(frameW), m_h(frameH), m_imageCallback(imageCallback),
      m_eventCallback(eventCallback), m_context(context)
{
    // The three sides build on each other: a template side of 100 gives a feature window of 200
    // and a search side of 300, which leaves one template side of slack all round the predicted
    // place.
    m_l = kvstitch::templateSide(frameW, frameH);
    m_m = m_l < 120 ? 200 : (m_l < 300 ? 300 : 400);
    m_search = 3 * m_l;
    // The table holds squares scaled back to 0..255, so weak gradients count for little: 128
    // becomes 64, while 255 stays 255.
    for (int i = 0; i < 256; ++i)
        m_square[i] = uchar(kvstitch::roundHalfAway(i * i / 255.0));
    m_orb = cv::ORB::create(5000, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 20);
    m_matcher = cv::DescriptorMatcher::create("BruteForce-Hamming");
    if (!canvas.isValid())
        setError(canvas.errorText());
}

CKvProcessor::~CKvProcessor()
{
    m_running = false;
    m_queueWake.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    else if (m_thread.joinable())
        m_thread.detach();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.clear();
}

void CKvProcessor::start()
{
    if (m_running)
        return;
    // A worker that ended itself after an error is still joinable, and assigning a new thread over
    // a joinable one would terminate the program.
    if (m_thread.joinable())
        m_thread.join();
    // The flag must be set before the thread exists, since run leaves its loop as soon as it reads
    // false.
    m_running = true;
    try {
        m_thread = std::thread(&CKvProcessor::run, this);
    } catch (...) {
        m_running = false;
        throw;
    }
    m_state = State::Tracking;
}

void CKvProcessor::stop()
{
    m_running = false;
    m_queueWake.notify_all();
    // A callback may call this on the worker itself, and a thread cannot join itself, so the join
    // is skipped then.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    canvas.drain();
}

void CKvProcessor::pushFrame(const unsigned char* data, int width, int height, int /*bits*/, int stride)
{
    if (!m_running)
        return;
    // Frames of another size than the processor was made for cannot be
    // matched against its reference; they are dropped.
    if (width != m_w || height != m_h)
        return;
    cv::Mat img;
    try {
        img = frameToImage(data, width, height, m_format, stride);
    } catch (...) {
        return; // out of memory for the copy: the frame is dropped
    }
    if (img.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Trimming happens before the push, so the queue holds at most 21 frames and the oldest go
        // first.
        while (m_queue.size() > 20)
            m_queue.pop_front();
        m_queue.push_back(img);
    }
    m_queueWake.notify_one();
}

void CKvProcessor::getMosaicRect(int& x, int& y, int& w, int& h)
{
    canvas.getBounds(x, y, w, h);
}

std::string CKvProcessor::lastError() const
{
    std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_error;
}

void CKvProcessor::setError(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_errorMutex);
    m_error = text;
}

void CKvProcessor::sendEvent(int code)
{
    if (m_eventCallback)
        m_eventCallback(m_context, code, m_session);
}

// Static so that it can be passed as a plain function pointer; context is the processor given to
// the canvas in the constructor. A finished blend only raises m_bupdate, which the next placeFrame
// report carries; the other codes store an error text first, then send the event, so a handler can
// already read lastError.
void CKvProcessor::canvasHook(void* context, int code)
{
    CKvProcessor* self = static_cast<CKvProcessor*>(context);
    if (code == CStitchCanvas::HookBlended) {
        self->m_bupdate = true;
    } else {
        self->setError(code == CStitchCanvas::HookNoMemory ? "Not enough memory to blend a frame"
                                                           : "Blending a frame failed");
        self->sendEvent(code == CStitchCanvas::HookNoMemory ? eStitchNoMemory : eStitchError);
    }
}

// Takes the larger of the horizontal and vertical Sobel responses at each pixel, capped at 255,
// squares it through the table and returns the root mean square scaled to 0..1. A flat image gives
// 0; a response of 128 everywhere gives 64 / 255, about 0.25.
double CKvProcessor::sharpness(const cv::Mat& img) const
{
    if (img.empty())
        return 0;
    cv::Mat grey;
    if (img.channels() > 1)
        cv::cvtColor(img, grey, img.channels() == 4 ? cv::COLOR_RGBA2GRAY : cv::COLOR_RGB2GRAY);
    else
        grey = img;
    cv::Mat gx, gy, ax, ay, mx, mapped;
    cv::Sobel(grey, gx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_DEFAULT);
    cv::Sobel(grey, gy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_DEFAULT);
    cv::convertScaleAbs(gx, ax);
    cv::convertScaleAbs(gy, ay);
    cv::max(ax, ay, mx);
    cv::LUT(mx, cv::Mat(1, 256, CV_8U, const_cast<uchar*>(m_square)), mapped);
    const double rms = cv::norm(mapped, cv::NORM_L2) / std::sqrt(double(mapped.total()));
    return rms / 255.0;
}

// Removes the chosen frame and the ones before it, and leaves the later ones queued: when index 3
// of six wins, 0 to 3 go and 4 and 5 stay. The lock is held while scoring, so pushFrame waits
// meanwhile.
bool CKvProcessor::takeFrame(cv::Mat& frame)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // The short timeout also bounds how long a stop can go unnoticed, because m_running changes
    // without this mutex held.
    if (m_queue.empty())
        m_queueWake.wait_for(lock, std::chrono::milliseconds(20));
    if (m_queue.empty() || !m_running)
        return false;
    // The sharpest of the first six frames wins; the earliest on a tie.
    const size_t n = std::min<size_t>(6, m_queue.size());
    // Starting below zero lets even a completely flat frame, with sharpness 0, be chosen.
    double best = -1;
    size_t chosen = 0;
    for (size_t i = 0; i < n; ++i) {
        const cv::Mat& f = m_queue[i];
        cv::Mat small;
        cv::resize(f, small, cv::Size(std::max(1, f.cols / 10), std::max(1, f.rows / 10)), 0, 0, cv::INTER_LINEAR);
        const double s = sharpness(small);
        if (s > best) {
            best = s;
            chosen = i;
        }
    }
    frame = m_queue[chosen];
    m_queue.erase(m_queue.begin(), m_queue.begin() + long(chosen) + 1);
    // This value was measured on the tenth-size copy, and the sharpness limits in matchReference
    // and processFrame apply to that scale.
    m_curSharp = best;
    return true;
}

// Worker loop. An exception that gets here clears m_running and so ends the loop; the error text
// is stored before the event goes out.
void CKvProcessor::run()
{
    if (!canvas.isValid()) {
        m_running = false;
        sendEvent(canvas.outOfMemory() ? eStitchNoMemory : eStitchError);
        return;
    }
    while (m_running) {
        try {
            cv::Mat frame;
            if (!takeFrame(frame))
                continue;
            processFrame(frame);
        } catch (const cv::Exception& e) {
            m_running = false;
            const bool noMem = e.code == cv::Error::StsNoMem;
            setError(noMem ? std::string("Out of memory while stitching") : e.what());
            sendEvent(noMem ? eStitchNoMemory : eStitchError);
        } catch (const std::bad_alloc&) {
            m_running = false;
            setError("Out of memory while stitching");
            sendEvent(eStitchNoMemory);
        } catch (const std::exception& e) {
            m_running = false;
            setError(e.what());
            sendEvent(eStitchError);
        } catch (...) {
            m_running = false;
            setError("Unknown error while stitching");
            sendEvent(eStitchError);
        }
    }
}

// Finds the area that frame and reference share when the frame lies at (dx, dy) on the reference.
// For 640 x 480 frames shifted by (100, -50) it is 540 x 430, starting at (100, 0) in the
// reference and (0, 50) in the frame. A positive limit caps both sides from the same corner. False
// means no usable overlap.
bool CKvProcessor::overlapRects(double dx, double dy, int limit, cv::Rect& inRef, cv::Rect& inFrame) const
{
    const int ow = int(m_w - std::fabs(dx));
    const int oh = int(m_h - std::fabs(dy));
    if (ow <= 0 || oh <= 0)
        return false;
    const int w = limit > 0 ? std::min(ow, limit) : ow;
    const int h = limit > 0 ? std::min(oh, limit) : oh;
    const int ax = int(std::max(0.0, dx)), ay = int(std::max(0.0, dy));
    const int fx = dx <= 0 ? int(std::fabs(dx)) : 0, fy = dy <= 0 ? int(std::fabs(dy)) : 0;
    inRef = kvstitch::fitRect(cv::Rect(ax, ay, w, h), cv::Size(m_w, m_h));
    inFrame = kvstitch::fitRect(cv::Rect(fx, fy, w, h), cv::Size(m_w, m_h));
    return !inRef.empty() && inRef.size() == inFrame.size();
}

void CKvProcessor::processFrame(const cv::Mat& frame)
{
    if (frame.empty())
        return;
    cv::Mat grey8, grey;
    if (frame.channels() > 1)
        cv::cvtColor(frame, grey8, cv::COLOR_RGB2GRAY);
    else
        grey8 = frame;
    // The phase correlation in coarseShift accepts only floating-point images.
    grey8.convertTo(grey, CV_32F);

    // The first frame has nothing to be matched against, so it becomes the reference and is placed
    // at the starting position.
    if (m_ref.empty()) {
        m_ref = frame;
        m_refGrey = grey;
        const cv::Rect centre = kvstitch::fitRect(cv::Rect((m_w - m_m) / 2, (m_h - m_m) / 2, m_m, m_m),
                                                  frame.size());
        m_refSharp = sharpness(frame(centre));
        placeFrame(frame, kvstitch::roundHalfAway(m_refPos.x), kvstitch::roundHalfAway(m_refPos.y), eStitchPlaced,
                   m_refSharp);
        return;
    }

    const State stateBefore = m_state;
    double dx = 0, dy = 0;
    int cls = matchReference(grey, dx, dy);
    // The small bias rounds positive fractions up from .45 instead of .5: 10.46 becomes 11.
    const int rx = kvstitch::roundHalfAway(m_curPos.x + 0.05);
    const int ry = kvstitch::roundHalfAway(m_curPos.y + 0.05);
    // m_jump still holds the result of the preceding placeFrame call here; this frame's own check
    // comes only in the call below.
    if (m_jump)
        cls = eStitchLost;
    placeFrame(frame, rx, ry, cls, m_curSharp);

    // The reference moves on only after a placed frame has shifted by more than 30 percent of a
    // side, 192 pixels at a width of 640. Changing it rarely keeps small matching errors from
    // adding up.
    if (cls == eStitchPlaced && (std::fabs(dx) > 0.3 * m_w || std::fabs(dy) > 0.3 * m_h)) {
        cv::Rect inRef, inFrame;
        if (overlapRects(dx, dy, 0, inRef, inFrame)) {
            cv::Mat a, b;
            cv::resize(m_ref(inRef), a, cv::Size(std::max(1, inRef.width / 4), std::max(1, inRef.height / 4)), 0, 0,
                       cv::INTER_LINEAR);
            cv::resize(frame(inFrame), b, a.size(), 0, 0, cv::INTER_LINEAR);
            const double g = sharpness(a), h = sharpness(b);
            // Both sharpness values come from the same overlap at quarter size, so scene content
            // hardly biases them. With 0.20 in the reference the frame needs more than 0.15.
            if (m_curSharp > 0.1 && 0.75 * g < h) {
                m_ref = frame;
                m_refGrey = grey.clone();
                m_refSharp = m_curSharp;
                // Later shifts are added to m_refPos, so it must change together with the
                // reference images.
                m_refPos = m_curPos;
            }
        }
    }

    if (m_state == State::Lost && stateBefore == State::Lost && cls == eStitchPlaced) {
        m_state = State::Tracking;
        sendEvent(eStitchTrackFound);
    }
}

// Rates the estimated shift and updates the tracking state. Here a is the peak score and b the
// background level of the correlation. The limits depend on the previous frame: a = 0.85 with b =
// 0.15 passes while tracking, if the frame is sharp enough, but after a miss a must exceed 0.9.
// m_curPos changes only on a good match.
int CKvProcessor::matchReference(const cv::Mat& grey, double& dx, double& dy)
{
    const ShiftResult s = estimateShift(grey, m_refGrey);
    const double a = std::isfinite(s.a) ? s.a : 0, b = std::isfinite(s.b) ? s.b : 0;
    dx = s.dx;
    dy = s.dy;
    bool good;
    if (m_tracking)
        good = (a - b > 0.65 || a > 0.9) && m_curSharp > 0.07;
    else
        good = a - b > 0.5 && a > 0.9;
    m_tracking = good;

    if (good) {
        m_curPos = m_refPos + cv::Point2d(dx, dy);
        ++m_run;
        // A clear, unambiguous match is placed at once; others wait until the eleventh good match.
        // A miss does not reset m_run, so these need not be consecutive.
        if (((a > 0.88 && m_unambiguous) || m_run > 10) && m_curSharp > 0.08) {
            m_run = 0;
            m_weak = 0;
            return eStitchPlaced;
        }
        return eStitchMatched;
    }
    // Tracking is lost on a shift beyond 60 percent of a side with some correlation, or after nine
    // weak scores. m_weak is cleared only by a placed match, so misses keep returning lost until
    // then.
    const bool lost = ((std::fabs(dx) > 0.6 * m_w || std::fabs(dy) > 0.6 * m_h) && a > 0.35) || m_weak > 8;
    if (lost) {
        if (m_state != State::Lost) {
            m_state = State::Lost;
            sendEvent(eStitchTrackLost);
        }
        return eStitchLost;
    }
    if (a < 0.3)
        ++m_weak;
    return eStitchNoMatch;
}

// Checks the position with the canvas, decides about blending and reports the frame. The image
// callback is called for unplaced frames too, with quality telling them apart, and it runs on the
// worker, so a slow one delays stitching.
void CKvProcessor::placeFrame(const cv::Mat& frame, int px, int py, int quality, double sharp)
{
    int x = px, y = py;
    bool jump = false, outside = false;
    const bool candidate = canvas.checkPosition(x, y, jump, outside);
    m_jump = jump;

    if (candidate && quality == eStitchPlaced) {
        const double sx = std::trunc(px - m_refPos.x), sy = std::trunc(py - m_refPos.y);
        cv::Rect inRef, inFrame;
        bool allowed = true;
        if (overlapRects(sx, sy, m_m, inRef, inFrame)) {
            const double t = sharpness(frame(inFrame));
            const double o = sharpness(m_ref(inRef));
            // Keeps blurred frames out of the mosaic. Against a reference sharpness of 0.20 the
            // frame needs more than 0.19, or more than 0.18 once it is shifted beyond 80 percent
            // of a side, where it adds mostly new area. Without an overlap it is allowed.
            allowed = t > 0.95 * o
                || ((std::fabs(sx) > 0.8 * m_w || std::fabs(sy) > 0.8 * m_h) && t > 0.9 * o);
        }
        canvas.setBlendAllowed(allowed);
    }

    // The first frame is queued whatever its sharpness, because the mosaic needs a start. An
    // exception from growing here reaches run and ends the worker.
    if (!m_firstQueued) {
        if (outside) {
            // Only when the canvas was made smaller than a frame.
            sendEvent(eStitchGrowing);
            m_bsize = true;
            canvas.grow(x, y);
            sendEvent(eStitchGrown);
        }
        canvas.enqueue(frame, x, y);
        m_firstQueued = true;
        m_ref = frame;
        m_refSharp = m_curSharp;
        m_refPos = m_curPos;
        m_run = 0;
    } else if (!jump) {
        if (outside) {
            sendEvent(eStitchGrowing);
            m_bsize = true;
            bool grown = false;
            // Unlike for the first frame, a failure to grow is caught and reported here, so the
            // worker keeps running.
            try {
                canvas.grow(x, y);
                grown = true;
            } catch (const cv::Exception& e) {
                const bool noMem = e.code == cv::Error::StsNoMem;
                setError(noMem ? std::string("Not enough memory to grow the mosaic") : e.what());
                sendEvent(noMem ? eStitchNoMemory : eStitchGrowFailed);
            } catch (const std::bad_alloc&) {
                setError("Not enough memory to grow the mosaic");
                sendEvent(eStitchNoMemory);
            } catch (const std::exception& e) {
                setError(e.what());
                sendEvent(eStitchGrowFailed);
            }
            if (grown)
                sendEvent(eStitchGrown);
        }
        if (canvas.blendAllowed() && candidate && quality == eStitchPlaced)
            canvas.enqueue(frame, x, y);
    }

    void* data = nullptr;
    int stride = 0, cw = 0, ch = 0, type = 0;
    canvas.canvasInfo(data, stride, cw, ch, type);
    // Clear the flags before reporting, so a blend that finishes during the
    // callback is reported next time instead of being lost.
    const bool update = m_bupdate.exchange(false);
    const bool size = m_bsize.exchange(false);
    if (m_imageCallback)
        m_imageCallback(m_context, data, stride, cw, ch, frame.cols, frame.rows, frame.type(), x, y, quality,
                        float(sharp), update, size, m_session);
}
