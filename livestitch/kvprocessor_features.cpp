// Fine offset between the frame window and the reference window from
// matched corner features.
#include "livestitch/kvprocessor.h"
#include "livestitch/stitchgeometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <random>

// Detects corners in both windows, pairs their ORB descriptors and lets consensusShift turn the
// pairs into one offset. The offset is reference position minus frame position inside the windows;
// estimateShift adds the window origins. False leaves offset untouched and sends estimateShift to
// template matching.
bool CKvProcessor::matchFeatures(const cv::Mat& frameWin, const cv::Mat& refWin, cv::Point2f& offset)
{
    if (frameWin.empty() || refWin.empty())
        return false;
    cv::Mat f8, r8;
    frameWin.convertTo(f8, CV_8U);
    refWin.convertTo(r8, CV_8U);

    std::vector<cv::KeyPoint> kf, kr;
    cv::FAST(f8, kf, fastThreshold(f8), true, cv::FastFeatureDetector::TYPE_9_16);
    cv::FAST(r8, kr, fastThreshold(r8), true, cv::FastFeatureDetector::TYPE_9_16);
    if (kf.empty() || kr.empty())
        return false;
    cv::Mat df, dr;
    m_orb->compute(f8, kf, df);
    m_orb->compute(r8, kr, dr);
    // compute drops corners too close to the border for a descriptor, so the lists can be empty
    // only now.
    if (kf.empty() || kr.empty() || df.empty() || dr.empty())
        return false;

    std::vector<std::vector<cv::DMatch>> knn;
    m_matcher->knnMatch(df, dr, knn, 2);
    std::vector<cv::Point2f> p, q;
    for (const auto& m : knn) {
        // A pair counts only if its best match clearly beats the second: distances 26 and 50 pass,
        // 40 and 50 do not. Two zero distances give NaN, which fails the test.
        if (m.size() == 2 && m[0].distance / m[1].distance <= 0.65f) {
            p.push_back(kf[size_t(m[0].queryIdx)].pt);
            q.push_back(kr[size_t(m[0].trainIdx)].pt);
        }
    }
    const double rejected = knn.empty() ? 1.0 : 1.0 - double(p.size()) / double(knn.size());
    if (p.size() <= 20)
        return false;
    // With this many pairs the neighbour filter is skipped and a longer chain of 30 is used.
    if (p.size() >= 250)
        return consensusShift(p, q, p, q, 30, rejected, offset);

    // Keep pairs whose difference vectors agree with most of their next seven
    // neighbours: a pure translation keeps them equal.
    std::vector<cv::Point2f> ip, iq;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        int disagree = 0;
        for (size_t k = 1; k <= 7; ++k) {
            // Past the end the partners wrap to indices 1 to 7. With more than 20 pairs that can
            // never be i itself.
            const size_t j = i + k < n ? i + k : k % n;
            const cv::Point2f df2 = p[i] - p[j], dr2 = q[i] - q[j];
            const double len = std::max(std::hypot(df2.x, df2.y), std::hypot(dr2.x, dr2.y));
            // The ratio is the cosine between the vectors times shorter over longer length: 1 for
            // equal ones, 0.6 for parallel ones of lengths 10 and 6, which disagree.
            const double ratio = (double(df2.x) * dr2.x + double(df2.y) * dr2.y) / (len * len);
            if (ratio <= 0.7)
                ++disagree;
        }
        if (disagree < 4) {
            ip.push_back(p[i]);
            iq.push_back(q[i]);
        }
    }
    if (ip.size() < 20)
        return false;
    return consensusShift(ip, iq, p, q, 20, rejected, offset);
}

