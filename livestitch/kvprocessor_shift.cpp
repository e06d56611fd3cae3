// Shift estimation of a live frame against the reference: coarse phase
// correlation on shrunk copies, then feature matching in textured windows,
// with template matching as the fallback.
#include "livestitch/kvprocessor.h"
#include "livestitch/stitchgeometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

using kvstitch::fitRect;

CKvProcessor::ShiftResult CKvProcessor::estimateShift(const cv::Mat& F, const cv::Mat& R)
{
    const int w = F.cols, h = F.rows;
    const cv::Size small(std::max(1, w / 10), std::max(1, h / 10));
    cv::Mat f, r;
    cv::resize(R, r, small, 0, 0, cv::INTER_LINEAR);
    cv::resize(F, f, small, 0, 0, cv::INTER_LINEAR);
    const cv::Point c = coarseShift(f, r);

    // Frame window at the template position and the reference window where
    // the coarse shift predicts it; both are fitted into the images, and the
    // offsets below use where the windows really are.
    const cv::Rect fw = fitRect(cv::Rect(m_tplPos.x, m_tplPos.y, m_m, m_m), F.size());
    const int px = 10 * c.x + fw.x, py = 10 * c.y + fw.y;
    const cv::Rect rw = fitRect(cv::Rect(px, py, m_m, m_m), R.size());

    cv::Point2f off;
    bool ok = !(px < 0 || px > w || py < 0 || py > h);
    if (ok)
        ok = matchFeatures(F(fw), R(rw), off);
    m_unambiguous = true;

    ShiftResult out;
    if (ok) {
        out.dx = off.x + (rw.x - fw.x);
        out.dy = off.y + (rw.y - fw.y);
        // Verification by normalised correlation of the frame window in a
        // region 20 pixels larger on every side; it does not move the shift.
        // Only the part of the window that lands on the reference is used.
        const cv::Point d(kvstitch::roundHalfAway(out.dx), kvstitch::roundHalfAway(out.dy));
        const cv::Rect landed = (fw + d) & cv::Rect(0, 0, w, h);
        if (landed.width < m_l / 2 || landed.height < m_l / 2)
            return out; // too little overlap to verify: a stays 0
        const cv::Rect tpl = landed - d;
        const int vx = std::max(0, landed.x - 20), vy = std::max(0, landed.y - 20);
        const cv::Rect vr = fitRect(cv::Rect(vx, vy, landed.width + 40, landed.height + 40), R.size());
        cv::Mat surface;
        cv::matchTemplate(R(vr), F(tpl), surface, cv::TM_CCOEFF_NORMED);
        double maxVal = 0;
        cv::Point maxLoc;
        cv::minMaxLoc(surface, nullptr, &maxVal, nullptr, &maxLoc);
        out.a = maxVal;
        // The score is that of the surface peak, so the shift goes with it:
        // a feature offset a few pixels off would otherwise pass as verified.
        const cv::Point expected = landed.tl() - vr.tl();
        out.dx += maxLoc.x - expected.x;
        out.dy += maxLoc.y - expected.y;
        out.b = 0.325 * cv::sum(surface)[0] / (double(m_l) * m_l);
        return out;
    }
    out = templateShift(F, R, m_tplPos, m_searchPos);
    if (out.a < 0.5 && m_hasSecond) {
        m_tplPos = m_tplPos2;
        m_searchPos = m_searchPos2;
        out = templateShift(F, R, m_tplPos, m_searchPos);
    }
    return out;
}

