/*
 * Owns the mosaic image and its coverage mask and controls which frames reach the blending thread.
 * A frame position goes through checkPosition, which turns it into canvas coordinates and judges
 * it, then through grow if it lies outside, and through enqueue, which hands it to the worker.
 * Growth to the left or top moves everything already placed, so m_offset records the total shift
 * and stored positions are moved with it. m_mutex keeps image, mask, size, offset and queue
 * consistent between the threads that place, blend and read.
 */
#include "livestitch/stitchcanvas.h"
#include "base/pixelhelpers.h"
#include "livestitch/frameformat.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <system_error>

namespace {

// The shorter side sets the depth, capped at 7: 640 x 480 gives log2(480) - 4 = 4.9, so 4. Sides
// of 8 or less give a negative number, which CPyrBlender treats as 0.
int blenderLevelsFor(int w, int h)
{
    const int side = std::max(1, std::min(w, h));
    return std::min(7, int(std::log2(double(side)) - 4));
}

// Background row patterns: 255 everywhere, 204 in squares of 128 pixels.
void fillRow(uchar* row, int width, int channels, bool startWithSquare)
{
    for (int x = 0; x < width; ++x) {
        const bool square = ((x / 128) % 2 == 0) == startWithSquare;
        const uchar v = square ? 204 : 255;
        for (int c = 0; c < channels; ++c)
            row[x * channels + c] = v;
    }
}

} // namespace

void CStitchCanvas::fillBackground(cv::Mat& image)
{
    if (image.empty())
        return;
    const int ch = image.channels();
    std::vector<uchar> even(size_t(image.cols) * ch), odd(size_t(image.cols) * ch);
    fillRow(even.data(), image.cols, ch, true);
    fillRow(odd.data(), image.cols, ch, false);
    // Bands of 128 rows are counted from the bottom row; the lowest band
    // starts with a square at column 0.
    for (int y = 0; y < image.rows; ++y) {
        // Counted from the bottom: with 300 rows, rows 172 to 299 are band 0, rows 44 to 171 band
        // 1 and rows 0 to 43 band 2.
        const int band = (image.rows - 1 - y) / 128;
        const std::vector<uchar>& src = band % 2 == 0 ? even : odd;
        std::copy(src.begin(), src.end(), image.ptr<uchar>(y));
    }
}

CStitchCanvas::CStitchCanvas(int format, int frameW, int frameH, int canvasW, int canvasH,
                             int originX, int originY, StitchCanvasHook hook, void* context)
    : m_format(format), m_channels(format == eFrameRgb24 ? 3 : 4),
      m_w(std::max(1, frameW)), m_h(std::max(1, frameH)),
      m_ox(originX), m_oy(originY),
      m_minX(originX), m_maxX(originX + std::max(1, frameW)),
      m_minY(originY), m_maxY(originY + std::max(1, frameH)),
      m_lastX(originX), m_lastY(originY),
      m_W(std::max(1, canvasW)), m_H(std::max(1, canvasH)),
      m_levels(blenderLevelsFor(frameW, frameH)),
      m_hook(hook), m_context(context)
{
    try {
        m_image.create(m_H, m_W, CV_8UC(m_channels));
        m_mask.create(m_H, m_W, CV_8UC1);
        m_mask.setTo(0);
        fillBackground(m_image);
        // The thread starts last because run uses the buffers and the queue at once. If an earlier
        // step throws, there is no thread to stop.
        m_thread = std::thread(&CStitchCanvas::run, this);
        m_valid = true;
    } catch (const cv::Exception& e) {
        m_noMemory = e.code == cv::Error::StsNoMem;
        m_error = m_noMemory ? "Not enough memory for the mosaic canvas" : e.what();
    } catch (const std::bad_alloc&) {
        m_noMemory = true;
        m_error = "Not enough memory for the mosaic canvas";
    } catch (const std::system_error& e) {
        m_error = std::string("Cannot start the blending thread: ") + e.what();
    }
    // Empty matrices make copyRegion, copyCoverage and snapshot return false on a canvas that
    // failed to build.
    if (!m_valid) {
        m_image.release();
        m_mask.release();
    }
}

CStitchCanvas::~CStitchCanvas()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }
    // Wakes the worker from its wait so that the join is quick. A frame already being blended is
    // finished first; frames still queued are dropped.
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_queue.clear();
}

