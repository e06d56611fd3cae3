#include "livestitch/pyrblender.h"

#include <opencv2/imgproc.hpp>

CPyrBlender::CPyrBlender(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask, int levels)
    : m_levels(levels < 0 ? 0 : levels), m_a(a), m_b(b), m_mask(mask)
{
    CV_Assert(a.type() == CV_8UC3 && b.type() == CV_8UC3 && mask.type() == CV_8UC1);
    CV_Assert(a.size() == b.size() && a.size() == mask.size());
}

void CPyrBlender::buildLaplacianPyramid(const cv::Mat& img, std::vector<cv::Mat>& details, cv::Mat& residual) const
{
    details.clear();
    cv::Mat cur = img;
    for (int i = 0; i < m_levels; ++i) {
        cv::Mat down, up, detail;
        cv::pyrDown(cur, down, cv::Size(), cv::BORDER_REFLECT_101);
        cv::pyrUp(down, up, cur.size(), cv::BORDER_REFLECT_101);
        cv::subtract(cur, up, detail, cv::noArray(), CV_16S);
        details.push_back(detail);
        cur = down;
    }
    cur.convertTo(residual, CV_16S);
}

void CPyrBlender::buildMaskPyramid()
{
    m_maskPyr.clear();
    m_maskPyr.push_back(m_mask);
    for (int i = 1; i <= m_levels; ++i) {
        const cv::Size size = i < m_levels ? m_detailA[size_t(i)].size() : m_residualA.size();
        cv::Mat down;
        cv::pyrDown(m_maskPyr.back(), down, size);
        m_maskPyr.push_back(down);
    }
}

void CPyrBlender::blendLevels()
{
    // Residual in floating point.
    cv::Mat m1, m3, ra, rb;
    m_maskPyr.back().convertTo(m1, CV_32F, 1.0 / 255);
    cv::merge(std::vector<cv::Mat>{m1, m1, m1}, m3);
    m_residualA.convertTo(ra, CV_32F, 1.0 / 255);
    m_residualB.convertTo(rb, CV_32F, 1.0 / 255);
    cv::Mat inv = cv::Scalar::all(1.0) - m3;
    cv::Mat sum = ra.mul(m3) + rb.mul(inv);
    sum.convertTo(m_residual, CV_16S, 255.0);

    // Detail levels in integer arithmetic.
    m_detail.clear();
    for (int i = 0; i < m_levels; ++i) {
        const cv::Mat& da = m_detailA[size_t(i)];
        const cv::Mat& db = m_detailB[size_t(i)];
        const cv::Mat& mk = m_maskPyr[size_t(i)];
        cv::Mat out(da.size(), CV_16SC3);
        for (int y = 0; y < da.rows; ++y) {
            const short* pa = da.ptr<short>(y);
            const short* pb = db.ptr<short>(y);
            const uchar* pm = mk.ptr<uchar>(y);
            short* po = out.ptr<short>(y);
            for (int x = 0; x < da.cols; ++x) {
                const int e = pm[x];
                for (int c = 0; c < 3; ++c) {
                    const int k = 3 * x + c;
                    if (e == 255)
                        po[k] = pa[k];
                    else if (e == 0)
                        po[k] = pb[k];
                    else
                        po[k] = short((pa[k] * e + pb[k] * (255 - e)) / 255);
                }
            }
        }
        m_detail.push_back(out);
    }
}

cv::Mat CPyrBlender::blend()
{
    buildLaplacianPyramid(m_a, m_detailA, m_residualA);
    buildLaplacianPyramid(m_b, m_detailB, m_residualB);
    buildMaskPyramid();
    blendLevels();
    cv::Mat cur = m_residual;
    for (int i = m_levels - 1; i >= 0; --i) {
        cv::Mat up;
        cv::pyrUp(cur, up, m_detail[size_t(i)].size(), cv::BORDER_REFLECT_101);
        cv::add(up, m_detail[size_t(i)], cur);
    }
    return cur;
}