// Derives the corner threshold from the window's contrast. Starting from the mean of the 3-pixel
// differences, it moves to the midpoint between the mean above and the mean below until it settles
// or reaches 30. The result is 70 percent of that, held within 3..30: 20 gives 14, and 2 gives 3.
int CKvProcessor::fastThreshold(const cv::Mat& win)
{
    const int sw = win.cols - 3, sh = win.rows - 3;
    if (sw <= 0 || sh <= 0)
        return 3;
    const cv::Mat a = win(cv::Rect(0, 0, sw, sh));
    const cv::Mat b = win(cv::Rect(3, 0, sw, sh));
    const cv::Mat c = win(cv::Rect(0, 3, sw, sh));
    cv::Mat d1, d2, d;
    cv::absdiff(a, b, d1);
    cv::absdiff(a, c, d2);
    cv::addWeighted(d1, 0.5, d2, 0.5, 0, d, CV_32F);

    cv::Mat hist;
    const int bins = 256;
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    const int channels[] = {0};
    cv::calcHist(&d, 1, channels, cv::Mat(), hist, 1, &bins, ranges);
    int t = kvstitch::roundHalfAway(cv::mean(d)[0]);
    for (int iter = 0; t < 30 && iter < 256; ++iter) {
        // The tiny start values keep the divisions below from being 0 / 0 when one side is empty.
        double hiSum = FLT_MIN, hiN = FLT_MIN, loSum = FLT_MIN, loN = FLT_MIN;
        for (int i = 0; i < 256; ++i) {
            const double cnt = hist.at<float>(i);
            if (i > t) {
                hiSum += i * cnt;
                hiN += cnt;
            } else {
                loSum += i * cnt;
                loN += cnt;
            }
        }
        const int next = kvstitch::roundHalfAway((hiSum / hiN + loSum / loN) / 2);
        if (next == t)
            break;
        t = next;
    }
    return std::max(3, std::min(30, kvstitch::roundHalfAway(0.7 * t)));
}

// Draws 80 random chains of pairs and keeps the one whose point distances agree best between the
// images, since a translation preserves distances. Its mean offset is then checked against the
// mean over allP and allQ, which must be equally long. The clock seeds the generator, so results
// can vary slightly between runs.
bool CKvProcessor::consensusShift(const std::vector<cv::Point2f>& p, const std::vector<cv::Point2f>& q,
                                  const std::vector<cv::Point2f>& allP, const std::vector<cv::Point2f>& allQ,
                                  int chain, double rejected, cv::Point2f& offset)
{
    const size_t n = p.size();
    // With a single pair the loop below could never draw a second, different one.
    if (n < 2 || chain < 1 || allP.empty())
        return false;
    std::mt19937 rng(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<size_t> pick(0, n - 1);
    double bestErr = HUGE_VAL;
    cv::Point2d bestSum;
    for (int trial = 0; trial < 80; ++trial) {
        size_t prev = pick(rng);
        cv::Point2d sum = cv::Point2d(q[prev] - p[prev]);
        double err = 0;
        for (int accepted = 1; accepted < chain;) {
            const size_t k = pick(rng);
            if (k == prev)
                continue;
            sum += cv::Point2d(q[k] - p[k]);
            const cv::Point2f dp = p[k] - p[prev], dq = q[k] - q[prev];
            err += std::fabs(std::hypot(dp.x, dp.y) - std::hypot(dq.x, dq.y));
            prev = k;
            ++accepted;
        }
        if (err < bestErr) {
            bestErr = err;
            bestSum = sum;
        }
    }
    const cv::Point2d off = bestSum / double(chain);
    // The limit covers the whole chain: 14 pixels of summed distance error for a chain of 20.
    if (bestErr > 0.7 * chain)
        return false;

    cv::Point2d mean(0, 0);
    for (size_t i = 0; i < allP.size(); ++i)
        mean += cv::Point2d(allQ[i] - allP[i]);
    mean /= double(allP.size());
    // Differences up to 0.6 pixels are ignored; larger ones count relative to the offset, so 12
    // against 10 gives 0.2.
    auto deviation = [](double m, double o) {
        const double diff = std::fabs(m - o);
        return diff > 0.6 ? diff / (std::fabs(o) + FLT_MIN) : 0.0;
    };
    const double dev = std::max(deviation(mean.x, off.x), deviation(mean.y, off.y));
    // Full agreement passes however many matches were rejected. A deviation of 0.2 with half of
    // them rejected gives 0.64 + 0.1 = 0.74 and fails.
    const double quality = 0.8 * (1 - dev) + 0.2 * (1 - rejected);
    if (quality < 0.8)
        return false;
    offset = cv::Point2f(float(off.x), float(off.y));
    return true;
}
