// Blending worker of the mosaic canvas: takes queued frames, refines their
// position against the canvas and blends them in.
#include "livestitch/stitchcanvas.h"
#include "livestitch/stitchgeometry.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <chrono>
#include <new>

// Takes one frame at a time and blends it without holding m_mutex; blendFrame locks just for
// reading and writing its patch, so other threads can queue and copy meanwhile. Exceptions are
// turned into hook codes here, because one leaving the thread function would end the program.
void CStitchCanvas::run()
{
    while (m_running) {
        Entry entry;
        cv::Point basis;
        bool have = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The timeout makes the loop look at the flags again even if a notification came while
            // the worker was not waiting.
            if (m_queue.empty() || m_paused)
                m_wake.wait_for(lock, std::chrono::milliseconds(20));
            if (!m_running)
                break;
            if (!m_queue.empty() && !m_paused) {
                entry = m_queue.front();
                m_queue.pop_front();
                // The entry's position is valid for this offset; readPatch and writePatch use the
                // difference to a later offset to follow growth.
                basis = m_offset;
                m_busy = true;
                have = true;
            }
        }
        if (!have)
            continue;
        bool ok = false;
        int code = HookBlended;
        try {
            ok = blendFrame(entry.frame, entry.x, entry.y, basis);
        } catch (const cv::Exception& e) {
            code = e.code == cv::Error::StsNoMem ? HookNoMemory : HookError;
        } catch (const std::bad_alloc&) {
            code = HookNoMemory;
        } catch (...) {
            code = HookError;
        }
        // A failure lets the next frame pass the distance test in enqueue. A frame dropped without
        // an exception counts as failed but is not reported, since its code is still HookBlended.
        m_lastBlendFailed = !ok;
        if (ok)
            ++m_blended;
        // Report before the worker counts as idle, so that whoever waited
        // for the queue to drain also sees the report's effect.
        if (m_hook && (ok || code != HookBlended))
            m_hook(m_context, code);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_busy = false;
        }
        m_idle.notify_all();
    }
    // Wakes callers of drain that are still waiting when the worker stops.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busy = false;
    m_idle.notify_all();
}

// Both conditions are notified: the worker may have work again, and drain returns while paused
// even if frames are still queued. A frame already being blended is not held back.
void CStitchCanvas::setPaused(bool paused)
{
    m_paused = paused;
    m_wake.notify_all();
    m_idle.notify_all();
}

// Reads the canvas size, so m_mutex must be held, as it is in readPatch and writePatch.
bool CStitchCanvas::isOutside(int x, int y, int w, int h) const
{
    return !(x >= 0 && y >= 0 && x + w < m_W && y + h < m_H);
}

// Copies the canvas under the frame into patch and mask, so that blending can work on them without
// the lock. x, y and basis are brought up to date together: after a growth of 2560 to the left, x
// = 100 becomes 2660, and a second call adds nothing more. The patch has 3 channels even on a
// 4-channel canvas.
bool CStitchCanvas::readPatch(int& x, int& y, cv::Point& basis, int w, int h, cv::Mat& patch, cv::Mat& mask)
{
    if (m_growing)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_image.empty() || m_mask.empty())
        return false;
    // Follow any growth since the position was taken from the queue.
    x += m_offset.x - basis.x;
    y += m_offset.y - basis.y;
    basis = m_offset;
    if (isOutside(x, y, w, h))
        return false;
    const cv::Rect r(x, y, w, h);
    if (m_channels == 3)
        m_image(r).copyTo(patch);
    else
        cv::cvtColor(m_image(r), patch, cv::COLOR_RGBA2RGB);
    m_mask(r).copyTo(mask);
    return true;
}

// Does not test m_growing but waits for the lock, so a finished blend is written after the growth
// at its shifted place instead of being lost.
bool CStitchCanvas::writePatch(int x, int y, cv::Point basis, const cv::Mat& patch, const cv::Mat& mask)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_image.empty() || m_mask.empty())
        return false;
    x += m_offset.x - basis.x;
    y += m_offset.y - basis.y;
    if (isOutside(x, y, patch.cols, patch.rows))
        return false;
    const cv::Rect r(x, y, patch.cols, patch.rows);
    if (m_channels == 3)
        patch.copyTo(m_image(r));
    else
        cv::cvtColor(patch, m_image(r), cv::COLOR_RGB2RGBA);
    mask.copyTo(m_mask(r));
    return true;
}

// Reads the canvas below the frame, refines the position against it, blends, and writes back.
// False means nothing was written, and run then marks the blend as failed.
bool CStitchCanvas::blendFrame(const cv::Mat& frame, int x, int y, cv::Point basis)
{
    if (frame.empty() || frame.type() != CV_8UC3)
        return false;
    const int w = frame.cols, h = frame.rows;
    cv::Mat patch, mask;
    // readPatch moves (x, y) and basis along with any growth since queueing.
    if (!readPatch(x, y, basis, w, h, patch, mask))
        return false;
    cv::Point correction;
    bool rejected = false;
    if (refinePosition(patch, frame, mask, correction, rejected)) {
        if (rejected)
            return false;
        // The correction is how far features moved from canvas to frame. One at 50 in the patch
        // and 53 in the frame gives 3, so the frame must go 3 pixels to the left. The patch is
        // then read again, as it belongs to the old place.
        x -= correction.x;
        y -= correction.y;
        if (!readPatch(x, y, basis, w, h, patch, mask))
            return false;
    } else if (rejected) {
        return false;
    }
    cv::Mat result;
    blendPatch(patch, mask, frame, result);
    // blendPatch may have shrunk the mask to place its seam; after writing, the whole frame area
    // is covered.
    mask.setTo(255);
    return writePatch(x, y, basis, result, mask);
}

