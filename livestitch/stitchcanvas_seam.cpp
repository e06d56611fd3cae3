// Seam placement and band width of one blended patch.
#include "livestitch/pyrblender.h"
#include "livestitch/stitchcanvas.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The largest of the three channels is taken as a pixel's brightness.
cv::Mat valueChannel(const cv::Mat& rgb)
{
    std::vector<cv::Mat> ch;
    cv::split(rgb, ch);
    cv::Mat v;
    cv::max(ch[0], ch[1], v);
    cv::max(v, ch[2], v);
    return v;
}

// log2 of a size that is at least 1.
double log2Size(int u)
{
    return std::log2(double(std::max(1, u)));
}

} // namespace

int CStitchCanvas::brightnessOffset(const cv::Mat& canvasPatch, const cv::Mat& frame, const cv::Mat& maskPatch)
{
    cv::Mat covered = maskPatch > 0;
    if (cv::countNonZero(covered) == 0)
        return 0;
    const double vf = cv::mean(valueChannel(frame), covered)[0];
    const double vc = cv::mean(valueChannel(canvasPatch), covered)[0];
    // Positive when the frame is brighter than the canvas. The cast cuts towards zero, so a
    // difference of -1.9 becomes -1, which seamBand treats as equal brightness.
    return int(vf - vc);
}

// Chooses pyramid depth and seam width from the room the covered area offers. The limits come from
// where its boundary meets the patch edges or, if it does not, from its distance to them.
CStitchCanvas::SeamBand CStitchCanvas::seamBand(const cv::Mat& mask, int offset, int blenderLevels)
{
    const int cols = mask.cols, rows = mask.rows;
    cv::Mat eroded, boundary;
    // The default border value does not erode from outside, so a fully covered patch has no
    // boundary and touches stays false.
    cv::erode(mask, eroded, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)), cv::Point(-1, -1), 1,
              cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    cv::subtract(mask, eroded, boundary);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(boundary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);

    int e = cols, d = rows, f = cols, t = rows, c = 0, b = 0;
    bool touches = false;
    for (const auto& contour : contours) {
        for (const cv::Point& p : contour) {
            const int x = p.x, y = p.y;
            e = std::min(e, std::min(x, cols - x));
            d = std::min(d, std::min(y, rows - y));
            if ((y == 0 || y == rows - 1) && x > 0 && x < cols - 1) {
                // A covered left neighbour means the area ends here, so f is its extent from the
                // left; a covered right neighbour means it begins here, and cols - c + 1 is its
                // extent to the right. t and b do the same for rows.
                if (mask.at<uchar>(y, x - 1) == 255) {
                    f = std::min(f, x);
                    touches = true;
                }
                if (mask.at<uchar>(y, x + 1) == 255) {
                    c = std::max(c, x);
                    touches = true;
                }
            }
            if ((x == 0 || x == cols - 1) && y > 0 && y < rows - 1) {
                if (mask.at<uchar>(y - 1, x) == 255) {
                    t = std::min(t, y);
                    touches = true;
                }
                if (mask.at<uchar>(y + 1, x) == 255) {
                    b = std::max(b, y);
                    touches = true;
                }
            }
        }
    }

    SeamBand out{touches, 0, 0};
    if (touches) {
        const int u = std::min(std::min(rows - b + 1, t), std::min(cols - c + 1, f));
        // Keeps the band within the covered extent: with the left 200 of 640 columns covered, u is
        // 199 and j = int(7.6 - 2) = 5, for a band of at most 128.
        int j = int(log2Size(u) - 2);
        if (offset < -1)
            j -= 1;
        // Full depth is used from a brightness difference of 2; nearly equal images get one level
        // less.
        out.levels = std::abs(offset) > 1 ? std::min(j, blenderLevels) : std::min(j, blenderLevels - 1);
        out.levels = std::max(out.levels, 1);
    } else {
        const int u = std::min(e, d);
        // May be negative for a boundary close to the edge; CPyrBlender and seamRegion both take
        // that as 0.
        out.levels = std::min(int(log2Size(u) - 2), blenderLevels);
    }
    out.band = int(std::pow(2.0, out.levels + 2));
    return out;
}