cv::Point CKvProcessor::coarseShift(const cv::Mat& f, const cv::Mat& r)
{
    m_tplPos = m_searchPos = m_tplPos2 = m_searchPos2 = cv::Point();
    m_hasSecond = false;
    const int W = cv::getOptimalDFTSize(f.cols), H = cv::getOptimalDFTSize(f.rows);
    cv::Mat fp, rp;
    cv::copyMakeBorder(f, fp, 0, H - f.rows, 0, W - f.cols, cv::BORDER_REPLICATE);
    cv::copyMakeBorder(r, rp, 0, H - r.rows, 0, W - r.cols, cv::BORDER_REPLICATE);
    const cv::Point2d peak = cv::phaseCorrelate(fp, rp);
    const int pxi = kvstitch::roundHalfAway(peak.x), pyi = kvstitch::roundHalfAway(peak.y);

    double best = 0, second = 0;
    cv::Point bestShift(0, 0), secondShift(0, 0);
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            const cv::Point s(pxi + i * (W / 2), pyi + j * (H / 2));
            const double score = correlationAt(r, f, s.x, s.y);
            if (score > best) {
                second = best;
                secondShift = bestShift;
                best = score;
                bestShift = s;
            } else if (score > second) {
                second = score;
                secondShift = s;
            }
        }
    }
    // The last accepted position predicts the shift too: the shifts around
    // it are scored as well, since on small frames the transform alone is
    // too coarse to find larger shifts.
    const cv::Point prior(kvstitch::roundHalfAway((m_curPos.x - m_refPos.x) / 10),
                          kvstitch::roundHalfAway((m_curPos.y - m_refPos.y) / 10));
    for (int i = -3; i <= 3; ++i) {
        for (int j = -3; j <= 3; ++j) {
            const cv::Point s = prior + cv::Point(i, j);
            const double score = correlationAt(r, f, s.x, s.y);
            if (score > best) {
                second = best;
                secondShift = bestShift;
                best = score;
                bestShift = s;
            } else if (score > second && s != bestShift) {
                second = score;
                secondShift = s;
            }
        }
    }
    findTexturedWindow(f, bestShift.x, bestShift.y, m_tplPos, m_searchPos);
    if (best < 0.8) {
        findTexturedWindow(f, secondShift.x, secondShift.y, m_tplPos2, m_searchPos2);
        m_hasSecond = true;
        m_secondShift = secondShift;
    }
    return bestShift;
}

double CKvProcessor::correlationAt(const cv::Mat& r, const cv::Mat& f, int sx, int sy)
{
    const int ow = r.cols - std::abs(sx), oh = r.rows - std::abs(sy);
    // Slivers of overlap correlate by chance: an alias of the peak that
    // leaves less than a third of the frame overlapping does not count.
    const int minSide = std::max(std::max(r.cols / 10, r.rows / 10), std::min(r.cols, r.rows) / 3 + 1);
    if (ow <= 0 || oh <= 0 || std::min(ow, oh) < minSide)
        return 0;
    const cv::Rect ra(std::max(sx, 0), std::max(sy, 0), ow, oh);
    const cv::Rect fa(std::max(-sx, 0), std::max(-sy, 0), ow, oh);
    cv::Mat a, b;
    cv::subtract(r(ra), cv::mean(r(ra)), a);
    cv::subtract(f(fa), cv::mean(f(fa)), b);
    a.convertTo(a, CV_8U);
    b.convertTo(b, CV_8U);
    const double ab = a.dot(b), aa = a.dot(a), bb = b.dot(b);
    const double score = ab / std::sqrt(aa * bb);
    return std::isfinite(score) ? score : 0;
}

void CKvProcessor::findTexturedWindow(const cv::Mat& f, int sx, int sy, cv::Point& tpl, cv::Point& search) const
{
    const int w = m_w, h = m_h;
    const int s = m_m / 10;
    cv::Mat lap, sq, sums;
    cv::Laplacian(f, lap, CV_32F, 1, 1, 0, cv::BORDER_DEFAULT);
    cv::multiply(lap, lap, sq);
    cv::integral(sq, sums, CV_64F);

    // The part of the shrunk frame that overlaps the shrunk reference. When
    // the window does not fit into it (small frames, large shifts), a smaller
    // window is scanned so that the template still lies on the overlap.
    const cv::Rect part = cv::Rect(std::max(-sx, 0), std::max(-sy, 0), f.cols - std::abs(sx), f.rows - std::abs(sy))
        & cv::Rect(0, 0, f.cols, f.rows);
    const int side = std::max(1, std::min(s, std::min(part.width, part.height) - 2));
    double best = 0;
    int bx = 0, by = 0;
    for (int x = part.x + 1; x + side <= part.x + part.width - 1; ++x) {
        for (int y = part.y + 1; y + side <= part.y + part.height - 1; ++y) {
            const double v = sums.at<double>(y + side, x + side) - sums.at<double>(y, x + side)
                - sums.at<double>(y + side, x) + sums.at<double>(y, x);
            if (v > best) {
                best = v;
                bx = x;
                by = y;
            }
        }
    }
    tpl.x = std::max(0, std::min(std::max(10 * bx, 5), w - 10 * side - 6));
    tpl.y = std::max(0, std::min(std::max(10 * by, 5), h - 10 * side - 6));
    search.x = std::max(0, std::min(std::max(10 * sx + tpl.x - m_l, 0), w - 3 * m_l - 1));
    search.y = std::max(0, std::min(std::max(10 * sy + tpl.y - m_l, 0), h - 3 * m_l - 1));
}