// Finds the window with the strongest texture for tracking. The squared Laplacian is summed on a
// copy of a tenth of the size, where integral images give each window's sum from four values.
cv::Rect CStitchCanvas::texturedWindow(const cv::Mat& grey, const cv::Mat& mask) const
{
    const int pw = grey.cols, ph = grey.rows;
    const int g = kvstitch::templateSide(pw, ph);
    const int gs = g / 10;
    const int sw = pw / 10, sh = ph / 10;
    if (sw < 1 || sh < 1 || gs < 1)
        return cv::Rect(0, 0, g, g);
    cv::Mat small, lap, sq, sums;
    cv::resize(grey, small, cv::Size(sw, sh), 0, 0, cv::INTER_LINEAR);
    cv::Laplacian(small, lap, CV_32F, 1, 1, 0, cv::BORDER_DEFAULT);
    cv::multiply(lap, lap, sq);
    cv::integral(sq, sums, CV_64F);
    // Windows must lie on covered canvas: the border between covered and
    // uncovered pixels is strong "texture" that the frame does not share.
    cv::Mat uncovered, holes;
    cv::compare(mask, 0, uncovered, cv::CMP_EQ);
    // Turns 255 into 1, so that the integral counts uncovered pixels.
    uncovered /= 255;
    cv::integral(uncovered, holes, CV_32S);
    auto windowAt = [&](int bx, int by) {
        // Scales back by ten and keeps a margin to the edge: with sw = 64 and g = 200, bx = 50
        // gives 500, limited to 434.
        const int x = std::max(0, std::min(std::max(10 * bx, 10), 10 * sw - g - 6));
        const int y = std::max(0, std::min(std::max(10 * by, 10), 10 * sh - g - 6));
        return cv::Rect(x, y, g, g);
    };
    auto coveredWindow = [&](const cv::Rect& r) {
        const cv::Rect c = r & cv::Rect(0, 0, pw, ph);
        if (c.area() != r.area())
            return false;
        const int n = holes.at<int>(c.y + c.height, c.x + c.width) - holes.at<int>(c.y, c.x + c.width)
            - holes.at<int>(c.y + c.height, c.x) + holes.at<int>(c.y, c.x);
        return n == 0;
    };
    // Starting below 0 lets a completely flat window with sum 0 win, so a negative value
    // afterwards means that no window is fully covered.
    double best = -1;
    int bx = 0, by = 0;
    for (int x = 1; x <= sw - gs - 2; ++x) {
        for (int y = 1; y <= sh - gs - 2; ++y) {
            const double s = sums.at<double>(y + gs, x + gs) - sums.at<double>(y, x + gs)
                - sums.at<double>(y + gs, x) + sums.at<double>(y, x);
            if (s > best && coveredWindow(windowAt(x, y))) {
                best = s;
                bx = x;
                by = y;
            }
        }
    }
    if (best < 0)
        return cv::Rect();
    return windowAt(bx, by);
}

// Measures the shift between canvas and frame by tracking corners from one to the other. It
// returns true just for a shift that is not zero. False with rejected unset means the given
// position stays, as for a first frame on bare canvas.
bool CStitchCanvas::refinePosition(const cv::Mat& patch, const cv::Mat& frame, const cv::Mat& mask,
                                   cv::Point& correction, bool& rejected) const
{
    correction = cv::Point();
    rejected = false;
    cv::Mat grey;
    cv::cvtColor(patch, grey, cv::COLOR_RGB2GRAY);
    // Blanks the background pattern, whose squares would otherwise pass for texture.
    grey.setTo(0, mask == 0);
    const cv::Rect win = texturedWindow(grey, mask);
    if (win.empty() || win.width > frame.cols || win.height > frame.rows)
        return false;
    if ((win & cv::Rect(0, 0, grey.cols, grey.rows)) != win)
        return false;
    std::vector<cv::Point2f> corners;
    cv::goodFeaturesToTrack(grey(win), corners, 30, 0.01, 10, cv::noArray(), 3, false, 0.04);
    if (corners.size() < 11)
        return false;
    // Cut with the same window as the canvas, so the difference between tracked and original
    // corners is the shift itself.
    cv::Mat frameGrey;
    cv::cvtColor(frame(win), frameGrey, cv::COLOR_RGB2GRAY);
    std::vector<cv::Point2f> tracked;
    std::vector<uchar> status;
    std::vector<float> errors;
    cv::calcOpticalFlowPyrLK(grey(win), frameGrey, corners, tracked, status, errors, cv::Size(21, 21), 0,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 0.01), 0,
                             1e-4);
    double errSum = 0, fx = 0, fy = 0;
    int n = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        if (!status[i])
            continue;
        errSum += errors[i];
        fx += tracked[i].x - corners[i].x;
        fy += tracked[i].y - corners[i].y;
        ++n;
    }
    if (n == 0)
        return false;
    // With a mean tracking error this high the contents do not match, and blendFrame drops the
    // frame instead of placing it wrongly.
    if (errSum / n > 35) {
        rejected = true;
        return false;
    }
    correction = cv::Point(kvstitch::roundHalfAway(fx / n), kvstitch::roundHalfAway(fy / n));
    return correction != cv::Point();
}
