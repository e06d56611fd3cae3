#pragma once

#include <opencv2/core.hpp>

// The rows of OpenCV's Gaussian pyramid steps on 32-bit float images of 1
// or 3 channels (cv::pyrDown and cv::pyrUp, BORDER_REFLECT_101, default
// sizes), made one row at a time with the very operations of the
// library's own code, in its order, so that every value comes out the
// same to the last bit: the horizontal step of each source row, then the
// vertical step of each output row, with the library's border rows and
// columns. The expansion's horizontal step is vectorised here, where the
// library's is not; where the library's vector lanes and its scalar tail
// of a row use differently ordered sums, each value takes the one the
// library gives it.
//
// Rows made this way can feed the work on a band of rows while they are in
// the cache: nothing of the whole level is stored between the steps.
class CEdfPyrRows
{
public:
    // Rows of the expanded image (cv::pyrUp of src to dstSize, which is
    // twice src's size or one less). The horizontally expanded source rows
    // live in a ring of three, in memory the caller gives (upScratchFloats
    // floats).
    class Up
    {
    public:
        Up(const cv::Mat& src, cv::Size dstSize, float* scratch);
        // Makes output row y current; rows are asked for in rising order
        // within a band (any first row).
        void select(int y);
        // Values [from, to) of the current row (channels interleaved).
        void get(int from, int to, float* dst) const;

        static size_t scratchFloats(const cv::Mat& src);

    private:
        const float* expanded(int virtualRow);

        const cv::Mat& m_src;
        int m_cn;
        int m_srcRows;
        size_t m_rowFloats;
        float* m_ring;
        int m_tag[3];
        bool m_even = true;
        const float* m_r0 = nullptr;
        const float* m_r1 = nullptr;
        const float* m_r2 = nullptr;
    };

    // Rows of the reduced image (cv::pyrDown of a source of srcSize to the
    // default size). The source rows come from a callback: sourceRow(y,
    // buffer) returns source row y (srcSize.width * cn floats), either a
    // row of an image or the buffer it was given, filled (so that a caller
    // can convert its rows on the way). The horizontally reduced rows live
    // in a ring of five, in memory the caller gives (scratchFloats
    // floats; none, a null pointer, for one that is never asked for rows).
    template<class SourceRow>
    class Down
    {
    public:
        Down(cv::Size srcSize, int cn, const SourceRow& sourceRow, float* scratch)
            : m_srcSize(srcSize), m_cn(cn), m_dstWidth((srcSize.width + 1) / 2),
              m_rowFloats(size_t(m_dstWidth) * cn + 4), m_sourceRow(sourceRow), m_source(scratch),
              m_ring(scratch ? scratch + size_t(srcSize.width) * cn + 4 : nullptr)
        {
            for (int& t : m_tag)
                t = kNone;
        }
        // Output row y into dst (dstWidth * cn floats).
        void row(int y, float* dst)
        {
            const float* r[5];
            for (int k = 0; k < 5; ++k)
                r[k] = reduced(2 * y - 2 + k);
            reduceColumn(r, dst, m_dstWidth * m_cn);
        }
        static size_t scratchFloats(cv::Size srcSize, int cn)
        {
            return size_t(srcSize.width) * cn + 4 + 5 * (size_t((srcSize.width + 1) / 2) * cn + 4);
        }

    private:
        static constexpr int kNone = -1000000;
        const float* reduced(int virtualRow)
        {
            const int slot = (virtualRow + 10) % 5;
            float* r = m_ring + size_t(slot) * m_rowFloats;
            if (m_tag[slot] != virtualRow) {
                const int sy = cv::borderInterpolate(virtualRow, m_srcSize.height, cv::BORDER_REFLECT_101);
                reduceRow(m_sourceRow(sy, m_source), m_srcSize.width, m_cn, r);
                m_tag[slot] = virtualRow;
            }
            return r;
        }

        cv::Size m_srcSize;
        int m_cn;
        int m_dstWidth;
        size_t m_rowFloats;
        const SourceRow& m_sourceRow;
        float* m_source;
        float* m_ring;
        int m_tag[5];
    };

    // The whole reduced level of a float image of 1 or 3 channels (dst
    // created in the default size), in bands on OpenCV's pool.
    static void reduceLevel(const cv::Mat& src, cv::Mat& dst);
    // Rows for the bands of a level of that many rows: enough bands to
    // share among the threads, each long enough to pay for its border
    // rows.
    static int bandRows(int rows);

    // pyrUp's horizontal step: a source row of srcWidth pixels into the
    // expanded row of 2 * srcWidth pixels (dst has room for 4 floats more).
    static void expandRow(const float* src, int srcWidth, int cn, float* dst);
    // pyrUp's vertical step: even output rows from three expanded rows,
    // odd ones from the lower two.
    static void upEven(const float* r0, const float* r1, const float* r2, float* dst, int n);
    static void upOdd(const float* r1, const float* r2, float* dst, int n);
    // pyrDown's horizontal step: a source row of srcWidth pixels into the
    // reduced row of (srcWidth + 1) / 2 pixels (dst has room for 4 floats
    // more).
    static void reduceRow(const float* src, int srcWidth, int cn, float* dst);
    // pyrDown's vertical step: n values of an output row from five reduced
    // rows.
    static void reduceColumn(const float* const* r, float* dst, int n);
};