CKvProcessor::ShiftResult CKvProcessor::templateShift(const cv::Mat& F, const cv::Mat& R, cv::Point tplPos,
                                                      cv::Point searchPos)
{
    ShiftResult out;
    const cv::Rect tr = fitRect(cv::Rect(tplPos.x, tplPos.y, m_l, m_l), F.size());
    const cv::Rect sr = fitRect(cv::Rect(searchPos.x, searchPos.y, m_search, m_search), R.size());
    if (tr.width > sr.width || tr.height > sr.height)
        return out;
    cv::Mat surface;
    cv::matchTemplate(R(sr), F(tr), surface, cv::TM_CCOEFF_NORMED);
    double peakVal = 0;
    cv::Point peak;
    cv::minMaxLoc(surface, nullptr, &peakVal, nullptr, &peak);
    const cv::Point2d sub = weightedCentroid(surface, peak, cv::Size(5, 5));
    out.dx = sr.x - tr.x + sub.x;
    out.dy = sr.y - tr.y + sub.y;
    cv::Mat positive = surface > 0;
    out.b = cv::countNonZero(positive) > 0 ? cv::mean(surface, positive)[0] : 0;
    out.a = surface.at<float>(peak);
    // A peak on the surface edge where the search window is held at the
    // reference's edge may stand for a match beyond the reference: the
    // template then cannot be placed, so the match does not count.
    const bool leftHeld = sr.x == 0, topHeld = sr.y == 0;
    const bool rightHeld = sr.x + sr.width == R.cols, bottomHeld = sr.y + sr.height == R.rows;
    if ((peak.x == 0 && leftHeld) || (peak.y == 0 && topHeld) || (peak.x == surface.cols - 1 && rightHeld)
        || (peak.y == surface.rows - 1 && bottomHeld))
        out.a = 0;

    // Ambiguity: a second peak almost as high outside a 40 x 40 square.
    cv::Mat rest = surface.clone();
    const int qx = peak.x + 20 > rest.cols ? rest.cols - 40 : std::max(0, peak.x - 20);
    const int qy = peak.y + 20 > rest.rows ? rest.rows - 40 : std::max(0, peak.y - 20);
    const cv::Rect square = cv::Rect(qx, qy, 40, 40) & cv::Rect(0, 0, rest.cols, rest.rows);
    rest(square).setTo(0);
    double a2 = 0;
    cv::minMaxLoc(rest, nullptr, &a2);
    if (std::fabs(a2 - out.a) < 0.12 && out.a < 0.96)
        m_unambiguous = false;
    return out;
}

cv::Point2d CKvProcessor::weightedCentroid(const cv::Mat& surface, cv::Point peak, cv::Size window)
{
    if (surface.type() != CV_32FC1)
        cv::error(cv::Error::StsAssert, "CV_32FC1 == src.type()", "CKvProcessor::weightedCentroid",
                  "livestitch/kvprocessor", __LINE__);
    double sv = 2.220446049250313e-16, sx = 0, sy = 0;
    const int hx = window.width / 2, hy = window.height / 2;
    for (int y = std::max(0, peak.y - hy); y <= std::min(surface.rows - 1, peak.y + hy); ++y) {
        const float* row = surface.ptr<float>(y);
        for (int x = std::max(0, peak.x - hx); x <= std::min(surface.cols - 1, peak.x + hx); ++x) {
            const double v = row[x];
            sv += v;
            sx += v * x;
            sy += v * y;
        }
    }
    return cv::Point2d(sx / sv, sy / sv);
}