// Changes mask to mark where the canvas is kept, so the offset and the seam band have to be
// computed from the untouched coverage first.
void CStitchCanvas::blendPatch(const cv::Mat& canvasPatch, cv::Mat& mask, const cv::Mat& frame, cv::Mat& result) const
{
    const int offset = brightnessOffset(canvasPatch, frame, mask);
    const SeamBand seam = seamBand(mask, offset, m_levels);
    const int cols = mask.cols, rows = mask.rows;
    cv::Mat a;
    if (seam.touches) {
        a = cv::Mat::zeros(canvasPatch.size(), canvasPatch.type());
        canvasPatch.copyTo(a, mask);
        const int side = std::max(1, seam.band);
        // Pulls the seam back into the covered area by about half the band, 16 pixels for a band
        // of 32, so that both images have content where they mix.
        cv::erode(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side, side)), cv::Point(-1, -1), 1,
                  cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    } else {
        // With no contact to the edges and free corners, the covered part is empty or an island
        // inside the patch, and the frame replaces it completely.
        if (mask.at<uchar>(0, 0) == 0 && mask.at<uchar>(0, cols - 1) == 0 && mask.at<uchar>(rows - 1, 0) == 0
            && mask.at<uchar>(rows - 1, cols - 1) == 0) {
            frame.copyTo(result);
            return;
        }
        a = canvasPatch;
        const int half = seam.band / 2;
        // Keeps the canvas in a rim and the frame inside: a covered 640 x 480 patch with band 64
        // leaves a rim of 32 pixels. If the band exceeds the patch, the intersection is empty and
        // the mask stays as it is.
        const cv::Rect inner = cv::Rect(half, half, cols - seam.band, rows - seam.band) & cv::Rect(0, 0, cols, rows);
        if (!inner.empty())
            mask(inner).setTo(0);
    }
    // Buffers kept per thread: the blending worker blends patch after patch.
    static thread_local CPyrBlender::Workspace workspace;
    const cv::Rect roi = seamRegion(mask, seam.levels);
    // From 80 percent of the patch on, the whole patch is blended in one go.
    if (roi.area() * 10 >= cols * rows * 8) {
        CPyrBlender(a, frame, mask, seam.levels, &workspace).blend().convertTo(result, CV_8U);
        return;
    }
    // Farther from the seam than the pyramid reaches, the blend gives the
    // canvas where the mask is set and the frame elsewhere: only the region
    // around the seam needs the pyramids.
    frame.copyTo(result);
    a.copyTo(result, mask);
    if (roi.empty())
        return;
    // A view into result with matching size and type, so the conversion writes straight into it.
    cv::Mat inner = result(roi);
    CPyrBlender(a(roi), frame(roi), mask(roi), seam.levels, &workspace).blend().convertTo(inner, CV_8U);
}

cv::Rect CStitchCanvas::seamRegion(const cv::Mat& mask, int levels)
{
    // Pixels whose 3 x 3 neighbourhood holds both covered and uncovered pixels.
    cv::Mat grad;
    // Replicating the border keeps the patch edge itself from showing up as a seam.
    cv::morphologyEx(mask, grad, cv::MORPH_GRADIENT, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)),
                     cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    const cv::Rect seam = cv::boundingRect(grad);
    if (seam.empty())
        return cv::Rect();
    // The pyramid reaches about 2^(levels + 2) pixels; keep twice that, on a
    // grid of the coarsest level so that the levels line up.
    const int l = std::max(0, std::min(levels, 12));
    const int margin = 1 << (l + 3);
    const int grid = 1 << l;
    // The start is rounded down and the end up to the grid. With 3 levels the margin is 64 and the
    // grid 8: a seam at columns 199 and 200 gives 128 to 272. The end is cut at the patch edge and
    // may then lie off the grid.
    int x0 = std::max(0, seam.x - margin) / grid * grid;
    int y0 = std::max(0, seam.y - margin) / grid * grid;
    int x1 = std::min(mask.cols, (seam.x + seam.width + margin + grid - 1) / grid * grid);
    int y1 = std::min(mask.rows, (seam.y + seam.height + margin + grid - 1) / grid * grid);
    return cv::Rect(x0, y0, x1 - x0, y1 - y0);
}