bool CStitchCanvas::checkPosition(int& x, int& y, bool& jump, bool& outside)
{
    // The bounds are read by other threads (getBounds); the rest of the
    // check state is the stitching worker's alone but cheap to guard too.
    std::lock_guard<std::mutex> lock(m_mutex);
    x += m_ox;
    y += m_oy;
    m_minX = std::min(m_minX, x);
    m_maxX = std::max(m_maxX, x + m_w);
    m_minY = std::min(m_minY, y);
    m_maxY = std::max(m_maxY, y + m_h);

    const int mx = x - m_lastX, my = y - m_lastY;
    m_lastX = x;
    m_lastY = y;
    m_travelX += std::abs(mx);
    m_travelY += std::abs(my);

    const int limitX = m_w / 2, limitY = m_h / 2;
    bool candidate;
    // Until the summed movement reaches half a frame on one axis, a position is a candidate when
    // the camera has just come to rest, the last blend failed or blending is not allowed. The sums
    // add absolute moves, so going back and forth counts too.
    if (m_travelX < limitX && m_travelY < limitY) {
        const bool still = mx == 0 && my == 0;
        const bool wasStill = m_lastMoveX == 0 && m_lastMoveY == 0;
        candidate = (still && !wasStill) || m_lastBlendFailed || !m_blendAllowed;
    } else {
        candidate = true;
        // An axis restarts from 0 when it reaches its limit: at a width of 640, moves of 100 give
        // a candidate on the fourth, at 400, and the 80 beyond 320 are dropped.
        if (m_travelX >= limitX)
            m_travelX = 0;
        if (m_travelY >= limitY)
            m_travelY = 0;
    }
    m_lastMoveX = mx;
    m_lastMoveY = my;

    // -1, -1 stands for nothing queued yet. The made-up position lies one pixel beyond the tenth
    // of a frame that enqueue asks for, so the first frame passes its test, yet it is too near to
    // count as a jump.
    if (m_lastQueuedX == -1 && m_lastQueuedY == -1) {
        m_lastQueuedX = x + m_w / 10 + 1;
        m_lastQueuedY = y + m_h / 10 + 1;
    }
    x += m_offset.x;
    y += m_offset.y;
    // A jump is more than a full frame away from the last queued position on either axis, so the
    // two no longer overlap: at a width of 640, 640 is no jump and 641 is one.
    jump = float(std::abs(m_lastQueuedX - x)) / float(m_w) > 1.0f
        || float(std::abs(m_lastQueuedY - y)) / float(m_h) > 1.0f;
    outside = x < 0 || x + m_w > m_W || y < 0 || y + m_h > m_H;
    return candidate;
}

// Reverses the mapping of checkPosition with the current growth offset, so a position from before
// a growth must have been moved by grow first.
void CStitchCanvas::unmapPosition(int& x, int& y) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    x -= m_ox + m_offset.x;
    y -= m_oy + m_offset.y;
}

bool CStitchCanvas::enqueue(const cv::Mat& frame, int& x, int& y)
{
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A frame must have moved more than a tenth of its size on one axis, at a width of 640 by
        // 65 pixels, unless the last blend failed and the area needs another try.
        if (m_lastBlendFailed || std::abs(x - m_lastQueuedX) > m_w / 10
            || std::abs(y - m_lastQueuedY) > m_h / 10) {
            // Keep the newest 11: drop the oldest before appending.
            while (m_queue.size() > 10)
                m_queue.pop_front();
            m_lastBlendFailed = false;
            // The entry's matrix shares its pixels with frame, so the caller must not overwrite
            // that buffer after queueing.
            m_queue.push_back(Entry{frame, x, y});
            m_lastQueuedX = x;
            m_lastQueuedY = y;
            queued = true;
        }
    }
    if (queued)
        m_wake.notify_all();
    return queued;
}

