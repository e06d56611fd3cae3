/*
 * Blends two images under a mask by splitting each into detail levels and a coarse residual,
 * mixing them level by level and adding the levels up again. blend runs the steps in a fixed
 * order: both image pyramids come first because the mask pyramid takes its sizes from them, and
 * the mixing needs all three. The steps hand results on through the workspace m_ws, so one
 * workspace must not serve two blends at once.
 */
#include "livestitch/pyrblender.h"

#include <opencv2/imgproc.hpp>

// The image headers share pixels with the caller's matrices, which must stay unchanged until blend
// has run. m_ws can refer to m_own because m_own is declared, and so constructed, before it.
CPyrBlender::CPyrBlender(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask, int levels, Workspace* workspace)
    : m_levels(levels < 0 ? 0 : levels), m_a(a), m_b(b), m_mask(mask), m_ws(workspace ? *workspace : m_own)
{
    CV_Assert(a.type() == CV_8UC3 && b.type() == CV_8UC3 && mask.type() == CV_8UC1);
    CV_Assert(a.size() == b.size() && a.size() == mask.size());
}

void CPyrBlender::buildLaplacianPyramid(const cv::Mat& img, std::vector<cv::Mat>& details,
                                        std::vector<cv::Mat>& downs, cv::Mat& residual)
{
    details.resize(size_t(m_levels));
    downs.resize(size_t(m_levels));
    m_ws.up.resize(size_t(m_levels));
    cv::Mat cur = img;
    for (int i = 0; i < m_levels; ++i) {
        cv::Mat& down = downs[size_t(i)];
        cv::Mat& up = m_ws.up[size_t(i)];
        cv::pyrDown(cur, down, cv::Size(), cv::BORDER_REFLECT_101);
        // The target size is given because halving rounds up: 101 columns shrink to 51, which
        // would double to 102 and no longer match cur.
        cv::pyrUp(down, up, cur.size(), cv::BORDER_REFLECT_101);
        cv::subtract(cur, up, details[size_t(i)], cv::noArray(), CV_16S);
        cur = down;
    }
    cur.convertTo(residual, CV_16S);
}

void CPyrBlender::buildMaskPyramid()
{
    m_ws.maskPyr.resize(size_t(m_levels) + 1);
    m_ws.maskPyr[0] = m_mask;
    for (int i = 1; i <= m_levels; ++i) {
        // A mask level must match the image level it weights: with 3 levels, 1 and 2 follow
        // detailA and 3 follows residualA.
        const cv::Size size = i < m_levels ? m_ws.detailA[size_t(i)].size() : m_ws.residualA.size();
        cv::pyrDown(m_ws.maskPyr[size_t(i) - 1], m_ws.maskPyr[size_t(i)], size);
    }
}

void CPyrBlender::blendLevels()
{
    // Residual in floating point: (A * m + B * (1 - m)) * 255 with m = mask / 255.
    cv::Mat& m3 = m_ws.mask3;
    cv::Mat m1;
    m_ws.maskPyr.back().convertTo(m1, CV_32F, 1.0 / 255);
    cv::merge(std::vector<cv::Mat>{m1, m1, m1}, m3);
    cv::Mat& ra = m_ws.blendTmp;
    cv::Mat& rb = m_ws.blendTmp2;
    m_ws.residualA.convertTo(ra, CV_32F, 1.0 / 255);
    m_ws.residualB.convertTo(rb, CV_32F, 1.0 / 255);
    // sum becomes rb + (ra - rb) * m, which takes one multiplication: a = 200, b = 100 and a mask
    // of 51 give m = 0.2 and 120.
    cv::subtract(ra, rb, m_ws.sum);
    cv::multiply(m_ws.sum, m3, m_ws.sum);
    cv::add(m_ws.sum, rb, m_ws.sum);
    m_ws.sum.convertTo(m_ws.residual, CV_16S, 255.0);

    // Detail levels in integer arithmetic.
    m_ws.detail.resize(size_t(m_levels));
    for (int i = 0; i < m_levels; ++i) {
        const cv::Mat& da = m_ws.detailA[size_t(i)];
        const cv::Mat& db = m_ws.detailB[size_t(i)];
        const cv::Mat& mk = m_ws.maskPyr[size_t(i)];
        cv::Mat& out = m_ws.detail[size_t(i)];
        out.create(da.size(), CV_16SC3);
        for (int y = 0; y < da.rows; ++y) {
            const short* pa = da.ptr<short>(y);
            const short* pb = db.ptr<short>(y);
            const uchar* pm = mk.ptr<uchar>(y);
            short* po = out.ptr<short>(y);
            for (int x = 0; x < da.cols; ++x) {
                const int e = pm[x];
                const int k = 3 * x;
                if (e == 255) {
                    po[k] = pa[k], po[k + 1] = pa[k + 1], po[k + 2] = pa[k + 2];
                } else if (e == 0) {
                    po[k] = pb[k], po[k + 1] = pb[k + 1], po[k + 2] = pb[k + 2];
                } else {
                    const int f = 255 - e;
                    // The weights add up to 255, so the result stays between both inputs and fits
                    // a short: 40 and -20 with e = 51 give (2040 - 4080) / 255 = -8.
                    po[k] = short((pa[k] * e + pb[k] * f) / 255);
                    po[k + 1] = short((pa[k + 1] * e + pb[k + 1] * f) / 255);
                    po[k + 2] = short((pa[k + 2] * e + pb[k + 2] * f) / 255);
                }
            }
        }
    }
}

cv::Mat CPyrBlender::blend()
{
    buildLaplacianPyramid(m_a, m_ws.detailA, m_ws.downA, m_ws.residualA);
    buildLaplacianPyramid(m_b, m_ws.detailB, m_ws.downB, m_ws.residualB);
    buildMaskPyramid();
    blendLevels();
    // Collapse from the coarsest level.
    cv::Mat cur = m_ws.residual;
    m_ws.collapse.resize(size_t(m_levels));
    for (int i = m_levels - 1; i >= 0; --i) {
        cv::Mat& up = m_ws.collapse[size_t(i)];
        cv::pyrUp(cur, up, m_ws.detail[size_t(i)].size(), cv::BORDER_REFLECT_101);
        cv::add(up, m_ws.detail[size_t(i)], up);
        cur = up;
    }
    return cur;
}