void CStitchCanvas::grow(int& x, int& y)
{
    // While this is set, copyRegion, copyCoverage and readPatch give up at once instead of waiting
    // for the lock.
    m_growing = true;
    int sx = 0, sy = 0;
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
        int newW = m_W, newH = m_H;
        // Grow in steps of four frames until the frame fits on the side it left.
        if (x < 0) {
            // Rounds up to whole steps: with a frame width of 640 a step is 2560, so x = -100
            // takes one step and x = -2561 two.
            const int steps = (-x + 4 * m_w - 1) / (4 * m_w);
            sx = steps * 4 * m_w;
            newW += sx;
        } else if (x + m_w > m_W) {
            const int steps = (x + m_w - m_W + 4 * m_w - 1) / (4 * m_w);
            newW += steps * 4 * m_w;
        }
        if (y < 0) {
            const int steps = (-y + 4 * m_h - 1) / (4 * m_h);
            sy = steps * 4 * m_h;
            newH += sy;
        } else if (y + m_h > m_H) {
            const int steps = (y + m_h - m_H + 4 * m_h - 1) / (4 * m_h);
            newH += steps * 4 * m_h;
        }
        if (newW != m_W || newH != m_H) {
            // Both new buffers are allocated before a member changes, so running out of memory
            // here leaves the old canvas intact.
            cv::Mat mask = cv::Mat::zeros(newH, newW, CV_8UC1);
            cv::Mat image(newH, newW, CV_8UC(m_channels));
            fillBackground(image);
            if (!m_mask.empty()) {
                m_mask.copyTo(mask(cv::Rect(sx, sy, m_W, m_H)));
                m_image.copyTo(image(cv::Rect(sx, sy, m_W, m_H)));
            }
            // Swap under the lock that the blend write-back also takes, so a
            // patch read before the growth is written where it now belongs.
            m_mask = mask;
            m_image = image;
            m_W = newW;
            m_H = newH;
            m_offset.x += sx;
            m_offset.y += sy;
            // Positions kept in canvas coordinates move with the content. Without this the queued
            // frames would land sx and sy away from their place. A frame the worker has already
            // taken is corrected through its basis instead.
            m_lastQueuedX += sx;
            m_lastQueuedY += sy;
            for (Entry& e : m_queue) {
                e.x += sx;
                e.y += sy;
            }
        }
    } catch (...) {
        m_growing = false;
        throw;
    }
    m_growing = false;
    x += sx;
    y += sy;
}

void CStitchCanvas::getBounds(int& x, int& y, int& w, int& h) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    x = m_minX + m_offset.x;
    y = m_minY + m_offset.y;
    w = m_maxX - m_minX;
    h = m_maxY - m_minY;
}

void CStitchCanvas::canvasInfo(void*& data, int& stride, int& w, int& h, int& type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The address outlives the lock: grow replaces the image buffer, so it must be fetched again
    // after a growth.
    data = m_image.empty() ? nullptr : m_image.data;
    stride = int(m_image.step);
    w = m_W;
    h = m_H;
    type = CV_8UC(m_channels);
}

void CStitchCanvas::drain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] {
        // Also ends when the worker is stopped, absent or paused, since the queue would then not
        // empty. m_busy covers a frame that has left the queue but is not yet written.
        return !m_running || !m_thread.joinable() || m_paused || (m_queue.empty() && !m_busy);
    });
}

int CStitchCanvas::queuedCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_queue.size());
}

bool CStitchCanvas::copyRegion(unsigned char* dst, int dstW, int dstH, int x, int y, int w, int h)
{
    if (m_growing || !dst || dstW <= 0 || dstH <= 0)
        return false;
    const size_t stride = size_t(frameStride(dstW, m_channels * 8));
    cv::Mat out(dstH, dstW, CV_8UC(m_channels), dst, stride);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_image.empty())
        return false;
    cv::Rect src = w == 0 ? cv::Rect(0, 0, m_W, m_H) : cv::Rect(x, y, w, h);
    // A region reaching over the edge is clipped, and what remains is stretched to the full target
    // size.
    src &= cv::Rect(0, 0, m_W, m_H);
    if (src.empty())
        return false;
    const bool enlarge = (long long)dstW * dstH >= (long long)m_W * m_H;
    cv::resize(m_image(src), out, out.size(), 0, 0, enlarge ? cv::INTER_AREA : cv::INTER_CUBIC);
    // If OpenCV had allocated a new buffer, dst would not hold the pixels, so that counts as
    // failure.
    return out.data == dst;
}

bool CStitchCanvas::copyCoverage(unsigned char* dst, int dstStride, int x, int y, int w, int h)
{
    if (m_growing || !dst || w <= 0 || h <= 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    const cv::Rect src(x, y, w, h);
    // Unlike copyRegion this does not clip: the region has to lie wholly on the canvas.
    if (m_mask.empty() || (src & cv::Rect(0, 0, m_W, m_H)) != src)
        return false;
    cv::Mat out(h, w, CV_8UC1, dst, size_t(dstStride));
    m_mask(src).copyTo(out);
    return out.data == dst;
}

bool CStitchCanvas::snapshot(cv::Mat& image, cv::Mat& mask)
{
    // One lock spans both copies, so the mask belongs to exactly this state of the image.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_image.empty())
        return false;
    m_image.copyTo(image);
    m_mask.copyTo(mask);
    return true;
}
